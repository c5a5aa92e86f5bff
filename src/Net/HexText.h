#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vorel
{

// Bytes as upper-case hexadecimal pairs separated by "-" ("1F-00-A7"), the
// form of the verbose "Recv" and "Sent" lines.
inline std::string HexPairs(std::span<const uint8_t> Bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string Text;
    Text.reserve(Bytes.size() * 3);
    for (size_t Index = 0; Index < Bytes.size(); ++Index)
    {
        if (Index) Text.push_back('-');
        Text.push_back(Digits[Bytes[Index] >> 4]);
        Text.push_back(Digits[Bytes[Index] & 15]);
    }
    return Text;
}

} // namespace vorel
