#pragma once

#include <exception>
#include <mutex>

namespace vorel
{

// The first failure that escaped a completion handler on a probe's I/O
// threads. Such a failure (an allocation that failed inside a handler, say)
// would end the whole process from the thread that ran the handler; kept
// here, the probe reports it instead and ends only the step it broke.
class FProbeIoFailure
{
public:
    // Runs Io until it stops, keeping the first failure out of a handler and
    // running on after each.
    template <typename FIo>
    void Run(FIo& Io)
    {
        for (;;)
        {
            try
            {
                Io.run();
                return;
            }
            catch (...)
            {
                std::lock_guard Guard(Lock);
                if (!First) First = std::current_exception();
            }
        }
    }

    // The kept failure, once; null when none escaped since the last call.
    std::exception_ptr Take()
    {
        std::lock_guard Guard(Lock);
        std::exception_ptr Kept = First;
        First = nullptr;
        return Kept;
    }

private:
    std::mutex Lock;
    std::exception_ptr First;
};

} // namespace vorel
