#pragma once

#include "Core/Archive.h"
#include "Core/BitUtil.h"

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace vorel
{

class FBitWriterPool;

// Appends bits to a byte buffer. A write that does not fit a writer that may
// not grow sets IsError and writes nothing (Num unchanged); a later write that
// fits is still appended. A writer that may grow doubles its capacity.
//
// Pooled writers rent their buffer from the calling thread's FBitWriterPool
// and give it back on Dispose or destruction, so that steady-state writing
// allocates nothing.
//
// Invariant the pool relies on: every byte at or beyond GetNumBytes() is zero.
class FBitWriter : public FArchive
{
public:
    FBitWriter() : FBitWriter(0, false, false) {}
    FBitWriter(int64_t MaxBits, bool bAllowResize = false, bool bUsePool = false);
    FBitWriter(const FBitWriter& Other);
    FBitWriter(FBitWriter&& Other) noexcept;
    FBitWriter& operator=(const FBitWriter& Other);
    FBitWriter& operator=(FBitWriter&& Other) noexcept;
    ~FBitWriter() override;

    // The calling thread's buffer pool.
    static FBitWriterPool* Pool();

    // Any non-zero value is a one.
    void WriteBit(bool bBit)
    {
        if (!AllowAppend(1))
        {
            IsError = true;
            return;
        }
        uint8_t& Byte = Buffer[size_t(Num >> 3)];
        const uint8_t Mask = FBitUtil::ShiftTable[Num & 7];
        Byte = bBit ? uint8_t(Byte | Mask) : uint8_t(Byte & ~Mask);
        ++Num;
    }

    void Serialize(void* Src, int64_t CountBytes) final { SerializeBits(static_cast<const void*>(Src), CountBytes * 8); }
    void Serialize(const void* Src, int64_t CountBytes) { SerializeBits(Src, CountBytes * 8); }
    void SerializeBits(void* Src, int64_t CountBits) final { SerializeBits(static_cast<const void*>(Src), CountBits); }
    void SerializeBits(const void* Src, int64_t CountBits);
    // Appends the first Count bits of a bit array, one bit at a time.
    void SerializeBits(const std::vector<bool>& Bits, int64_t Count);

    // A value below Max (Max >= 2; a larger value is clamped to Max - 1). A
    // bit is written only while a one there could still keep the result
    // below Max, so small values of a non-power-of-two Max take fewer bits.
    void SerializeInt(uint32_t& Value, uint32_t MaxValue) final
    {
        if (MaxValue < 2) ThrowMaxBelowTwo();
        if (!AllowAppend(BoundedBitsReserve(MaxValue)))
        {
            IsError = true;
            return;
        }
        const uint32_t V = Value < MaxValue ? Value : MaxValue - 1;
        PutBits(V, BoundedBitCount(V, MaxValue));
    }
    // As SerializeInt, without the clamp and the Max check: bits of Value that
    // Max does not allow are dropped.
    void WriteIntWrapped(uint32_t Value, uint32_t MaxValue)
    {
        if (!AllowAppend(BoundedBitsReserve(MaxValue)))
        {
            IsError = true;
            return;
        }
        PutBits(Value, BoundedBitCount(Value, MaxValue));
    }
    void SerializeIntPacked(uint32_t& Value) final { WriteIntPacked(Value); }
    // The packed groups of Value are put together in one word and appended
    // with one store.
    void WriteIntPacked(uint32_t Value)
    {
        uint64_t Bytes = 0;
        uint32_t Count = 0;
        uint32_t Remaining = Value;
        do
        {
            const uint32_t Group = Remaining & 0x7F;
            Remaining >>= 7;
            Bytes |= uint64_t((Group << 1) | (Remaining != 0 ? 1u : 0u)) << (8 * Count);
            ++Count;
        } while (Remaining != 0);
        if (!AllowAppend(8 * Count))
        {
            IsError = true;
            return;
        }
        PutBits(Bytes, 8 * Count);
    }

    // Whether CountBits more bits fit, growing the buffer when allowed.
    bool AllowAppend(int64_t CountBits)
    {
        if (Num + CountBits <= Max) return true;
        return Grow(CountBits);
    }

    // Rewrites CountBits already-written bits from DestBit on with Src's bits, without
    // moving Num: a fixed-size prefix (a packet header) refreshed in place. The range
    // must lie within what was written.
    void OverwriteBits(int64_t DestBit, const uint8_t* Src, int64_t CountBits);
    // Num 0 and the buffer cleared; IsError is left as it was.
    void Reset();
    // Makes the writer what a new one of MaxBits bits (with this writer's
    // growth and pool choice) would be: empty, IsError clear. The buffer is
    // kept when it holds MaxBits, so a writer reused per bunch allocates
    // nothing.
    void Reuse(int64_t MaxBits);
    // Gives a pooled buffer back to the calling thread's pool. The writer is
    // empty afterwards; disposing again does nothing.
    void Dispose() final;

    int64_t GetNumBits() const { return Num; }
    int64_t GetNumBytes() const { return (Num + 7) >> 3; }
    int64_t GetMaxBits() const { return Max; }
    bool IsResizable() const { return bAllowResize; }
    bool IsPooled() const { return bPooled; }
    const uint8_t* GetData() const { return Buffer.data(); }
    // The bytes written so far: the first (Num + 7) / 8 of the buffer.
    std::span<const uint8_t> GetWrittenBytes() const { return {Buffer.data(), size_t(GetNumBytes())}; }
    // The whole buffer, which pooled writers round up.
    size_t GetBufferLength() const { return Buffer.size(); }

private:
    friend struct FBitWriterMark;

    bool Grow(int64_t CountBits);
    void ReleaseBuffer();
    [[noreturn]] static void ThrowMaxBelowTwo();

    // Appends Count (<= 57) bits, the low bits of Value, after room was
    // checked: one word load and store when the buffer has 8 bytes there.
    void PutBits(uint64_t Value, uint32_t Count)
    {
        if (Count == 0) return;
        const int64_t ByteIndex = Num >> 3;
        const uint32_t Shift = uint32_t(Num & 7);
        uint8_t* At = Buffer.data() + ByteIndex;
        const int64_t Available = int64_t(Buffer.size()) - ByteIndex;
        const uint64_t Mask = FBitUtil::LowMask64(Count) << Shift;
        const uint64_t Bits = (Value << Shift) & Mask;
        if (Available >= 8)
        {
            FBitUtil::StoreLE64(At, (FBitUtil::LoadLE64(At) & ~Mask) | Bits);
        }
        else
        {
            const int64_t Touched = (Shift + Count + 7) >> 3;
            for (int64_t I = 0; I < Touched; ++I)
            {
                const uint8_t ByteMask = uint8_t(Mask >> (8 * I));
                At[I] = uint8_t((At[I] & ~ByteMask) | uint8_t(Bits >> (8 * I)));
            }
        }
        Num += Count;
    }

    // Bits the early-stop rule writes for V below Max: bit i goes out while
    // (the bits of V below i) + 2^i < Max. With B = ceil(log2(Max)) that
    // always holds below bit B - 1 and never from bit B on, so only bit B - 1
    // depends on V.
    static uint32_t BoundedBitCount(uint32_t V, uint32_t Max)
    {
        if (Max < 2) return 0;
        const uint32_t Low = uint32_t(std::bit_width(Max - 1)) - 1;
        const uint64_t Top = uint64_t(1) << Low;
        return Low + ((uint64_t(V) & (Top - 1)) + Top < Max ? 1 : 0);
    }

    // Room for ceil(log2(Max)) bits, the most a bounded integer can take.
    static int64_t BoundedBitsReserve(uint32_t Max) { return Max < 2 ? 0 : std::bit_width(Max - 1); }

    std::vector<uint8_t> Buffer;
    int64_t Num = 0;
    int64_t Max = 0;
    bool bAllowResize = false;
    bool bPooled = false;
};

} // namespace vorel
