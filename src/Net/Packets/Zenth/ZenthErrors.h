#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace vorel
{

// Why the Zenth library or its data could not be loaded. The compression
// layer reports each failure as "(type name: message)" and carries on with
// the next coder, so the types say what kind of thing went wrong.
class ZenthLibraryNotFoundException : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};
class ZenthEntryPointNotFoundException : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};
class ZenthInvalidDataException : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};
class ZenthEndOfStreamException : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The readable type name of an error for a log line: "ZenthInvalidDataException",
// "std::out_of_range", "std::filesystem::filesystem_error".
std::string ZenthErrorTypeName(const std::exception& Error);

} // namespace vorel
