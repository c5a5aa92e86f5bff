#include "Net/Packets/Zenth/ZenthErrors.h"

#include "Core/ExceptionText.h"

#include <string_view>

namespace vorel
{

std::string ZenthErrorTypeName(const std::exception& Error)
{
    std::string Name = DemangledTypeName(typeid(Error));
    // Namespaces that say nothing to a reader of the log.
    for (const std::string_view Noise : {std::string_view("vorel::"), std::string_view("__cxx11::")})
    {
        for (size_t At = Name.find(Noise); At != std::string::npos; At = Name.find(Noise))
            Name.erase(At, Noise.size());
    }
    return Name;
}

} // namespace vorel
