#include "Net/AllocationCounter.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator hands out (g++
// ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
thread_local int64_t GCountedAllocations = 0;
thread_local int64_t GCountedLiveBytes = 0;

void* CountedAllocate(std::size_t Size, std::size_t Alignment)
{
    if (Size == 0) Size = 1;
    void* Pointer = Alignment > alignof(std::max_align_t)
                        ? std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment)
                        : std::malloc(Size);
    if (Pointer == nullptr) return nullptr;
    ++GCountedAllocations;
    GCountedLiveBytes += static_cast<int64_t>(malloc_usable_size(Pointer));
    return Pointer;
}

void CountedFree(void* Pointer)
{
    if (Pointer == nullptr) return;
    // Another thread's allocation freed here skews this thread's figure only
    // by what crosses threads; the tests measure single-threaded paths.
    GCountedLiveBytes -= static_cast<int64_t>(malloc_usable_size(Pointer));
    std::free(Pointer);
}

void* CountedAllocateOrThrow(std::size_t Size, std::size_t Alignment)
{
    void* Pointer = CountedAllocate(Size, Alignment);
    if (Pointer == nullptr) throw std::bad_alloc();
    return Pointer;
}
} // namespace

namespace vorel::test
{
FAllocationCounts ThreadAllocationCounts() { return FAllocationCounts{GCountedAllocations, GCountedLiveBytes}; }

int64_t ProcessHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<int64_t>(Info.uordblks + Info.hblkhd);
#endif
}
} // namespace vorel::test

void* operator new(std::size_t Size) { return CountedAllocateOrThrow(Size, 0); }
void* operator new[](std::size_t Size) { return CountedAllocateOrThrow(Size, 0); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept { return CountedAllocate(Size, 0); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return CountedAllocate(Size, 0); }
void* operator new(std::size_t Size, std::align_val_t Alignment)
{
    return CountedAllocateOrThrow(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment)
{
    return CountedAllocateOrThrow(Size, static_cast<std::size_t>(Alignment));
}
void operator delete(void* Pointer) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer) noexcept { CountedFree(Pointer); }
void operator delete(void* Pointer, std::size_t) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer, std::size_t) noexcept { CountedFree(Pointer); }
void operator delete(void* Pointer, std::align_val_t) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer, std::align_val_t) noexcept { CountedFree(Pointer); }
void operator delete(void* Pointer, std::size_t, std::align_val_t) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer, std::size_t, std::align_val_t) noexcept { CountedFree(Pointer); }
