#include "Net/Packets/Zenth/ZenthErrors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vorel
{

std::string ZenthErrorTypeName(const std::exception& Error)
{
    const char* Mangled = typeid(Error).name();
    int Status = 0;
    std::unique_ptr<char, decltype(&std::free)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status),
                                                          &std::free);
    std::string Name = Status == 0 && Demangled ? Demangled.get() : Mangled;
    // Namespaces that say nothing to a reader of the log.
    for (const std::string_view Noise : {std::string_view("vorel::"), std::string_view("__cxx11::")})
    {
        for (size_t At = Name.find(Noise); At != std::string::npos; At = Name.find(Noise))
            Name.erase(At, Noise.size());
    }
    return Name;
}

} // namespace vorel
