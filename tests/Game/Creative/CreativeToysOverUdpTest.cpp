// A scripted client joined over loopback UDP steps onto a speed pad (the
// speed-adjuster trap): its client hears the speed cue on its pawn's channel
// and decodes the faster speeds in its movement set; when the boost runs out
// the speeds come back. On its own plot during a game, a barrel beside it
// blows up: the client hears "PlayBarrelFX" once on the barrel's channel, its
// pawn is launched, and the barrel goes half a second later. During a game,
// the client walks onto the item an item spawner put out and gets it: the
// pickup reaches the client, goes, and the new row reaches its inventory.

#include "../../Channels/Actor/SubObjectBlocks.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "../Items/InventoryDeltaReader.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeSpeedPads.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeIslandTemplates.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Core/AssetRegistry.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeRepLayouts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vorel::test
{
namespace toys_over_udp
{

constexpr std::string_view PadPath =
    "/Game/Orvane/Traps/Trap_Floor_Speed_Adjuster/Trap_Floor_Speed_Adjuster.Trap_Floor_Speed_Adjuster_C";

class CreativeToysOverUdp : public FUdpJoinTest
{
protected:
    // On the creative hub with an account id (to be given a plot), else in
    // a plain match.
    void Join(bool bCreative = false)
    {
        bKeepAliveWhilePumping = true;
        std::optional<FScriptedClient::FLoginId> Id;
        if (bCreative)
        {
            Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"},
                    {"CREATIVE_SAVES", "0"}, {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                    {"CREATIVE_ASSUME_LEVEL", "1"}});
            Id = FScriptedClient::FLoginId{"QUAR", "0123456789abcdef0123456789abcdef"};
        }
        else
            Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"FORAGED_ITEMS", "0"}, {"LLAMAS_ENABLED", "0"}});
        const FVector Where{0.0f, 0.0f, 300.0f};
        JoinPlayer(A, "Alpha", Where, "Foo", Id);
        ASSERT_TRUE(StepUntil(600, [&] { return ChannelOf(*A.Connection, A.Pawn) && ChannelOf(*A.Connection, A.State); }))
            << "the player's channels never opened";
    }
    // Joined on the hub, given plot 1 and standing 200 above its centre.
    void JoinOnOwnPlot(ZorvCreativeMinigame::FGame*& Game)
    {
        Join(true);
        A.Pawn->SetActorLocation(ZorvCreative::HubSpawn(*World));
        ASSERT_TRUE(StepUntil(300, [&] { return A.Controller->OwnedPortal.IsValid(); })) << "no plot was given";
        Game = ZorvCreativeMinigame::GameOf(*World, *A.Controller);
        ASSERT_NE(Game, nullptr);
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        A.Pawn->SetActorLocation(FVector{Centre.X, Centre.Y, Centre.Z + 200.0f});
    }
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        for (int32_t Plot = 0; Plot < ZorvCreative::PlotCount; ++Plot)
            ZorvCreativeIslandCollision::Set(Plot, nullptr, ZorvCreative::Plots()[size_t(Plot)].VolumeAt);
    }
    void Step() { StepTalking({A.Client.get()}); }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            Step();
            if (Done()) return true;
        }
        return false;
    }
    uint32_t GuidOf(const UObject* Object) const { return World->NetDriver->GuidCache.GetNetGUID(Object).Value; }

    bool RunsAt(float Run, float Sprint) const
    {
        const std::map<std::string, float> Speeds = DecodedSetValues(
            *A.Client, *ChannelOf(*A.Connection, A.State), GuidOf(A.State->MovementSet), "MovementSet");
        const auto Is = [&](const char* Name, float Value) {
            const auto Found = Speeds.find(Name);
            return Found != Speeds.end() && Found->second == Value;
        };
        return Is("RunSpeed.CurrentValue", Run) && Is("SprintSpeed.CurrentValue", Sprint);
    }

    FUdpPlayer A;
};

