#include "Core/BitWriter.h"

#include "Core/BitWriterPool.h"
#include "Core/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vorel
{

FBitWriter::FBitWriter(int64_t MaxBits, bool bInAllowResize, bool bUsePool)
    : Max(MaxBits), bAllowResize(bInAllowResize)
{
    if (MaxBits < 0) throw GravikNotSupportedException("FBitWriter: the capacity cannot be negative.");
    IsSaving = true;
    const size_t Bytes = size_t((MaxBits + 7) >> 3);
    if (bUsePool)
    {
        Buffer = FBitWriterPool::Rent(Bytes);
        bPooled = true;
    }
    else
    {
        Buffer.assign(Bytes, 0);
    }
}

FBitWriter::FBitWriter(const FBitWriter& Other)
    : FArchive(Other), Num(Other.Num), Max(Other.Max), bAllowResize(Other.bAllowResize)
{
    if (Other.Buffer.empty()) return;
    const size_t Bytes = size_t(std::max((Num + 7) >> 3, (Max + 7) >> 3));
    bPooled = Other.bPooled;
    if (bPooled)
        Buffer = FBitWriterPool::Rent(Bytes);
    else
        Buffer.assign(Bytes, 0);
    std::memcpy(Buffer.data(), Other.Buffer.data(), size_t(GetNumBytes()));
}

FBitWriter::FBitWriter(FBitWriter&& Other) noexcept
    : FArchive(Other), Buffer(std::move(Other.Buffer)), Num(Other.Num), Max(Other.Max),
      bAllowResize(Other.bAllowResize), bPooled(Other.bPooled)
{
    Other.Buffer.clear();
    Other.Num = Other.Max = 0;
    Other.bPooled = false;
}

FBitWriter& FBitWriter::operator=(const FBitWriter& Other)
{
    if (this != &Other)
    {
        FBitWriter Copy(Other);
        *this = std::move(Copy);
    }
    return *this;
}

FBitWriter& FBitWriter::operator=(FBitWriter&& Other) noexcept
{
    if (this != &Other)
    {
        ReleaseBuffer();
        FArchive::operator=(Other);
        Buffer = std::move(Other.Buffer);
        Num = Other.Num;
        Max = Other.Max;
        bAllowResize = Other.bAllowResize;
        bPooled = Other.bPooled;
        Other.Buffer.clear();
        Other.Num = Other.Max = 0;
        Other.bPooled = false;
    }
    return *this;
}

FBitWriter::~FBitWriter()
{
    ReleaseBuffer();
}

FBitWriterPool* FBitWriter::Pool()
{
    return FBitWriterPool::Current();
}

bool FBitWriter::Grow(int64_t CountBits)
{
    if (!bAllowResize) return false;
    Max = std::max(2 * Max, Num + CountBits);
    const size_t Needed = std::max(size_t((Max + 7) >> 3), Buffer.size());
    if (Needed == Buffer.size()) return true;
    if (bPooled)
    {
        // The pool never hands out less than asked, so a pooled buffer only
        // ever grows here.
        std::vector<uint8_t> Bigger = FBitWriterPool::Rent(Needed);
        const size_t Used = size_t(GetNumBytes());
        if (Used != 0) std::memcpy(Bigger.data(), Buffer.data(), Used); // an empty buffer has no data()
        FBitWriterPool::Return(std::move(Buffer), Used);
        Buffer = std::move(Bigger);
    }
    else
    {
        Buffer.resize(Needed, 0);
    }
    return true;
}

void FBitWriter::SerializeBits(const void* Src, int64_t CountBits)
{
    if (CountBits <= 0) return;
    if (!AllowAppend(CountBits))
    {
        IsError = true;
        return;
    }
    const auto* In = static_cast<const uint8_t*>(Src);
    if (CountBits <= 57)
    {
        // Short fields (most of what replication writes) go in one store.
        PutBits(FBitUtil::LoadLE64Partial(In, (CountBits + 7) >> 3), uint32_t(CountBits));
        return;
    }
    FBitUtil::AppBitsCpy(Buffer.data(), Num, In, 0, CountBits);
    Num += CountBits;
}

void FBitWriter::SerializeBits(const std::vector<bool>& Bits, int64_t Count)
{
    const int64_t N = std::min<int64_t>(Count, int64_t(Bits.size()));
    for (int64_t I = 0; I < N; ++I) WriteBit(Bits[size_t(I)]);
}

void FBitWriter::ThrowMaxBelowTwo()
{
    throw GravikNotSupportedException("FBitWriter.SerializeInt: the maximum must be at least 2.");
}

void FBitWriter::OverwriteBits(int64_t DestBit, const uint8_t* Src, int64_t CountBits)
{
    if (CountBits <= 0) return;
    if (DestBit < 0 || DestBit + CountBits > Num)
        throw std::out_of_range("FBitWriter.OverwriteBits: range beyond the bits written");
    FBitUtil::AppBitsCpy(Buffer.data(), DestBit, Src, 0, CountBits);
}

void FBitWriter::Reset()
{
    // Nothing past the written bytes is ever dirty (writes stay within Num,
    // pops and the pool clear what they give up), so a per-packet reset of a
    // large pooled buffer costs only what the packet used.
    if (Num > 0) std::memset(Buffer.data(), 0, size_t(GetNumBytes()));
    Num = 0;
    IsSaving = true;
}

void FBitWriter::Reuse(int64_t MaxBits)
{
    if (MaxBits < 0) throw GravikNotSupportedException("FBitWriter: the capacity cannot be negative.");
    Reset();
    IsError = false;
    const size_t Bytes = size_t((MaxBits + 7) >> 3);
    if (Bytes > Buffer.size())
    {
        if (bPooled)
        {
            FBitWriterPool::Return(std::move(Buffer), 0); // Reset cleared it
            Buffer = FBitWriterPool::Rent(Bytes);
        }
        else
        {
            Buffer.assign(Bytes, 0);
        }
    }
    Max = MaxBits;
}

void FBitWriter::Dispose()
{
    ReleaseBuffer();
}

void FBitWriter::ReleaseBuffer()
{
    if (!bPooled) return;
    FBitWriterPool::Return(std::move(Buffer), size_t(GetNumBytes()));
    Buffer.clear();
    bPooled = false;
    Num = 0;
    Max = 0;
}

} // namespace vorel
