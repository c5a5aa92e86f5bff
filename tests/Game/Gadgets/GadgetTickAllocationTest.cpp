// The gadget tick over a hundred players with ten-row inventories allocates
// nothing once it has met every item, with no gadget and with a jetpack on
// every player.

#include "Net/AllocationCounter.h"
#include "Game/Gadgets/GadgetTestWorld.h"

#include "TestKit/QuietLog.h"

#include <gtest/gtest.h>

using namespace vorel;
using namespace vorel::test;

namespace
{

TEST(GadgetTickAllocations, AHundredPlayersWithAndWithoutJetpacks)
{
    FQuietLog Quiet;
    for (const bool bJetpacks : {false, true})
    {
        FGadgetTestWorld Match({}, 100);
        for (size_t Index = 0; Index < 100; ++Index)
        {
            Match.Empty(Index);
            for (int32_t Row = 0; Row < (bJetpacks ? 9 : 10); ++Row) Match.Give(RifleItem, 1, Index);
            if (bJetpacks) Match.Give(JetpackItem, 1, Index);
            Match.Pawn(Index).LastClientMovementMode = APawn::MoveWalking;
        }
        float Now = 1.0f;
        const auto TickOnce = [&] {
            Now += 1.0f / 60.0f;
            Match.At(Now);
        };
        for (int Tick = 0; Tick < 30; ++Tick) TickOnce();
        ASSERT_EQ(Match.World->GetSubsystem<ZorvGadgetSystem::FState>().Applied.size(), bJetpacks ? 100u : 0u);
        FAllocationScope Scope;
        for (int Tick = 0; Tick < 60; ++Tick) TickOnce();
        EXPECT_EQ(Scope.Allocations(), 0) << (bJetpacks ? "jetpacks" : "no gadget");
    }
}

} // namespace
