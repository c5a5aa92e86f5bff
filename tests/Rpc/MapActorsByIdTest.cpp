// Map actors a client names by id rather than by path: the handlers take the
// actor's path from its own outer chain, since the asset registry never holds
// map actors. A vending machine's stand-in, for a client with the machine's
// level loaded plainly and for one with it loaded as an instance, is claimed
// through the interact key.

#include "TestKit/MatchTestKit.h"

#include "Game/Loot/VendingMachines.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Rpc/NativeRpcHandlers.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using V = ZorvVendingMachines;

void Interact(APlayerController& Who, UObject* Target)
{
    const FRpcDef& Def = NativeRpcHandlers::InteractionComponentRpcs().at("ServerAttemptInteract");
    FRpcArgs Args(Def.Params.size());
    Args[0] = Target;
    Args[2] = uint8_t(1);
    Def.Handler(Def, Who, Args);
}

TEST(MapActorsById, AVendingMachineNamedByItsStandInIsClaimed)
{
    const struct
    {
        const char* Label;
        bool bInstanced;
    } Cases[] = {{"level loaded plainly", false}, {"level loaded as an instance", true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        FQuietLog Quiet;
        std::unique_ptr<UWorld> World = MakeMatchTestWorld({{"VENDING_SEED", "5"}, {"VENDING_KEEP_ALL", "1"}});
        APlayerController* Claimer = AddMatchPlayer(*World, 0);
        V::FVendingState& State = World->GetSubsystem<V::FVendingState>();
        ASSERT_FALSE(State.Machines.empty());
        V::FMachine& Machine = *State.Machines[0];
        UNetConnection& Connection = *Claimer->NetConnection;
        if (Case.bInstanced)
            Connection.LatestLevelInstanceByFile[Machine.Prop.Package] = "/Game/Inst/Town_Instance_2";
        else
            Connection.VisibleLevelNames.insert(Machine.Prop.Package);
        Connection.LevelVisibilityVersion = UNetConnection::NextLevelVisibilityVersion();
        V::Tick(*World, 0.0f);
        ASSERT_EQ(Machine.StandIns.size(), 1u);
        AZorvVendingMachine* StandIn = Machine.StandIns[0].Get();
        ASSERT_NE(StandIn, nullptr);
        EXPECT_EQ(StandIn->MachinePath.starts_with("/Game/Inst/Town_Instance_2."), Case.bInstanced);
        const FVector& At = Machine.Prop.Location;
        Claimer->Pawn->SetActorLocation(FVector{At.X + 100.0f, At.Y, At.Z});
        StandIn->SetActorLocation(Machine.Prop.Location);

        Interact(*Claimer, StandIn);
        EXPECT_TRUE(Machine.Claimed) << StandIn->MachinePath;
        EXPECT_EQ(Machine.Claimer.Get(), Claimer);
    }
}

TEST(MapActorsById, AMapActorsPathIsItsOwnOuterChain)
{
    FQuietLog Quiet;
    std::unique_ptr<UWorld> World = MakeMatchTestWorld();
    const std::string Path = "/Game/M/Town.Town:PersistentLevel.B_Orvane_VendingMachine_C_1";
    AZorvVendingMachine* StandIn = World->MapActorRegistry.GetOrCreate<AZorvVendingMachine>(Path);
    ASSERT_NE(StandIn, nullptr);
    EXPECT_EQ(NativeRpcHandlers::ObjectPathOf(*StandIn), "/Game/M/Town.Town.PersistentLevel.B_Orvane_VendingMachine_C_1");
}

} // namespace
