// The prefab part lists are the process's: match worlds on their own tick
// threads may ask for them first at the same moment, and every one of them
// gets the one set of lists, read once.

#include "Game/Creative/CreativePrefabs.h"

#include "Core/Log.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

TEST(CreativePartListThreads, WorldsAskingAtOnceShareOneRead)
{
    constexpr int Threads = 8;
    std::array<std::unique_ptr<UWorld>, Threads> Worlds;
    for (auto& World : Worlds) World = std::make_unique<UWorld>();
    std::array<const ZorvCreativePrefabs::FPartLists*, Threads> Seen{};
    std::array<size_t, Threads> Levels{};
    FLogCapture Log;
    std::latch Start(Threads);
    {
        std::vector<std::jthread> Workers;
        for (int I = 0; I < Threads; ++I)
            Workers.emplace_back([&, I] {
                Start.arrive_and_wait();
                const ZorvCreativePrefabs::FPartLists& Lists = ZorvCreativePrefabs::Parts(*Worlds[size_t(I)]);
                Seen[size_t(I)] = &Lists;
                Levels[size_t(I)] = Lists.size();
            });
    }
    for (int I = 0; I < Threads; ++I)
    {
        EXPECT_EQ(Seen[size_t(I)], Seen[0]);
        EXPECT_EQ(Levels[size_t(I)], Levels[0]);
    }
    EXPECT_EQ(Levels[0], 499u);
    EXPECT_LE(Log.CountOf("ZorvCreativePrefabs: 499 prefab level(s)"), 1u) << "read once";
}

} // namespace
} // namespace vorel::test
