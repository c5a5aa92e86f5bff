#pragma once

// The test binary's global allocator counts, per thread, the heap allocations
// made and the bytes they hold, so that a test can show a path allocates
// nothing and measure what an object keeps on the heap.

#include <cstdint>

namespace vorel::test
{

struct FAllocationCounts
{
    int64_t Allocations = 0;
    // Bytes held by this thread's allocations minus those it freed (usable
    // sizes, as the allocator hands them out).
    int64_t LiveBytes = 0;
};

// What the calling thread has allocated so far.
FAllocationCounts ThreadAllocationCounts();

// The difference made by a piece of code, measured on the calling thread.
class FAllocationScope
{
public:
    FAllocationScope() : Start(ThreadAllocationCounts()) {}
    int64_t Allocations() const { return ThreadAllocationCounts().Allocations - Start.Allocations; }
    int64_t LiveBytes() const { return ThreadAllocationCounts().LiveBytes - Start.LiveBytes; }

private:
    FAllocationCounts Start;
};

// Bytes the whole process holds on the heap right now, every thread's
// allocations together (under AddressSanitizer, its allocator's count).
int64_t ProcessHeapBytes();

} // namespace vorel::test