TEST_F(CreativeToysOverUdp, SteppingOntoASpeedPadBringsTheCueAndTheFasterSpeeds)
{
    Join();
    const int32_t CueField = RpcFieldIndex(*A.Pawn, "NetMulticast_InvokeGameplayCueAdded_WithParams");
    ASSERT_GE(CueField, 0);
    const size_t CuesBefore = CountRpcs(RpcFramesOn(*A.Client, *A.Connection, *A.Pawn), CueField);
    ASSERT_TRUE(StepUntil(300, [&] { return RunsAt(410.0f, 550.0f); })) << "the client never decoded 410/550";

    // The pad's zone lies 260 to its right and 80 up: the pawn stands in it.
    const FVector At = A.Pawn->Location;
    ABuildingTrap* Pad = nullptr;
    ASSERT_TRUE(ZorvTrapSystem::PlaceLevelTrap(*World, A.State, PadPath, FVector{At.X, At.Y - 260.0f, At.Z - 80.0f},
                                               FRotator{}, nullptr, Pad));
    ASSERT_NE(Pad, nullptr);
    ASSERT_TRUE(StepUntil(600, [&] { return ZorvCreativeSpeedPads::Multiplier(*World, *A.State) == 1.5f; }))
        << "the pad never fired on the pawn";
    EXPECT_TRUE(A.State->AbilitySystemComponent->HasGameplayCue(ZorvCreativeSpeedPads::SpeedCue));
    ASSERT_TRUE(StepUntil(300, [&] {
        return CountRpcs(RpcFramesOn(*A.Client, *A.Connection, *A.Pawn), CueField) > CuesBefore && RunsAt(615.0f, 825.0f);
    })) << "the client never heard the cue on the pawn's channel and 615/825 in the movement set";

    // Off the pad, the boost runs out three seconds later.
    A.Pawn->SetActorLocation(FVector{At.X + 3000.0f, At.Y, At.Z});
    ASSERT_TRUE(StepUntil(900, [&] { return RunsAt(410.0f, 550.0f); })) << "the speeds never came back";
    EXPECT_FALSE(A.State->AbilitySystemComponent->HasGameplayCue(ZorvCreativeSpeedPads::SpeedCue));
}

TEST_F(CreativeToysOverUdp, ABarrelBlowingUpDuringAGameShowsItsEffectLaunchesThePawnAndGoes)
{
    ZorvCreativeMinigame::FGame* Game = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinOnOwnPlot(Game));
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
    ABuildingActor* Barrel = ZorvCreativeBarrels::Spawn(
        *World, "/Game/Playset/Props/ExplosiveBarrel_GBA.ExplosiveBarrel_GBA_C",
        FVector{Centre.X + 300.0f, Centre.Y, Centre.Z + 200.0f}, {}, A.State);
    ASSERT_NE(Barrel, nullptr);
    ASSERT_TRUE(StepUntil(500, [&] { return ChannelOf(*A.Connection, Barrel).has_value(); }))
        << "the barrel never reached the client";
    const int32_t EffectField = RpcFieldIndex(*Barrel, "PlayBarrelFX");
    ASSERT_GE(EffectField, 0) << "the barrel's chain carries its effect";
    const uint32_t BarrelChannel = *ChannelOf(*A.Connection, Barrel);

    ZorvCreativeMinigame::SetState(*World, *Game, 5, 0.0f);
    A.Pawn->CorrectionVelocity.reset();
    const float Marked = World->TimeSeconds;
    ASSERT_TRUE(Barrel->MarkDestroyed());
    ASSERT_TRUE(A.Pawn->CorrectionVelocity.has_value());
    EXPECT_NEAR(A.Pawn->CorrectionVelocity->X, -800.0f, 0.01f);
    EXPECT_NEAR(A.Pawn->CorrectionVelocity->Z, 800.0f, 0.01f);
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Barrel));
    const auto Effects = [&] { return CountRpcs(RpcFramesOn(*A.Client, BarrelChannel, Chain), EffectField); };
    ASSERT_TRUE(StepUntil(300, [&] { return Effects() > 0; }))
        << "the client never heard PlayBarrelFX: " << JoinedBunchesOn(BarrelChannel, A.Client->ChannelBunches).size()
        << " bunch(es), " << RpcFramesOn(*A.Client, BarrelChannel, Chain).size() << " frame(s); " << A.Connection->RpcStats.ToString();
    // The barrel's memory goes at the end of the tick that destroys it.
    const TWeakObjectPtr<ABuildingActor> Watched(Barrel);
    ASSERT_TRUE(StepUntil(300, [&] { return !Watched.IsValid() || Watched->bActorIsBeingDestroyed; }));
    EXPECT_GE(World->TimeSeconds, Marked + 0.5f);
    EXPECT_EQ(Effects(), 1u);
}

