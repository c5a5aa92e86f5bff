#pragma once

#include "Core/Archive.h"
#include "Core/BitUtil.h"

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace vorel
{

// Reads bits front to back from a byte buffer. A reader made over a caller's
// span only views it (the caller keeps it alive, as a received datagram is
// kept for the length of its processing); one made from a moved-in vector,
// from another reader or by appending owns its bytes.
//
// Reading beyond the buffer throws GravikOutOfRangeException ("Read past the
// end of the bit buffer."); a bounded integer that needs a bit at or beyond
// Num throws GravikSerializationException ("BitReader::SerializeInt
// Overflow."). The reader's own reads never set IsError; the code reading a
// field sets it when the field is malformed (see FArchive::IsError).
class FBitReader : public FArchive
{
public:
    FBitReader();
    // Views Data; the bits at and above CountBits in the byte that holds bit
    // CountBits are cleared in the caller's buffer.
    FBitReader(std::span<uint8_t> Data, int64_t CountBits);
    // Takes the bytes over (pass an rvalue: an lvalue vector binds to the
    // viewing constructor above).
    FBitReader(std::vector<uint8_t>&& Data, int64_t CountBits);

    FBitReader(const FBitReader& Other);
    FBitReader(FBitReader&& Other) noexcept;
    FBitReader& operator=(const FBitReader& Other);
    FBitReader& operator=(FBitReader&& Other) noexcept;
    ~FBitReader() override = default;

    // The index of the next bit to read, and the number of valid bits.
    int64_t Pos = 0;
    int64_t Num = 0;

    void SetData(std::span<uint8_t> Data, int64_t CountBits);
    void SetData(std::vector<uint8_t>&& Data, int64_t CountBits);
    // Takes the next CountBits bits of Source as this reader's own data
    // (advancing Source) and inherits its network versions.
    void SetData(FBitReader& Source, int64_t CountBits);
    // The same into Storage, a buffer of the caller's of at least
    // (CountBits + 7) / 8 bytes that outlives this reader's use: the reader
    // views it, so taking a bunch's bits allocates nothing.
    void SetData(FBitReader& Source, int64_t CountBits, std::span<uint8_t> Storage);

    // The bit at Index without moving Pos; any bit of the buffer may be read,
    // also those at and above Num.
    bool Bit(int64_t Index) const
    {
        if (uint64_t(Index) >= uint64_t(NumBytes) * 8) ThrowReadPastEnd();
        return (Data[Index >> 3] >> (Index & 7)) & 1;
    }

    // Pos advances before the bit is fetched, so it has moved even when the
    // read fails.
    bool ReadBit() final
    {
        const int64_t Index = Pos++;
        return Bit(Index);
    }

    void SerializeBits(void* Dest, int64_t CountBits) final;
    void Serialize(void* Dest, int64_t CountBytes) final { SerializeBits(Dest, CountBytes * 8); }

    void SerializeInt(uint32_t& Value, uint32_t Max) final { Value = ReadIntAt(Max); }
    uint32_t ReadInt(uint32_t Max) final { return ReadIntAt(Max); }

    void SerializeIntPacked(uint32_t& Value) final;

    bool AtEnd() final { return IsError || Pos >= Num; }

    int64_t GetBitsLeft() const { return Num > Pos ? Num - Pos : 0; }
    int64_t GetBytesLeft() const { return (Num - Pos + 7) >> 3; }
    // Pos in bytes; Pos must be on a byte boundary.
    int64_t GetBufferPosChecked() const;

    // Appends Src from byte SrcOffset to its end after the current buffer and
    // adds CountBits to Num. Num must be a whole number of bytes, and the
    // caller keeps the current buffer exactly Num / 8 bytes long so that the
    // new bits follow the old ones without a gap.
    void AppendDataFromChecked(int64_t SrcOffset, std::span<const uint8_t> Src, int64_t CountBits);

    std::span<const uint8_t> GetData() const { return {Data, size_t(NumBytes)}; }

    // The buffer as an array of bits (bit k = bit k mod 8 of byte k / 8),
    // built on first request and kept until the data is replaced.
    const std::vector<bool>& BufferBits() const;

private:
    void TakeView(uint8_t* InData, int64_t InNumBytes, int64_t CountBits);
    void TakeOwned(std::vector<uint8_t>&& Bytes, int64_t CountBits);
    void MaskLastByte();
    void RebindAfterCopy(const FBitReader& Other);

    uint32_t ReadIntAt(uint32_t Max)
    {
        if (Max < 2) return 0;
        // With B = ceil(log2(Max)), the bits below B - 1 are always read and
        // bit B - 1 only while it could still count; with B bits ahead in
        // the buffer and below Num they come from one word.
        const uint32_t Width = uint32_t(std::bit_width(Max - 1));
        const int64_t At = Pos;
        if (At >= 0 && At + Width <= Num && At + Width <= NumBytes * 8)
        {
            const int64_t Byte = At >> 3;
            const uint64_t Window = FBitUtil::LoadLE64Partial(Data + Byte, NumBytes - Byte) >> (At & 7);
            const uint32_t Low = Width - 1;
            const uint64_t Top = uint64_t(1) << Low;
            uint64_t Value = Window & (Top - 1);
            uint32_t Taken = Low;
            if (Value + Top < Max)
            {
                Value |= Window & Top;
                ++Taken;
            }
            Pos = At + Taken;
            return uint32_t(Value);
        }
        uint32_t Value = 0;
        int64_t Next = At;
        for (uint32_t Mask = 1; Mask != 0 && Value + Mask < Max; Mask <<= 1)
        {
            if (Next >= Num) ThrowSerializeIntOverflow();
            if (Bit(Next)) Value |= Mask;
            ++Next;
        }
        Pos = Next;
        return Value;
    }

    [[noreturn]] static void ThrowReadPastEnd();
    [[noreturn]] static void ThrowSerializeIntOverflow();

    uint8_t* Data = nullptr;
    int64_t NumBytes = 0;
    // Holds the bytes when the reader owns them; Data then points into it.
    std::vector<uint8_t> Owned;
    mutable std::vector<bool> CachedBits;
    mutable bool bCachedBitsValid = false;
};

} // namespace vorel
