#include "Replication/RepAllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{

thread_local int64_t GAllocationsOnThread = 0;
thread_local int32_t GActiveCounters = 0;

void* CountedAllocate(std::size_t Size)
{
    if (GActiveCounters > 0) ++GAllocationsOnThread;
    if (void* Memory = std::malloc(Size ? Size : 1)) return Memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t Size)
{
    return CountedAllocate(Size);
}

void* operator new[](std::size_t Size)
{
    return CountedAllocate(Size);
}

void operator delete(void* Memory) noexcept
{
    std::free(Memory);
}

void operator delete[](void* Memory) noexcept
{
    std::free(Memory);
}

void operator delete(void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}

void operator delete[](void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}

namespace vorel::test
{

FAllocationCounter::FAllocationCounter()
{
    ++GActiveCounters;
    GAllocationsOnThread = 0;
}

FAllocationCounter::~FAllocationCounter()
{
    --GActiveCounters;
}

int64_t FAllocationCounter::Count() const
{
    return GAllocationsOnThread;
}

} // namespace vorel::test
