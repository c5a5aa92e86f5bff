#pragma once

#include <atomic>
#include <mutex>

namespace vorel
{

// The load of a geometry set: run once, on first use, by whichever thread
// comes first, while later callers wait; afterwards everything it published
// is read without a lock. It is never run again, also when it failed or
// threw: a set that could not be loaded stays empty until the process
// restarts.
class FLoadOnce
{
public:
    bool IsDone() const { return Done.load(std::memory_order_acquire); }

    template <typename FLoad>
    void Run(FLoad&& Load)
    {
        if (Done.load(std::memory_order_acquire)) return;
        std::lock_guard Guard(Lock);
        if (Done.load(std::memory_order_relaxed)) return;
        struct FMarkDone
        {
            std::atomic<bool>& Flag;
            ~FMarkDone() { Flag.store(true, std::memory_order_release); }
        } Mark{Done};
        Load();
    }

private:
    std::mutex Lock;
    std::atomic<bool> Done{false};
};

} // namespace vorel
