#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorel
{

// Bytes as upper-case hexadecimal pairs, with Separator between pairs:
// "1F00A7" for the bunch dumps, "1F-00-A7" for the verbose "Recv" and
// "Sent" lines.
inline std::string HexText(std::span<const uint8_t> Bytes, std::string_view Separator = {})
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string Text;
    Text.reserve(Bytes.size() * (2 + Separator.size()));
    for (size_t Index = 0; Index < Bytes.size(); ++Index)
    {
        if (Index) Text.append(Separator);
        Text.push_back(Digits[Bytes[Index] >> 4]);
        Text.push_back(Digits[Bytes[Index] & 15]);
    }
    return Text;
}

// The form of the verbose "Recv" and "Sent" lines.
inline std::string HexPairs(std::span<const uint8_t> Bytes) { return HexText(Bytes, "-"); }

} // namespace vorel
