// A scripted client joined over loopback UDP among the map's floor-loot
// points: within a second its channels open the pickups of at most six
// points, each with its item, count and resting place; a campfire lit for it
// heals it and shows lit; and a vending machine's stand-in opens only on the
// client that reported the machine's level.

#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Level.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/EnvCampfires.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/VendingMachines.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>

using namespace vorel;
using namespace vorel::test;

namespace
{

class LootOverUdp : public FUdpJoinTest
{
protected:
    // No llamas: only what a test puts near the player competes for its bandwidth.
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"LLAMAS_ENABLED", "0"}, {"VENDING_SEED", "5"},
                {"VENDING_KEEP_ALL", "1"}});
    }

    void Join()
    {
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Looter", "Looter");
        ASSERT_NE(Connection, nullptr);
        Connection->PlayerController->bClientPawnLoaded = true;
        ASSERT_NE(Connection->PlayerController->Pawn.Get(), nullptr);
    }

    // One watcher per actor, started before the client reads the tick that
    // may open its channel, and stopped once the actor is done: pickups go
    // dormant at rest, and a closed channel's index serves the next actor.
    void WatchFromNow(const AActor& Actor)
    {
        FWatchedActors& One = Watchers[&Actor];
        One.Consumed = Client->ChannelBunches.size();
        One.Watch(Actor);
    }
    std::vector<FWatchedActors::FSeen> Seen(const AActor* Actor, const std::string& Name)
    {
        return Watchers[Actor].Seen(Actor, Name);
    }

    // One world tick in lockstep with the client; new pickups are watched
    // before the client reads what the tick sent.
    void Step()
    {
        TickTalking(*Client, 1, 0.01f, [&] {
            for (const ULevel* Level : World->Levels)
                for (const AActor* Actor : Level->Actors)
                    if (const auto* Pickup = dynamic_cast<const AZorvPickup*>(Actor);
                        Pickup != nullptr && Known.insert(Pickup).second && bWatchNew)
                    {
                        WatchFromNow(*Pickup);
                        Fresh.push_back(Pickup);
                    }
            if (AfterTick) AfterTick();
        });
        for (auto& [Actor, One] : Watchers)
            if (!Finished.contains(Actor)) One.Collect(*Connection, *Client, World->TimeSeconds);
    }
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
    bool IsOpen(const AActor& Actor) const
    {
        return Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    std::map<const AActor*, FWatchedActors> Watchers;
    std::set<const AActor*> Finished;
    std::function<void()> AfterTick;
    std::set<const AZorvPickup*> Known;
    std::vector<const AZorvPickup*> Fresh;
    bool bWatchNew = false;
};

