#pragma once

#include <csignal>
#include <semaphore>
#include <stop_token>
#include <thread>

namespace vorel
{

// Turns Ctrl+C (SIGINT) into a cancellation request on one stop source for as
// long as the object lives. The interrupt is always handled, so it never ends
// the process. A signal handler may do almost nothing safely, so it only wakes
// a watcher thread, which makes the request.
class FInterruptHandler
{
public:
    explicit FInterruptHandler(std::stop_source Cancel);
    ~FInterruptHandler();
    FInterruptHandler(const FInterruptHandler&) = delete;
    FInterruptHandler& operator=(const FInterruptHandler&) = delete;

private:
    static void OnSignal(int);

    std::stop_source Cancel;
    struct sigaction Previous{};
    std::jthread Watcher;
};

} // namespace vorel
