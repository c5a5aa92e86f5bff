// 200 armed traps among 100 live pawns tick without a heap allocation once
// every pawn has been launched and every box has settled.

#include "../../../Net/AllocationCounter.h"
#include "TestKit/MatchTestKit.h"
#include "TestKit/TrapFieldTestKit.h"

#include "Game/Building/Traps/TrapSystem.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

TEST(TrapTickAllocations, TwoHundredTrapsAndAHundredPawnsInTheSteadyState)
{
    FQuietLog Quiet;
    auto World = MakeMatchTestWorld();
    std::vector<APawn*> Pawns;
    for (uint32_t Index = 0; Index < 100; ++Index)
    {
        APlayerController* Player = AddMatchPlayer(*World, Index);
        ASSERT_NE(Player, nullptr);
        ASSERT_NE(Player->Pawn.Get(), nullptr);
        Pawns.push_back(Player->Pawn.Get());
    }
    World->TimeSeconds = 1.0f;
    PlaceTrapField(*World, Pawns);
    ASSERT_EQ(World->GetSubsystem<ZorvTrapSystem::FState>().Traps.size(), 200u);
    float Now = 1.0f;
    const auto TickOnce = [&] {
        Now += 1.0f / 30.0f;
        World->TimeSeconds = Now;
        ZorvTrapSystem::Tick(*World, Now);
    };
    for (int Tick = 0; Tick < 300; ++Tick) TickOnce();
    int64_t Allocations = 0;
    {
        FAllocationScope Scope;
        for (int Tick = 0; Tick < 60; ++Tick) TickOnce();
        Allocations = Scope.Allocations();
    }
    EXPECT_EQ(Allocations, 0);
}
