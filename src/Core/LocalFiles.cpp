#include "Core/LocalFiles.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vorel
{

namespace
{

const std::string* LocalFilesLookup(const FEnvironment& Environment, std::string_view Name)
{
    for (const FSettingPair& Variable : Environment)
        if (Variable.first == Name) return &Variable.second;
    return nullptr;
}

bool LocalFilesIsFolder(const std::string& Path)
{
    std::error_code Error;
    return std::filesystem::is_directory(Path, Error);
}

std::string LocalFilesHome(const FEnvironment& Environment)
{
    if (const std::string* Home = LocalFilesLookup(Environment, "HOME"); Home && !Home->empty()) return *Home;
    // No HOME: ask the user database, as a login shell would.
    std::vector<char> Buffer(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    if (getpwuid_r(getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_dir)
        return Found->pw_dir;
    return {};
}

std::string_view LocalFileKind(mode_t Mode)
{
    if (S_ISFIFO(Mode)) return "a FIFO";
    if (S_ISCHR(Mode)) return "a character device";
    if (S_ISBLK(Mode)) return "a block device";
    if (S_ISSOCK(Mode)) return "a socket";
    if (S_ISDIR(Mode)) return "a folder";
    return "not a plain file";
}

} // namespace

std::string LocalFiles::ApplicationDataFolder(const FEnvironment& Environment)
{
    std::string Folder;
    if (const std::string* DataHome = LocalFilesLookup(Environment, "XDG_DATA_HOME");
        DataHome && !DataHome->empty() && DataHome->front() == '/')
        Folder = *DataHome;
    else if (std::string Home = LocalFilesHome(Environment); !Home.empty())
        Folder = Home + (Home.back() == '/' ? "" : "/") + ".local/share";
    return !Folder.empty() && LocalFilesIsFolder(Folder) ? Folder : std::string();
}

std::optional<std::string> LocalFiles::ReadRegular(const std::string& Path, size_t MaxBytes, std::string& Failure)
{
    const int File = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (File < 0)
    {
        Failure = std::system_category().message(errno);
        return std::nullopt;
    }
    struct stat Status{};
    if (::fstat(File, &Status) != 0)
    {
        Failure = std::system_category().message(errno);
        ::close(File);
        return std::nullopt;
    }
    if (!S_ISREG(Status.st_mode))
    {
        Failure = fmt::format("it is {}, not a regular file", LocalFileKind(Status.st_mode));
        ::close(File);
        return std::nullopt;
    }
    std::string Text;
    char Chunk[16384];
    for (;;)
    {
        const ssize_t Got = ::read(File, Chunk, sizeof(Chunk));
        if (Got < 0)
        {
            if (errno == EINTR) continue;
            Failure = std::system_category().message(errno);
            ::close(File);
            return std::nullopt;
        }
        if (Got == 0) break;
        if (Text.size() + static_cast<size_t>(Got) > MaxBytes)
        {
            Failure = fmt::format("it is larger than {} bytes", MaxBytes);
            ::close(File);
            return std::nullopt;
        }
        Text.append(Chunk, static_cast<size_t>(Got));
    }
    ::close(File);
    return Text;
}

} // namespace vorel
