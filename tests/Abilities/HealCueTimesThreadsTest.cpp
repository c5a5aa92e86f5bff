// The heal-cue time table is shared by every world of the process: worlds
// ticking on their own threads stamp it at once, each entry throttles only
// its own player, and entries of player states that are gone do not pile up.

#include "Abilities/DamageSystem.h"

#include "Core/ClassArray.h"
#include "TestKit/WorldTestKit.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

TEST(HealCueTimesThreads, TwoWorldsStampingAtOnceEachThrottleTheirOwnPlayers)
{
    constexpr int Worlds = 2;
    constexpr int PlayersEach = 50;
    constexpr int Seconds = 20;
    std::vector<std::unique_ptr<UWorld>> Matches;
    std::vector<std::vector<APlayerState*>> Players(Worlds);
    for (int World = 0; World < Worlds; ++World)
    {
        Matches.push_back(MakeWorldForTest());
        for (int Index = 0; Index < PlayersEach; ++Index)
            Players[World].push_back(Matches.back()->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>()));
    }
    std::vector<int> Sent(Worlds, 0);
    std::latch Start(Worlds);
    {
        std::vector<std::jthread> Ticks;
        for (int World = 0; World < Worlds; ++World)
            Ticks.emplace_back([&, World] {
                Start.arrive_and_wait();
                // Eight stamps a second for each player (an eighth is exact in
                // binary): one of each eight counts.
                for (int Step = 0; Step < Seconds * 8; ++Step)
                    for (APlayerState* Player : Players[World])
                    {
                        const std::array<bool, 2> Stamped =
                            ZorvDamageSystem::HealCueTimes::Stamp(*Player, {true, Step % 2 == 0}, float(Step) * 0.125f);
                        Sent[size_t(World)] += int(Stamped[0]) + int(Stamped[1]);
                    }
            });
    }
    for (int World = 0; World < Worlds; ++World)
    {
        // Health at 0, 1, ... 19 s; the shield, asked at every other step,
        // at the same whole seconds.
        EXPECT_EQ(Sent[size_t(World)], PlayersEach * Seconds * 2) << World;
        const std::optional<std::array<float, 2>> Times = ZorvDamageSystem::HealCueTimes::Find(*Players[size_t(World)][0]);
        ASSERT_TRUE(Times);
        EXPECT_EQ((*Times)[0], 19.0f);
        EXPECT_EQ((*Times)[1], 19.0f);
    }
}

TEST(HealCueTimesThreads, EntriesOfPlayerStatesThatAreGoneAreDropped)
{
    const size_t Before = ZorvDamageSystem::HealCueTimes::Size();
    for (int Round = 0; Round < 10; ++Round)
    {
        auto World = MakeWorldForTest();
        for (int Index = 0; Index < 2000; ++Index)
        {
            auto* Player = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
            ZorvDamageSystem::HealCueTimes::Stamp(*Player, {true, true}, 0.0f);
        }
        World->DisposeAsync().get();
    }
    EXPECT_LT(ZorvDamageSystem::HealCueTimes::Size(), Before + 2 * 2000 + 64 * 64)
        << "the table holds about the live players, not every player there ever was";
}

} // namespace
} // namespace vorel::test
