#pragma once

#include <cstddef>
#include <mutex>
#include <new>

namespace vorel
{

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
