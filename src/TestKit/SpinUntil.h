#pragma once

// Waiting in a test for another thread's progress.

#include <chrono>
#include <thread>

namespace vorel::test
{

// Spins until Condition holds or twenty seconds have passed, and says whether
// it holds: a test whose other thread never gets there fails instead of
// hanging the test binary.
template <typename FCondition>
bool SpinUntil(FCondition&& Condition)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Condition())
    {
        if (std::chrono::steady_clock::now() > Deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace vorel::test
