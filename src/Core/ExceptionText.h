#pragma once

#include <exception>
#include <string>
#include <typeinfo>

namespace vorel
{

// A type's name as the compiler demangles it ("vorel::GravikNetException",
// "std::out_of_range"); the mangled name when it cannot be demangled.
std::string DemangledTypeName(const std::type_info& Type);

// The text forms of an error that log lines give: its type's own name
// without namespaces ("GravikSerializationException", "out_of_range") and
// the type with its message.
std::string ExceptionTypeName(const std::exception& Error);
// "TypeName: message".
std::string ExceptionFullText(const std::exception& Error);

} // namespace vorel
