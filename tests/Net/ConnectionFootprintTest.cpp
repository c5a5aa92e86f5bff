// What one connection costs: its heap before it has channels, and the heap
// allocations of its steady send and receive paths.

#include "Net/AllocationCounter.h"
#include "Net/ConnectionTestHarness.h"

#include "Core/Log.h"

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

TEST(ConnectionFootprint, HeapPerConnectionAfterInitIsUnder16KiB)
{
    FTestDriver Driver;
    Driver.bUseHandlerChain = true; // the default chain, as every client connection has it
    // Shared, process-wide state (pooled writers, handler tables) warms up once.
    {
        auto Warm = std::make_unique<FPipeConnection>();
        Warm->InitBase(Driver, EConnectionState::Open, 1024, 28);
        Warm->InitSendBuffer();
    }
    const FAllocationScope Scope;
    auto Connection = std::make_unique<FPipeConnection>();
    Connection->InitBase(Driver, EConnectionState::Open, 1024, 28);
    Connection->InitSendBuffer();
    const int64_t Bytes = Scope.LiveBytes();
    std::printf("heap per connection after InitBase and InitSendBuffer: %lld bytes (%lld allocations)\n",
                static_cast<long long>(Bytes), static_cast<long long>(Scope.Allocations()));
    EXPECT_LT(Bytes, 16 * 1024);
}

} // namespace
} // namespace vorel::test
