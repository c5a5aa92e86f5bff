#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// Where the collision bakes are looked for, and the file operations their
// loaders need.
namespace BakeFiles
{
// The directory, then "/" unless it already ends with one, then the name; an
// empty directory gives the bare name.
std::string Join(std::string_view Directory, std::string_view Name);
// A bake's search list: the configured path when it is not empty; otherwise
// the program's folder joined with the default name, then the bare name.
std::vector<std::string> SearchList(const std::string& Configured, std::string_view ProgramFolder,
                                    std::string_view DefaultName);
// The first entry naming an existing regular file, or "".
std::string FirstExisting(const std::vector<std::string>& Paths);
bool Exists(const std::string& Path);
// The directory of the path made absolute ("" when it has none).
std::string AbsoluteDirectory(const std::string& Path);
// The directory part of the path as written ("" when it has none).
std::string DirectoryOf(const std::string& Path);
// The whole file; throws FBakeReadException when it cannot be read.
std::vector<unsigned char> ReadAll(const std::string& Path);
// The file's lines: a leading UTF-8 byte-order mark is skipped, lines end at
// LF, CR LF or CR, and a line end at the end of the file starts no further line.
std::vector<std::string> ReadLines(const std::string& Path);
} // namespace BakeFiles

} // namespace vorel
