#include "Core/HugePageBlockPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace vorel
{

namespace
{
constexpr size_t HugePageBytes = size_t(2) << 20;
constexpr size_t BlockAlignment = 64;

constexpr size_t RoundUp(size_t Value, size_t To) { return (Value + To - 1) / To * To; }
} // namespace

// g++ says a sanitizer is on with these macros, clang (the fuzz build) only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOREL_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOREL_POOL_SANITIZED 1
#endif
#endif

namespace
{
// Bytes (a multiple of 2 MiB) of zeroed memory aligned to 2 MiB.
void* MapHugePages(size_t Bytes)
{
    // Bytes plus a page more, then the unaligned ends go back: the kernel
    // only backs aligned 2 MiB ranges with huge pages.
    const size_t Mapped = Bytes + HugePageBytes;
    void* Raw = mmap(nullptr, Mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Raw);
    const uintptr_t Aligned = (Start + HugePageBytes - 1) & ~(HugePageBytes - 1);
    if (Aligned > Start) munmap(Raw, Aligned - Start);
    const uintptr_t Tail = Aligned + Bytes;
    if (Start + Mapped > Tail) munmap(reinterpret_cast<void*>(Tail), Start + Mapped - Tail);
    // Only a request: without huge pages the range still works, in small pages.
    madvise(reinterpret_cast<void*>(Aligned), Bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(Aligned);
}
} // namespace

FHugePageBuffer::FHugePageBuffer(size_t InBytes) : Length(InBytes)
{
    if (InBytes == 0) return;
    if (!FHugePageBlockPool::Pooling())
    {
        Bytes = static_cast<uint8_t*>(::operator new(InBytes, std::align_val_t(BlockAlignment)));
        std::memset(Bytes, 0, InBytes);
        return;
    }
    Mapped = RoundUp(InBytes, HugePageBytes);
    Bytes = static_cast<uint8_t*>(MapHugePages(Mapped));
}

FHugePageBuffer::FHugePageBuffer(FHugePageBuffer&& Other) noexcept
    : Bytes(std::exchange(Other.Bytes, nullptr)), Length(std::exchange(Other.Length, 0)),
      Mapped(std::exchange(Other.Mapped, 0))
{
}

FHugePageBuffer& FHugePageBuffer::operator=(FHugePageBuffer&& Other) noexcept
{
    if (this != &Other)
    {
        Release();
        Bytes = std::exchange(Other.Bytes, nullptr);
        Length = std::exchange(Other.Length, 0);
        Mapped = std::exchange(Other.Mapped, 0);
    }
    return *this;
}

FHugePageBuffer::~FHugePageBuffer() { Release(); }

void FHugePageBuffer::Release() noexcept
{
    if (Bytes == nullptr) return;
    if (Mapped != 0)
        munmap(Bytes, Mapped);
    else
        ::operator delete(Bytes, std::align_val_t(BlockAlignment));
    Bytes = nullptr;
}

bool FHugePageBlockPool::Pooling()
{
#if defined(VOREL_POOL_SANITIZED)
    return false;
#else
    return true;
#endif
}

FHugePageBlockPool::FHugePageBlockPool(size_t InBlockSize)
    : BlockBytes(RoundUp(InBlockSize < sizeof(FFreeBlock) ? sizeof(FFreeBlock) : InBlockSize, BlockAlignment))
{
}

void FHugePageBlockPool::AddRegion()
{
    Cursor = static_cast<char*>(MapHugePages(HugePageBytes));
    End = Cursor + HugePageBytes;
}

bool FHugePageBlockPool::Pooled() const { return Pooling() && BlockBytes <= HugePageBytes; }

void* FHugePageBlockPool::Allocate()
{
    if (!Pooled()) return ::operator new(BlockBytes, std::align_val_t(BlockAlignment));
    std::lock_guard Guard(Lock);
    if (FreeList != nullptr)
    {
        FFreeBlock* Block = FreeList;
        FreeList = Block->Next;
        return Block;
    }
    if (Cursor == nullptr || static_cast<size_t>(End - Cursor) < BlockBytes) AddRegion();
    void* Block = Cursor;
    Cursor += BlockBytes;
    return Block;
}

void FHugePageBlockPool::Free(void* Block) noexcept
{
    if (Block == nullptr) return;
    if (!Pooled())
    {
        ::operator delete(Block, std::align_val_t(BlockAlignment));
        return;
    }
    std::lock_guard Guard(Lock);
    FreeList = new (Block) FFreeBlock{FreeList};
}

} // namespace vorel
