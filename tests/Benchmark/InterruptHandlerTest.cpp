#include "Benchmark/InterruptHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace vorel
{
namespace
{

bool WaitFor(const std::stop_source& Source)
{
    for (int I = 0; I < 500 && !Source.stop_requested(); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Source.stop_requested();
}

TEST(InterruptHandler, CtrlCRequestsCancellationAndNeverEndsTheProcess)
{
    std::stop_source Cancel;
    {
        FInterruptHandler Handler(Cancel);
        EXPECT_FALSE(Cancel.stop_requested());
        std::raise(SIGINT);
        EXPECT_TRUE(WaitFor(Cancel));
        std::raise(SIGINT); // a second one is handled as well
    }
    // A handler of a later run works the same way.
    std::stop_source Again;
    FInterruptHandler Second(Again);
    std::raise(SIGINT);
    EXPECT_TRUE(WaitFor(Again));
}

} // namespace
} // namespace vorel
