#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vorel
{

// Bit order everywhere in the server: bit n of a stream is bit (n mod 8),
// value 1 << (n mod 8), of byte n / 8. Little-endian word loads therefore put
// stream bit n at word bit n, which is what lets the copies below move 64
// stream bits per step.
class FBitUtil
{
public:
    // The mask of bit i in a byte.
    static constexpr uint8_t ShiftTable[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    // The bits below bit i in a byte.
    static constexpr uint8_t LowBitsTable[8] = {0, 1, 3, 7, 15, 31, 63, 127};

    // Copies CountBits bits from bit SrcBit of Src to bit DestBit of Dest.
    // Destination bits outside the copied range keep their values. The ranges
    // must not overlap, and only the bytes that hold copied bits are read or
    // written, so callers check bounds for exactly the bits they copy.
    static void AppBitsCpy(uint8_t* Dest, int64_t DestBit, const uint8_t* Src, int64_t SrcBit,
                           int64_t CountBits);

    static uint64_t LoadLE64(const uint8_t* P)
    {
        uint64_t Word;
        std::memcpy(&Word, P, sizeof(Word));
        if constexpr (std::endian::native == std::endian::big) Word = ByteSwap64(Word);
        return Word;
    }

    static void StoreLE64(uint8_t* P, uint64_t Word)
    {
        if constexpr (std::endian::native == std::endian::big) Word = ByteSwap64(Word);
        std::memcpy(P, &Word, sizeof(Word));
    }

    // Up to 8 bytes from P (Available of them exist), little-endian, missing
    // high bytes as zero. The common case is one unaligned load.
    static uint64_t LoadLE64Partial(const uint8_t* P, int64_t Available)
    {
        if (Available >= 8) return LoadLE64(P);
        uint64_t Word = 0;
        for (int64_t I = 0; I < Available; ++I) Word |= uint64_t(P[I]) << (8 * I);
        return Word;
    }

    static constexpr uint64_t LowMask64(uint32_t Count)
    {
        return Count >= 64 ? ~uint64_t(0) : (uint64_t(1) << Count) - 1;
    }

private:
    static constexpr uint64_t ByteSwap64(uint64_t V)
    {
        V = ((V & 0x00FF00FF00FF00FFull) << 8) | ((V >> 8) & 0x00FF00FF00FF00FFull);
        V = ((V & 0x0000FFFF0000FFFFull) << 16) | ((V >> 16) & 0x0000FFFF0000FFFFull);
        return (V << 32) | (V >> 32);
    }
};

} // namespace vorel
