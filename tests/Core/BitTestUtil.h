#pragma once

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/HexText.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::test
{

// "59 04": upper-case bytes separated by single spaces.
inline std::string ToHex(std::span<const uint8_t> Bytes) { return HexText(Bytes, " "); }

// Accepts "59 04", "5904" and any spacing.
inline std::vector<uint8_t> FromHex(std::string_view Hex)
{
    auto Nibble = [](char C) -> int {
        if (C >= '0' && C <= '9') return C - '0';
        if (C >= 'A' && C <= 'F') return C - 'A' + 10;
        if (C >= 'a' && C <= 'f') return C - 'a' + 10;
        return -1;
    };
    std::vector<uint8_t> Out;
    int High = -1;
    for (const char C : Hex)
    {
        if (C == ' ') continue;
        const int N = Nibble(C);
        if (N < 0) throw std::invalid_argument("bad hex digit");
        if (High < 0)
            High = N;
        else
        {
            Out.push_back(uint8_t(High << 4 | N));
            High = -1;
        }
    }
    if (High >= 0) throw std::invalid_argument("odd number of hex digits");
    return Out;
}

inline std::string HexOf(const FBitWriter& Writer)
{
    return ToHex(Writer.GetWrittenBytes());
}

// The written bits in stream order, "101" for bit 0 = 1, bit 1 = 0, bit 2 = 1.
inline std::string BitsOf(const FBitWriter& Writer)
{
    std::string Out;
    const uint8_t* Data = Writer.GetData();
    for (int64_t I = 0; I < Writer.GetNumBits(); ++I) Out.push_back(((Data[I >> 3] >> (I & 7)) & 1) ? '1' : '0');
    return Out;
}

// A writer holding the stream bits given as "1 0 1 1" (spaces ignored).
inline FBitWriter WriterOfBits(std::string_view Bits)
{
    FBitWriter Writer(0, true);
    for (const char C : Bits)
        if (C == '0' || C == '1') Writer.WriteBit(C == '1');
    return Writer;
}

// A reader that owns a copy of the writer's bits.
inline FBitReader ReaderOf(const FBitWriter& Writer)
{
    const auto Bytes = Writer.GetWrittenBytes();
    return FBitReader(std::vector<uint8_t>(Bytes.begin(), Bytes.end()), Writer.GetNumBits());
}

inline std::string Strip(std::string_view Text)
{
    std::string Out;
    for (const char C : Text)
        if (C != ' ') Out.push_back(C);
    return Out;
}

} // namespace vorel::test
