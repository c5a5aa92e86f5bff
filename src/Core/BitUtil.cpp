#include "Core/BitUtil.h"

namespace vorel
{
namespace
{

// Count (1..8) bits of Src starting at bit SrcBit (0..7), in the low bits of
// the result. The second byte is touched only when the bits reach into it.
inline uint32_t TakeSmall(const uint8_t* Src, uint32_t SrcBit, uint32_t Count)
{
    uint32_t Value = uint32_t(Src[0]) >> SrcBit;
    if (SrcBit + Count > 8) Value |= uint32_t(Src[1]) << (8 - SrcBit);
    return Value & ((1u << Count) - 1);
}

// Replaces Count (1..8) bits of *Dest at bit DestBit (DestBit + Count <= 8).
inline void MergeSmall(uint8_t* Dest, uint32_t DestBit, uint32_t Count, uint32_t Value)
{
    const uint32_t Mask = ((1u << Count) - 1) << DestBit;
    *Dest = uint8_t((*Dest & ~Mask) | ((Value << DestBit) & Mask));
}

} // namespace

void FBitUtil::AppBitsCpy(uint8_t* Dest, int64_t DestBit, const uint8_t* Src, int64_t SrcBit,
                          int64_t CountBits)
{
    if (CountBits <= 0) return;
    Dest += DestBit >> 3;
    Src += SrcBit >> 3;
    uint32_t DestShift = uint32_t(DestBit & 7);
    uint32_t SrcShift = uint32_t(SrcBit & 7);
    int64_t Left = CountBits;

    // Bring the destination to a byte boundary so that every later store is
    // a whole byte or word and needs no merge.
    if (DestShift != 0)
    {
        const uint32_t Head = uint32_t(Left < int64_t(8 - DestShift) ? Left : int64_t(8 - DestShift));
        MergeSmall(Dest, DestShift, Head, TakeSmall(Src, SrcShift, Head));
        Left -= Head;
        if (Left == 0) return;
        ++Dest;
        SrcShift += Head;
        Src += SrcShift >> 3;
        SrcShift &= 7;
    }

    if (SrcShift == 0)
    {
        // Both sides aligned: a plain byte copy.
        const int64_t Bytes = Left >> 3;
        std::memcpy(Dest, Src, size_t(Bytes));
        Dest += Bytes;
        Src += Bytes;
        Left &= 7;
    }
    else
    {
        // 64 destination bits per step from the 9 source bytes that hold them.
        while (Left >= 64)
        {
            const uint64_t Word = (LoadLE64(Src) >> SrcShift) | (uint64_t(Src[8]) << (64 - SrcShift));
            StoreLE64(Dest, Word);
            Dest += 8;
            Src += 8;
            Left -= 64;
        }
        while (Left >= 8)
        {
            *Dest++ = uint8_t((uint32_t(Src[0]) >> SrcShift) | (uint32_t(Src[1]) << (8 - SrcShift)));
            ++Src;
            Left -= 8;
        }
    }

    if (Left > 0) MergeSmall(Dest, 0, uint32_t(Left), TakeSmall(Src, SrcShift, uint32_t(Left)));
}

} // namespace vorel
