// A scripted client joined over loopback UDP watches a dropped item: the
// streamed toss waits for the client's channel, steps once per tick and
// hands the pickup back at rest; then the player collects it, the pickup
// flies, and the client sees it go and the new row arrive in its inventory;
// and a drop the client asks for becomes a pickup the client is shown.

#include "../../Channels/Actor/WatchedActors.h"
#include "InventoryDeltaReader.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Core/ClassArray.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

constexpr std::string_view DroppedItem = "/Game/Orvane/Items/Consumables/Grenade/Orvane_Grenade.Orvane_Grenade";

class PickupOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Listen({{"NET_CONNECTION_TIMEOUT", "60"}}); }

    // One world tick in lockstep with the client's datagrams, so that a
    // loaded machine cannot starve the server of acknowledgements.
    void Step()
    {
        TickTalking(*Client, 1);
        Watched.Collect(*Connection, *Client, World->TimeSeconds);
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

    std::optional<uint32_t> ChannelOf(const AActor& Actor) const
    {
        const auto Found = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AActor*>(&Actor)));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) return std::nullopt;
        return uint32_t(Found->second->ChIndex);
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    FWatchedActors Watched;
};

// Positions travel quantised to hundredths, and a float this far from the
// origin holds steps of 1/128.
void ExpectSamePlace(const FVector& Got, const FVector& Want, const char* What)
{
    EXPECT_NEAR(Got.X, Want.X, 0.05f) << What;
    EXPECT_NEAR(Got.Y, Want.Y, 0.05f) << What;
    EXPECT_NEAR(Got.Z, Want.Z, 0.05f) << What;
}

