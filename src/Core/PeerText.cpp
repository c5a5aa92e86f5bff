#include "Core/PeerText.h"

#include <fmt/format.h>

namespace vorel
{

std::string PeerText(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (const char Character : Text)
    {
        const auto Byte = uint8_t(Character);
        if (Byte < 0x20 || Byte == 0x7F)
            Out += fmt::format("\\x{:02X}", Byte);
        else if (Character == '\\')
            Out += "\\\\";
        else
            Out += Character;
    }
    return Out;
}

} // namespace vorel
