// The tests' own application-data folder: creative worlds save their islands
// and island lists under it when no CREATIVE_SAVE_DIR is set, and nothing of
// a test run may land in the user's folder or be read back by the next run.
// One fresh folder per test process (every test runs in a process of its
// own), named after the process and removed when it ends; the folders of
// processes that ended without removing theirs (killed, or gone through
// _exit) are removed by the next test process to start.

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorel::test
{
namespace
{

constexpr std::string_view Prefix = "vorel-test-data-";

std::string& DataHome()
{
    static std::string Folder;
    return Folder;
}

// The folders whose process is gone.
void RemoveOrphans(const std::filesystem::path& Temp)
{
    std::error_code Error;
    for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator(Temp, Error))
    {
        const std::string Name = Entry.path().filename().string();
        if (!Name.starts_with(Prefix)) continue;
        const std::string_view Rest = std::string_view(Name).substr(Prefix.size());
        long Pid = 0;
        const auto [End, Failed] = std::from_chars(Rest.data(), Rest.data() + Rest.size(), Pid);
        if (Failed != std::errc() || End == Rest.data() || *End != '-' || Pid <= 0) continue;
        if (std::filesystem::exists("/proc/" + std::to_string(Pid), Error)) continue;
        std::filesystem::remove_all(Entry.path(), Error);
    }
}

// Runs before main, so before anything asks for the folder; child processes
// the tests start inherit it.
const bool GTestDataHome = [] {
    // A process a test started from this binary (a death test's child) works
    // in its parent's folder, which the parent removes.
    if (const char* Inherited = std::getenv("XDG_DATA_HOME");
        Inherited != nullptr && std::string_view(Inherited).find(Prefix) != std::string_view::npos)
        return true;
    const std::filesystem::path Temp = std::filesystem::temp_directory_path();
    RemoveOrphans(Temp);
    std::string Template = (Temp / (std::string(Prefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (mkdtemp(Template.data()) == nullptr) return false;
    DataHome() = Template;
    setenv("XDG_DATA_HOME", Template.c_str(), 1);
    std::atexit([] {
        std::error_code Ignored;
        std::filesystem::remove_all(DataHome(), Ignored);
    });
    return true;
}();

} // namespace
} // namespace vorel::test
