#pragma once

#include "Core/ErederIzuravi.h"

#include <cstddef>
#include <optional>
#include <string>

namespace vorel
{

// The files an operator leaves for the server on this machine: where the
// user's local application-data folder is, and how a file named there is
// read, so that the settings file and the files beside it follow one rule.
namespace LocalFiles
{
// The user's local application-data folder ($XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share), or "" when it does not exist.
std::string ApplicationDataFolder(const FEnvironment& Environment);

// The whole file, when it is a regular file of at most MaxBytes; otherwise
// nullopt and why (in words, "it is a FIFO, not a regular file"). The file is
// opened without waiting, so a FIFO nobody writes or a device is refused
// rather than waited on for ever.
std::optional<std::string> ReadRegular(const std::string& Path, size_t MaxBytes, std::string& Failure);
} // namespace LocalFiles

} // namespace vorel
