#pragma once

#include <exception>
#include <string>

namespace vorel
{

// The text forms of an error that log lines give: its type's own name
// without namespaces ("GravikSerializationException", "out_of_range") and
// the type with its message.
std::string ExceptionTypeName(const std::exception& Error);
// "TypeName: message".
std::string ExceptionFullText(const std::exception& Error);

} // namespace vorel
