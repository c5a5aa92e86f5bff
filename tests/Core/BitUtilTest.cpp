#include "Core/BitUtil.h"

#include "Core/BitTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace vorel
{
namespace
{

using test::FromHex;
using test::ToHex;

// One bit at a time: slow, obviously right, the yardstick for the word copy.
void ReferenceCopy(uint8_t* Dest, int64_t DestBit, const uint8_t* Src, int64_t SrcBit, int64_t Count)
{
    for (int64_t I = 0; I < Count; ++I)
    {
        const int64_t S = SrcBit + I;
        const int64_t D = DestBit + I;
        const bool Bit = (Src[S >> 3] >> (S & 7)) & 1;
        if (Bit)
            Dest[D >> 3] |= uint8_t(1 << (D & 7));
        else
            Dest[D >> 3] &= uint8_t(~(1 << (D & 7)));
    }
}

struct FCopyCase
{
    const char* Dest;
    int64_t DestBit;
    const char* Src;
    int64_t SrcBit;
    int64_t Count;
    const char* Expected;
};

TEST(BitUtil, AppBitsCpyGoldenCopiesAtOddOffsets)
{
    const FCopyCase Cases[] = {
        // A single bit into the middle of a byte keeps its neighbours.
        {"00", 3, "01", 0, 1, "08"},
        {"FF", 3, "00", 0, 1, "F7"},
        // Three bits across a source byte boundary: src bits 7, 8, 9 = 1, 0, 1.
        {"00", 0, "80 02", 7, 3, "05"},
        // Into the top of one byte and the bottom of the next.
        {"00 00", 5, "FF", 0, 6, "E0 07"},
        {"FF FF", 5, "00", 0, 6, "1F F8"},
        // Aligned whole bytes.
        {"00 00 00", 8, "AB CD", 0, 16, "00 AB CD"},
        // A shifted run of bytes: 0xAB CD EF moved up by one bit.
        {"00 00 00 00", 1, "AB CD EF", 0, 24, "56 9B DF 01"},
        // Down by three, from an odd source offset into an odd destination.
        {"FF FF FF", 7, "B5 6A 3C", 3, 12, "7F AB FE"},
    };
    for (const auto& Case : Cases)
    {
        std::vector<uint8_t> Dest = FromHex(Case.Dest);
        const std::vector<uint8_t> Src = FromHex(Case.Src);
        FBitUtil::AppBitsCpy(Dest.data(), Case.DestBit, Src.data(), Case.SrcBit, Case.Count);
        EXPECT_EQ(ToHex(Dest), Case.Expected)
            << Case.Src << " bit " << Case.SrcBit << " -> " << Case.Dest << " bit " << Case.DestBit;
    }
}

TEST(BitUtil, AppBitsCpyMatchesTheBitByBitCopyForEveryOffsetAndLength)
{
    std::mt19937 Random(20240611);
    std::vector<uint8_t> Src(64);
    for (auto& Byte : Src) Byte = uint8_t(Random());
    for (int64_t SrcBit = 0; SrcBit < 16; ++SrcBit)
        for (int64_t DestBit = 0; DestBit < 16; ++DestBit)
            for (int64_t Count : {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 57, 63, 64, 65, 127, 128, 200, 300})
            {
                std::vector<uint8_t> Expected(64);
                for (auto& Byte : Expected) Byte = uint8_t(Random());
                std::vector<uint8_t> Actual = Expected;
                ReferenceCopy(Expected.data(), DestBit, Src.data(), SrcBit, Count);
                FBitUtil::AppBitsCpy(Actual.data(), DestBit, Src.data(), SrcBit, Count);
                ASSERT_EQ(Actual, Expected) << "src " << SrcBit << " dest " << DestBit << " count " << Count;
            }
}

TEST(BitUtil, AppBitsCpyTouchesOnlyTheBytesOfTheCopiedBits)
{
    // Exactly sized buffers: AddressSanitizer catches any read or write past
    // the bytes that hold the copied bits.
    for (int64_t SrcBit = 0; SrcBit < 8; ++SrcBit)
        for (int64_t DestBit = 0; DestBit < 8; ++DestBit)
            for (int64_t Count = 1; Count < 200; Count += 13)
            {
                std::vector<uint8_t> Src(size_t((SrcBit + Count + 7) / 8), 0x5A);
                std::vector<uint8_t> Dest(size_t((DestBit + Count + 7) / 8), 0);
                std::vector<uint8_t> Expected = Dest;
                ReferenceCopy(Expected.data(), DestBit, Src.data(), SrcBit, Count);
                FBitUtil::AppBitsCpy(Dest.data(), DestBit, Src.data(), SrcBit, Count);
                ASSERT_EQ(Dest, Expected);
            }
}

} // namespace
} // namespace vorel