TEST_F(PickupOverUdp, ADropArcsToRestWhileWatchedAndACollectedPickupFliesIntoTheInventory)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Picker", "Picker");
    ASSERT_NE(Connection, nullptr);
    Connection->PlayerController->bClientPawnLoaded = true;
    APawn* Pawn = Connection->PlayerController->Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    AZorvInventory* Inventory = Connection->PlayerController->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    Watched.Consumed = Client->ChannelBunches.size();

    // A drop as the drop handler makes it: 60 ahead and 100 up of the pawn,
    // 370 units/s forward, a floor 96 below the pawn.
    auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
    Pickup->PrimaryPickupItemEntry = ZorvWeaponActorClasses::WorldLootEntry(World->Random, DroppedItem, 3);
    Pickup->SetActorLocation(Pawn->Location);
    Pickup->SetReplicates(true);
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    const FVector Start{Pawn->Location.X + 60.0f, Pawn->Location.Y, Pawn->Location.Z + 100.0f};
    ASSERT_TRUE(Toss.BeginStreamed(*Pickup, Start, FVector{370.0f, 0.0f, 0.0f}, Pawn->Location.Z - 96.0f));
    const FVector Announced = Pickup->FinalTossRestLocation;
    Watched.Watch(*Pickup);

    // Until the client has the pickup open, the toss waits.
    ASSERT_EQ(Toss.Watched.size(), 1u);
    EXPECT_EQ(Toss.Watched.front().Substeps, 0);
    ASSERT_TRUE(StepUntil(500, [&] { return Toss.Watched.front().WatchedSince != 0.0f; }));
    EXPECT_EQ(Toss.Watched.front().Substeps, 0) << "the tick that sees the channel takes no substep";

    // One substep per world tick, until it rests.
    int Substeps = 0;
    while (!Toss.Watched.empty() && Substeps < 400)
    {
        Step();
        ++Substeps;
        if (!Toss.Watched.empty())
        {
            EXPECT_EQ(Toss.Watched.front().Substeps, Substeps);
        }
    }
    ASSERT_TRUE(Toss.Watched.empty()) << "the watched toss never ended";
    EXPECT_EQ(Pickup->TossState, 2);
    EXPECT_TRUE(Pickup->bServerStoppedSimulation);
    const FVector Final = Pickup->Location;
    EXPECT_NEAR(Final.Z, Announced.Z, 2.0f);

    // What the client heard: the launch first, then the resting state with
    // the final place under both names.
    ASSERT_TRUE(StepUntil(300, [&] {
        const auto& Stopped = Watched.Seen(Pickup, "bServerStoppedSimulation");
        return !Stopped.empty() && Stopped.back().Value.Int == 1;
    })) << "the resting state never reached the client";
    const auto& States = Watched.Seen(Pickup, "PickupLocationData.TossState");
    ASSERT_GE(States.size(), 2u);
    EXPECT_EQ(States.front().Value.Int, 1);
    EXPECT_EQ(States.back().Value.Int, 2);
    EXPECT_EQ(Watched.Seen(Pickup, "bServerStoppedSimulation").front().Value.Int, 0);
    ExpectSamePlace(Watched.Seen(Pickup, "PickupLocationData.FinalTossRestLocation").front().Value.Vector, Announced,
                    "announced rest");
    ExpectSamePlace(Watched.Seen(Pickup, "PickupLocationData.FinalTossRestLocation").back().Value.Vector, Final,
                    "final rest");
    ExpectSamePlace(Watched.Seen(Pickup, "PickupLocationData.LootFinalPosition").back().Value.Vector, Final,
                    "final position");
    ExpectSamePlace(Watched.Seen(Pickup, "PickupLocationData.LootInitialPosition").front().Value.Vector, Start,
                    "start");
    EXPECT_EQ(Watched.Seen(Pickup, "PrimaryPickupItemEntry.Count").front().Value.Int, 3);
    EXPECT_EQ(Client->Unreadable, 0);

    // Collecting it: the flight, then the grant and the pickup's end.
    const std::optional<uint32_t> InventoryChannel = ChannelOf(*Inventory);
    ASSERT_TRUE(InventoryChannel);
    const size_t InventoryBunchesBefore = JoinedBunchesOn(*InventoryChannel, Client->ChannelBunches).size();
    const FZorvItemEntry Carried = *Pickup->PrimaryPickupItemEntry;
    const TWeakObjectPtr<AZorvPickup> Flying(Pickup);
    ZorvPickupFlightSystem::Begin(
        *Pickup, *Pawn, FVector{0.0f, 0.0f, 1.0f}, true,
        [&] { ZorvItemStacks::Give(*Inventory, Carried, Carried.Count, false); }, World->TimeSeconds);
    std::vector<uint32_t> PickupChannels;
    ASSERT_TRUE(StepUntil(300, [&] {
        if (Flying.IsValid())
            if (const std::optional<uint32_t> Open = ChannelOf(*Flying.Get()))
                if (PickupChannels.empty() || PickupChannels.back() != *Open) PickupChannels.push_back(*Open);
        return !Flying.IsValid();
    })) << "the flight never arrived";
    ASSERT_FALSE(PickupChannels.empty()) << "the woken pickup never reopened";
    ASSERT_TRUE(StepUntil(300, [&] {
        for (const FScriptedClient::FChannelBunch& Bunch : Client->ChannelBunches)
            if (Bunch.bClose && Bunch.ChIndex == PickupChannels.back()) return true;
        return false;
    })) << "the client never saw the pickup go";

    ASSERT_FALSE(Inventory->Inventory.Items.empty());
    const FZorvItemEntry& Granted = Inventory->Inventory.Items.back();
    EXPECT_EQ(Granted.ItemDefinition, Carried.ItemDefinition);
    EXPECT_EQ(Granted.Count, 3);
    EXPECT_NE(Granted.ItemGuid, Carried.ItemGuid);
    ASSERT_TRUE(StepUntil(300, [&] {
        return JoinedBunchesOn(*InventoryChannel, Client->ChannelBunches).size() > InventoryBunchesBefore;
    })) << "the new row never reached the client";
    const std::vector<FJoinedChannelBunch> Updates = JoinedBunchesOn(*InventoryChannel, Client->ChannelBunches);
    const std::vector<RepTest::FDecodedItem> Rows = InventoryRowsOf(Updates.back(), *Inventory);
    ASSERT_EQ(Rows.size(), 1u);
    EXPECT_EQ(Rows[0].ReplicationId, Granted.ReplicationId);
    for (const RepTest::FDecodedCommand& Command : Rows[0].Commands)
        if (Command.Name == "Count")
        {
            EXPECT_EQ(Command.Value.Int, 3);
        }
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(PickupOverUdp, AnInventoryDropSentByTheClientPutsAPickupInTheWorldThatTheClientSees)
{
    Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
    Connection = JoinOverUdp(*Client, "Foo?Name=Dropper", "Dropper");
    ASSERT_NE(Connection, nullptr);
    APlayerController* Controller = Connection->PlayerController.Get();
    Controller->bClientPawnLoaded = true;
    ASSERT_NE(Controller->Pawn.Get(), nullptr);
    AZorvInventory* Inventory = Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    FZorvItemEntry Row(World->Random);
    Row.ItemDefinition = UAssetRegistry::GetOrCreate(DroppedItem);
    Row.Count = 5;
    const FGuid Guid = Inventory->Inventory.Add(Row).ItemGuid;
    const std::optional<uint32_t> ControllerChannel = ChannelOf(*Controller);
    ASSERT_TRUE(ControllerChannel);

    // ServerAttemptInventoryDrop: the row's id and a count of 2.
    const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller));
    FClientField Drop{uint32_t(Chain.GetFromName("ServerAttemptInventoryDrop")->FieldNetIndex), {}, {}};
    Drop.Params.Bit(true).U32(Guid.A).U32(Guid.B).U32(Guid.C).U32(Guid.D).Bit(true).I32(2);
    FClientBits Bits;
    AppendBlock(Bits, {&Drop}, uint32_t(Chain.GetMaxIndex()));
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    Client->SendActorBunch(*ControllerChannel, Bytes.data(), Bits.Num(), true);

    AZorvPickup* Dropped = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr &&
                    Pickup->PrimaryPickupItemEntry && Pickup->PrimaryPickupItemEntry->ItemDefinition == Row.ItemDefinition)
                    Dropped = Pickup;
        return Dropped != nullptr && ChannelOf(*Dropped).has_value();
    })) << "no pickup reached the client";
    EXPECT_EQ(Dropped->PrimaryPickupItemEntry->Count, 2);
    int32_t Left = 0;
    for (const FZorvItemEntry& Kept : Inventory->Inventory.Items)
        if (Kept.ItemGuid == Guid) Left += Kept.Count;
    EXPECT_EQ(Left, 3);
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
