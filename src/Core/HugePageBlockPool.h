#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

namespace vorel
{

// A zeroed, 64-byte aligned buffer for a large table that hot code reads at
// random, such as a packet coder's model: its length is rounded up to whole
// 2 MiB pages, which the kernel is asked to back with huge pages, so that
// reads spread over megabytes need a few TLB entries instead of one per
// 4 KiB page. Under a sanitizer it comes from the general allocator, as the
// pool's blocks do.
class FHugePageBuffer
{
public:
    FHugePageBuffer() = default;
    // Throws std::bad_alloc when no memory is left.
    explicit FHugePageBuffer(size_t Bytes);
    FHugePageBuffer(FHugePageBuffer&& Other) noexcept;
    FHugePageBuffer& operator=(FHugePageBuffer&& Other) noexcept;
    FHugePageBuffer(const FHugePageBuffer&) = delete;
    FHugePageBuffer& operator=(const FHugePageBuffer&) = delete;
    ~FHugePageBuffer();

    uint8_t* Data() const { return Bytes; }
    size_t Size() const { return Length; }

private:
    void Release() noexcept;

    uint8_t* Bytes = nullptr;
    size_t Length = 0;  // as asked for
    size_t Mapped = 0;  // the mapping's length, 0 when from the general allocator
};

// Fixed-size blocks carved out of 2 MiB regions that the kernel is asked to
// back with huge pages.
//
// The replication pass walks every channel of every connection each tick: a
// full match holds some 35,000 actor channels of a few KiB each, far more
// than the caches and the TLB cover. Scattered through the general heap, the
// first touch of each channel waits for a page walk as well as for memory;
// packed into huge pages, the whole set needs a few dozen TLB entries. Freed
// blocks are kept for the next channel; regions are never given back (a
// process that once held a full match will hold one again).
//
// Builds with AddressSanitizer or ThreadSanitizer take every block from the
// general allocator instead, so that those tools still see each object's
// lifetime.
class FHugePageBlockPool
{
public:
    explicit FHugePageBlockPool(size_t InBlockSize);
    FHugePageBlockPool(const FHugePageBlockPool&) = delete;
    FHugePageBlockPool& operator=(const FHugePageBlockPool&) = delete;

    // A block of BlockSize() bytes, aligned to a cache line. Throws
    // std::bad_alloc when no memory is left.
    void* Allocate();
    // Takes back a block this pool handed out.
    void Free(void* Block) noexcept;

    size_t BlockSize() const { return BlockBytes; }
    // Whether this build pools at all (not under a sanitizer).
    static bool Pooling();

private:
    struct FFreeBlock
    {
        FFreeBlock* Next;
    };

    // Blocks larger than a region come from the general allocator too.
    bool Pooled() const;
    void AddRegion();

    const size_t BlockBytes;
    std::mutex Lock;
    FFreeBlock* FreeList = nullptr;
    char* Cursor = nullptr;
    char* End = nullptr;
};

} // namespace vorel
