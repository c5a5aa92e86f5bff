// The tests' own application-data folder: creative worlds save their islands
// and island lists under it when no CREATIVE_SAVE_DIR is set, and nothing of
// a test run may land in the user's folder or be read back by the next run.
// One fresh folder per test process (every test runs in a process of its
// own), removed when the process ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vorel::test
{
namespace
{

std::string& DataHome()
{
    static std::string Folder;
    return Folder;
}

// Runs before main, so before anything asks for the folder; child processes
// the tests start inherit it.
const bool GTestDataHome = [] {
    // A process a test started from this binary (a death test's child) works
    // in its parent's folder, which the parent removes.
    if (const char* Inherited = std::getenv("XDG_DATA_HOME");
        Inherited != nullptr && std::string_view(Inherited).find("/vorel-test-data-") != std::string_view::npos)
        return true;
    std::string Template = (std::filesystem::temp_directory_path() / "vorel-test-data-XXXXXX").string();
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