TEST_F(CreativeToysOverUdp, WalkingOntoASpawnedItemPutsItInTheInventory)
{
    constexpr std::string_view SpawnerPath =
        "/Game/Orvane/Creative/Devices/Trap_Floor_Minigame_Spawner/Trap_Floor_Minigame_Spawner.Trap_Floor_Minigame_Spawner_C";
    constexpr std::string_view Grenade = "/Game/Orvane/Items/Consumables/Grenade/Orvane_Grenade.Orvane_Grenade";
    ZorvCreativeMinigame::FGame* Game = nullptr;
    ASSERT_NO_FATAL_FAILURE(JoinOnOwnPlot(Game));
    const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
    AZorvInventory* Inventory = A.Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    Inventory->Inventory.Items.clear();
    Inventory->Inventory.MarkArrayDirty();

    // A spawner 2000 away, placed as the island places it, puts its one
    // item out at once and hands it over on touch.
    ABuildingTrap* Spawner = nullptr;
    ASSERT_TRUE(ZorvTrapSystem::PlaceLevelTrap(*World, A.State, SpawnerPath,
                                               FVector{Centre.X + 2000.0f, Centre.Y, Centre.Z + 100.0f}, FRotator{},
                                               nullptr, Spawner));
    ASSERT_NE(Spawner, nullptr);
    ZorvCreativeDevices::ItemsOf(World->GetSubsystem<ZorvCreativeDevices::FState>(), *Spawner) = {{std::string(Grenade), 3}};
    ZorvCreativeOptions::Set(*World, *Spawner,
                             std::vector<ZorvCreativeOptions::FPair>{{"InitialSpawnDelay", "0"}, {"IsPickupOnTouch", "true"}});
    const std::optional<uint32_t> InventoryChannel = ChannelOf(*A.Connection, Inventory);
    ASSERT_TRUE(InventoryChannel);
    ZorvCreativeMinigame::SetState(*World, *Game, 5, 0.0f);
    const auto& Spawned = World->GetSubsystem<ZorvCreativeDevices::FState>().Spawned;
    ASSERT_TRUE(StepUntil(300, [&] { return !Spawned.empty(); })) << "the spawner put nothing out";
    const TWeakObjectPtr<AZorvPickup> Pickup = Spawned.front().Pickup;
    ASSERT_TRUE(Pickup.IsValid());
    ASSERT_TRUE(StepUntil(500, [&] { return ChannelOf(*A.Connection, Pickup.Get()).has_value(); }))
        << "the pickup never reached the client";
    const uint32_t PickupChannel = *ChannelOf(*A.Connection, Pickup.Get());
    const size_t InventoryBunchesBefore = JoinedBunchesOn(*InventoryChannel, A.Client->ChannelBunches).size();

    A.Pawn->SetActorLocation(Pickup->Location);
    ASSERT_TRUE(StepUntil(300, [&] { return !Pickup.IsValid() || Pickup->bActorIsBeingDestroyed; }))
        << "the pickup was never taken";
    ASSERT_EQ(Inventory->Inventory.Items.size(), 1u);
    EXPECT_EQ(UAssetRegistry::PathOf(Inventory->Inventory.Items[0].ItemDefinition), Grenade);
    EXPECT_EQ(Inventory->Inventory.Items[0].Count, 3);
    ASSERT_TRUE(StepUntil(300, [&] {
        for (const FScriptedClient::FChannelBunch& Bunch : A.Client->ChannelBunches)
            if (Bunch.bClose && Bunch.ChIndex == PickupChannel) return true;
        return false;
    })) << "the client never saw the pickup go";
    ASSERT_TRUE(StepUntil(300, [&] {
        return JoinedBunchesOn(*InventoryChannel, A.Client->ChannelBunches).size() > InventoryBunchesBefore;
    })) << "the new row never reached the client";
    const std::vector<FJoinedChannelBunch> Updates = JoinedBunchesOn(*InventoryChannel, A.Client->ChannelBunches);
    bool bCounted = false;
    for (size_t Index = InventoryBunchesBefore; Index < Updates.size(); ++Index)
        for (const RepTest::FDecodedItem& Row : InventoryRowsOf(Updates[Index], *Inventory))
            for (const RepTest::FDecodedCommand& Command : Row.Commands)
                bCounted |= Command.Name == "Count" && Command.Value.Int == 3;
    EXPECT_TRUE(bCounted) << "the client never decoded the row of 3";
    EXPECT_EQ(A.Client->Unreadable, 0);
}

} // namespace toys_over_udp
} // namespace vorel::test
