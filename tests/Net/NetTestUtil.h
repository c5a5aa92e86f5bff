#pragma once

#include "Core/BitReader.h"
#include "Core/BitTestUtil.h"
#include "Core/BitWriter.h"
#include "Core/HexText.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::NetTest
{

// Bytes as upper-case hex pairs separated by spaces.
inline std::string Hex(const uint8_t* Data, int64_t Bytes)
{
    return HexText(std::span<const uint8_t>(Data, static_cast<size_t>(Bytes)), " ");
}

inline std::string Hex(const FBitWriter& Writer) { return HexText(Writer.GetWrittenBytes(), " "); }

// "30 00 14 00" -> bytes; a bad digit or an odd count throws.
inline std::vector<uint8_t> Bytes(std::string_view Text) { return test::FromHex(Text); }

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
