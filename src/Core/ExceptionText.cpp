#include "Core/ExceptionText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vorel
{

std::string DemangledTypeName(const std::type_info& Type)
{
    const char* Mangled = Type.name();
    int Status = 0;
    std::unique_ptr<char, decltype(&std::free)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status),
                                                          &std::free);
    return Status == 0 && Demangled ? Demangled.get() : Mangled;
}

std::string ExceptionTypeName(const std::exception& Error)
{
    std::string Name = DemangledTypeName(typeid(Error));
    // Only the last component: "vorel::GravikNetException" -> "GravikNetException".
    // Template arguments never appear in the error types thrown here.
    const size_t Colon = Name.rfind("::");
    if (Colon != std::string::npos) Name.erase(0, Colon + 2);
    return Name;
}

std::string ExceptionFullText(const std::exception& Error) { return ExceptionTypeName(Error) + ": " + Error.what(); }

} // namespace vorel
