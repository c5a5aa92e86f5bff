#pragma once

#include "Core/BitReader.h"
#include "Core/BitWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::NetTest
{

// The written bytes of a writer as upper-case hex pairs separated by spaces.
inline std::string Hex(const uint8_t* Data, int64_t Bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string Text;
    for (int64_t I = 0; I < Bytes; ++I)
    {
        if (I) Text += ' ';
        Text += Digits[Data[I] >> 4];
        Text += Digits[Data[I] & 15];
    }
    return Text;
}

inline std::string Hex(const FBitWriter& Writer) { return Hex(Writer.GetData(), (Writer.GetNumBits() + 7) / 8); }

// "30 00 14 00" -> bytes.
inline std::vector<uint8_t> Bytes(std::string_view HexText)
{
    std::vector<uint8_t> Out;
    auto Value = [](char C) { return C <= '9' ? C - '0' : (C & ~0x20) - 'A' + 10; };
    std::string Digits;
    for (const char C : HexText)
        if (C != ' ') Digits += C;
    for (size_t I = 0; I + 1 < Digits.size(); I += 2)
    {
        Out.push_back(static_cast<uint8_t>((Value(Digits[I]) << 4) | Value(Digits[I + 1])));
    }
    return Out;
}

// The bits of a writer, first written first, as '0'/'1' characters.
inline std::string Bits(const FBitWriter& Writer)
{
    std::string Text;
    const uint8_t* Data = Writer.GetData();
    for (int64_t I = 0; I < Writer.GetNumBits(); ++I) Text += ((Data[I / 8] >> (I % 8)) & 1) ? '1' : '0';
    return Text;
}

// A reader over a copy of a writer's bits.
struct FReaderOf
{
    std::vector<uint8_t> Data;
    FBitReader Reader;

    explicit FReaderOf(const FBitWriter& Writer)
        : Data(Writer.GetData(), Writer.GetData() + (Writer.GetNumBits() + 7) / 8),
          Reader(std::span<uint8_t>(Data), Writer.GetNumBits())
    {
    }
    FReaderOf(std::vector<uint8_t> InData, int64_t Bits) : Data(std::move(InData)), Reader(std::span<uint8_t>(Data), Bits) {}
};

} // namespace vorel::NetTest