TEST_F(LootOverUdp, FloorLootAroundThePawnOpensOnTheClientWithItsItemAndPlace)
{
    Join();
    const std::span<const float> Points = ZorvFloorLoot::Points();
    ASSERT_EQ(Points.size(), 2895u * 3u);
    // Stand on the point with the most open neighbours in reach.
    const auto& State = World->GetSubsystem<ZorvFloorLoot::FFloorLootState>();
    size_t Best = 0;
    size_t BestCount = 0;
    for (size_t Candidate = 0; Candidate < 2895; Candidate += 7)
    {
        size_t Count = 0;
        for (size_t Index = 0; Index < 2895; ++Index)
        {
            const float DX = Points[Index * 3] - Points[Candidate * 3];
            const float DY = Points[Index * 3 + 1] - Points[Candidate * 3 + 1];
            const float DZ = Points[Index * 3 + 2] - Points[Candidate * 3 + 2];
            Count += (State.Spawned.empty() || !State.Spawned[Index]) && DX * DX + DY * DY <= 12000.0f * 12000.0f &&
                     DZ >= -2500.0f;
        }
        if (Count > BestCount)
        {
            BestCount = Count;
            Best = Candidate;
        }
    }
    ASSERT_GE(BestCount, 6u);
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    // Every pickup so far is known; what the next sweep spawns is watched.
    Step();
    bWatchNew = true;
    Pawn->SetActorLocation(FVector{Points[Best * 3], Points[Best * 3 + 1], Points[Best * 3 + 2] + 100.0f});
    const float Moved = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(300, [&] { return World->TimeSeconds >= Moved + 1.0f; }));
    ASSERT_FALSE(Fresh.empty()) << "no sweep spawned near the pawn";
    std::set<std::tuple<float, float, float>> Places;
    for (const AZorvPickup* Pickup : Fresh) Places.insert({Pickup->Location.X, Pickup->Location.Y, Pickup->Location.Z});
    EXPECT_LE(Places.size(), 6u) << "one budget of six points a sweep";

    ASSERT_TRUE(StepUntil(500, [&] {
        bool bAll = true;
        for (const AZorvPickup* Pickup : Fresh)
        {
            if (!Seen(Pickup, "PrimaryPickupItemEntry.Count").empty() &&
                !Seen(Pickup, "PickupLocationData.LootFinalPosition").empty())
                Finished.insert(Pickup);
            bAll = bAll && Finished.contains(Pickup);
        }
        return bAll;
    })) << "a floor-loot pickup never reached the client";
    for (const AZorvPickup* Pickup : Fresh)
    {
        EXPECT_EQ(Seen(Pickup, "PrimaryPickupItemEntry.Count").front().Value.Int,
                  Pickup->PrimaryPickupItemEntry->Count);
        const std::vector<FWatchedActors::FSeen> Item = Seen(Pickup, "PrimaryPickupItemEntry.ItemDefinition");
        ASSERT_FALSE(Item.empty());
        EXPECT_EQ(Item.front().Value.Guid,
                  World->NetDriver->GuidCache.GetNetGUID(Pickup->PrimaryPickupItemEntry->ItemDefinition).Value);
        const FVector Rest = Seen(Pickup, "PickupLocationData.LootFinalPosition").front().Value.Vector;
        EXPECT_NEAR(Rest.X, Pickup->Location.X, 0.05f);
        EXPECT_NEAR(Rest.Y, Pickup->Location.Y, 0.05f);
        EXPECT_NEAR(Rest.Z, Pickup->Location.Z, 0.05f);
    }
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(LootOverUdp, ALitCampfireHealsTheClientAndShowsLit)
{
    Join();
    APlayerController* Controller = Connection->PlayerController.Get();
    APawn* Pawn = Controller->Pawn.Get();
    UZorvHealthSet* Health = UZorvHealthSet::Of(Controller->PlayerState.Get());
    ASSERT_NE(Health, nullptr);
    UZorvHealthSet::Set(*Health, UZorvHealthSet::EAttribute::Health, 50.0f);
    // As the interaction handler makes a client-named campfire live.
    const std::string Path = "/Game/Vorel/Maps/Camp.Camp:PersistentLevel.EnvCampfire_4";
    auto* Campfire = World->MapActorRegistry.GetOrCreate<AZorvEnvCampfire>(Path);
    ASSERT_NE(Campfire, nullptr);
    Campfire->bPlayerPlaced = false;
    Campfire->SetActorLocation(Pawn->Location);
    Campfire->SetReplicates(true);
    WatchFromNow(*Campfire);
    World->NetDriver->AddNetworkActor(*Campfire);
    ASSERT_TRUE(ZorvEnvCampfires::Light(*World, *Campfire, Path, Pawn));
    const float Lit = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(400, [&] { return World->TimeSeconds >= Lit + 2.0f; }));
    EXPECT_EQ(Health->Health, 54.0f) << "two pulses of 2";
    ASSERT_TRUE(StepUntil(300, [&] { return !Seen(Campfire, "LitRepBool").empty(); }))
        << "the campfire never reached the client";
    EXPECT_EQ(Seen(Campfire, "LitRepBool").back().Value.Int, 1);
    EXPECT_EQ(Seen(Campfire, "InteractingPawn").back().Value.Guid,
              World->NetDriver->GuidCache.GetNetGUID(Pawn).Value);
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(LootOverUdp, AVendingStandInOpensOnlyForTheClientThatReportedItsLevel)
{
    Join();
    APlayerController* Controller = Connection->PlayerController.Get();
    ZorvVendingMachines::FVendingState& State = World->GetSubsystem<ZorvVendingMachines::FVendingState>();
    ASSERT_EQ(State.Machines.size(), 59u);
    ZorvVendingMachines::FMachine& Machine = *State.Machines[0];
    // The client reports the machine's level loaded.
    const auto ControllerChannel = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Controller));
    ASSERT_NE(ControllerChannel, Connection->ActorChannels.end());
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller));
    FClientField Level{uint32_t(Chain.GetFromName("ServerUpdateLevelVisibility")->FieldNetIndex), {}, {}};
    Level.Params.Bit(true).Bit(true).Bit(true).NameText(Machine.Prop.Package);
    FClientBits Bits;
    AppendBlock(Bits, {&Level}, uint32_t(Chain.GetMaxIndex()));
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    AfterTick = [&] {
        if (!Machine.StandIns.empty() && !Watchers.contains(Machine.StandIns[0].Get()))
            WatchFromNow(*Machine.StandIns[0].Get());
    };
    Client->SendActorBunch(uint32_t(ControllerChannel->second->ChIndex), Bytes.data(), Bits.Num(), true);
    ASSERT_TRUE(StepUntil(300, [&] { return !Machine.StandIns.empty(); })) << "no stand-in after the report";
    AZorvVendingMachine* StandIn = Machine.StandIns[0].Get();
    ASSERT_NE(StandIn, nullptr);
    // A stand-in of another machine at a path this client never reported.
    ZorvVendingMachines::FMachine& Other = *State.Machines[1];
    const std::string Elsewhere = Other.Prop.Build("/Game/Elsewhere/Instance_9");
    ZorvVendingMachines::EnsureStandIn(*World, *World->NetDriver, Other, Elsewhere, World->TimeSeconds);
    ASSERT_EQ(Other.StandIns.size(), 1u);
    AZorvVendingMachine* Foreign = Other.StandIns[0].Get();
    ASSERT_TRUE(StepUntil(400, [&] { return !Seen(StandIn, "OverrideVendingMachineRarity").empty(); }))
        << "the reported machine's stand-in never reached the client";
    EXPECT_EQ(Seen(StandIn, "OverrideVendingMachineRarity").back().Value.Int, Machine.Rarity);
    EXPECT_FALSE(IsOpen(*Foreign)) << "relevant only to the client that knows its path";
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Foreign));
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
