#include "Core/BitWriterPool.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vorel
{
namespace
{

// Trivially destructible, so it stays readable after the pool of its thread
// has been destroyed: writers that die later (thread-local or static ones)
// must not touch the dead pool.
thread_local bool tPoolDestroyed = false;

} // namespace

static_assert(FBitWriterPool::MinBufferBytes << (15 - 1) == FBitWriterPool::MaxPooledBytes);

FBitWriterPool::~FBitWriterPool()
{
    tPoolDestroyed = true;
}

FBitWriterPool* FBitWriterPool::Current()
{
    if (tPoolDestroyed) return nullptr;
    thread_local FBitWriterPool Pool;
    return &Pool;
}

size_t FBitWriterPool::ClassIndex(size_t Bytes)
{
    const size_t Rounded = std::bit_ceil(std::max(Bytes, MinBufferBytes));
    return size_t(std::countr_zero(Rounded) - std::countr_zero(MinBufferBytes));
}

std::vector<uint8_t> FBitWriterPool::Rent(size_t Bytes)
{
    if (Bytes == 0) return {};
    if (Bytes > MaxPooledBytes) return std::vector<uint8_t>(Bytes);
    const size_t Index = ClassIndex(Bytes);
    if (FBitWriterPool* Pool = Current(); Pool && !Pool->Free[Index].empty())
    {
        std::vector<uint8_t> Buffer = std::move(Pool->Free[Index].back());
        Pool->Free[Index].pop_back();
        return Buffer;
    }
    return std::vector<uint8_t>(MinBufferBytes << Index);
}

void FBitWriterPool::Return(std::vector<uint8_t>&& Buffer, size_t DirtyBytes)
{
    const size_t Size = Buffer.size();
    // Only buffers of an exact class size came from a pool; the rest (empty,
    // oversized) are simply freed.
    if (Size < MinBufferBytes || Size > MaxPooledBytes || !std::has_single_bit(Size)) return;
    FBitWriterPool* Pool = Current();
    if (!Pool) return;
    auto& List = Pool->Free[ClassIndex(Size)];
    if (List.size() >= MaxBuffersPerClass) return;
    std::memset(Buffer.data(), 0, std::min(DirtyBytes, Size));
    if (List.capacity() == 0) List.reserve(MaxBuffersPerClass);
    List.push_back(std::move(Buffer));
}

size_t FBitWriterPool::CountFor(size_t Bytes) const
{
    if (Bytes == 0 || Bytes > MaxPooledBytes) return 0;
    return Free[ClassIndex(Bytes)].size();
}

} // namespace vorel
