#include "Physics/BakeFiles.h"

#include "Physics/BakeReader.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vorel::BakeFiles
{

std::string Join(std::string_view Directory, std::string_view Name)
{
    if (Directory.empty()) return std::string(Name);
    std::string Path(Directory);
    if (Path.back() != '/') Path += '/';
    Path += Name;
    return Path;
}

std::vector<std::string> SearchList(const std::string& Configured, std::string_view ProgramFolder,
                                    std::string_view DefaultName)
{
    if (!Configured.empty()) return {Configured};
    return {Join(ProgramFolder, DefaultName), std::string(DefaultName)};
}

bool Exists(const std::string& Path)
{
    std::error_code Error;
    return !Path.empty() && std::filesystem::is_regular_file(Path, Error);
}

std::string FirstExisting(const std::vector<std::string>& Paths)
{
    for (const std::string& Path : Paths)
        if (Exists(Path)) return Path;
    return {};
}

std::string AbsoluteDirectory(const std::string& Path)
{
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(Path, Error);
    return (Error ? std::filesystem::path(Path) : Absolute).parent_path().string();
}

std::string DirectoryOf(const std::string& Path) { return std::filesystem::path(Path).parent_path().string(); }

std::vector<unsigned char> ReadAll(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary | std::ios::ate);
    if (!File) throw FBakeReadException("the file cannot be opened");
    const std::streamoff Size = File.tellg();
    if (Size < 0) throw FBakeReadException("the file's length cannot be read");
    std::vector<unsigned char> Bytes(static_cast<size_t>(Size));
    File.seekg(0);
    if (!File.read(reinterpret_cast<char*>(Bytes.data()), Size))
        throw FBakeReadException("the file cannot be read");
    return Bytes;
}

std::vector<std::string> ReadLines(const std::string& Path)
{
    const std::vector<unsigned char> Bytes = ReadAll(Path);
    size_t Start = 0;
    if (Bytes.size() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) Start = 3;
    std::vector<std::string> Lines;
    std::string Line;
    for (size_t Index = Start; Index < Bytes.size(); ++Index)
    {
        const char C = static_cast<char>(Bytes[Index]);
        if (C == '\n' || C == '\r')
        {
            Lines.push_back(std::move(Line));
            Line.clear();
            if (C == '\r' && Index + 1 < Bytes.size() && Bytes[Index + 1] == '\n') ++Index;
            continue;
        }
        Line += C;
    }
    // A line end at the end of the file starts no further line.
    if (!Line.empty()) Lines.push_back(std::move(Line));
    return Lines;
}

} // namespace vorel::BakeFiles
