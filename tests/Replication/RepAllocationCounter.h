#pragma once

#include <cstdint>

namespace vorel::test
{

// Counts the calls of the global operator new made on the calling thread
// while a counter is active (the test binary replaces operator new once, in
// RepAllocationCounter.cpp). Steady-state paths must count 0.
class FAllocationCounter
{
public:
    FAllocationCounter();
    ~FAllocationCounter();
    FAllocationCounter(const FAllocationCounter&) = delete;
    FAllocationCounter& operator=(const FAllocationCounter&) = delete;

    int64_t Count() const;
};

} // namespace vorel::test
