// A scripted client joined over loopback UDP to a listening world in the
// SafeZones phase: a supply crate falls under its balloon (its fall height,
// landing spot and speed decoded, then the gravity event, sent again once the
// balloon is shot down), lands, shows in the special-actor list, and leaves
// it when the client opens it: the list as the client rebuilds it from the
// deltas the info actor's channel brings.

#include "../../Channels/Actor/CustomDeltaFields.h"
#include "../../Channels/Actor/WatchedActors.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Level.h"
#include "Data/GameplayTags.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// The members a crate's map entry writes: with its icon, the icon's size,
// texture, kind and scale come between the tag and the floats.
RepTest::FItemMembers MapEntryMembers()
{
    FRepPropertyDef IconKind("IconKind", ERepPropertyKind::ByteEnum);
    IconKind.EnumMaxValue = 4;
    return {{1, FRepPropertyDef("Identifier", ERepPropertyKind::Name)},
            {2, FRepPropertyDef("Tag", ERepPropertyKind::GameplayTag)},
            {4, FRepPropertyDef("IconSize", ERepPropertyKind::Int64)},
            {14, FRepPropertyDef("IconTexture", ERepPropertyKind::ObjectRef)},
            {19, IconKind},
            {25, FRepPropertyDef("IconScale", ERepPropertyKind::Int64)},
            {54, FRepPropertyDef("SecondValue", ERepPropertyKind::Float)},
            {55, FRepPropertyDef("Location", ERepPropertyKind::VectorQuantize100)},
            {56, FRepPropertyDef("ThirdValue", ERepPropertyKind::Float)}};
}

class SupplyDropsOverUdp : public FUdpJoinTest
{
protected:
    // Waves a second apart from the SafeZones phase on, crates that come
    // down 600 units at 500 a second; nothing else competes for the client's
    // bandwidth.
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"LLAMAS_ENABLED", "0"}, {"FLOOR_LOOT_ENABLED", "0"},
                {"WARMUP_SECONDS", "86400"}, {"SUPPLY_DROP_INTERVAL", "1"}, {"SUPPLY_DROP_DEVIATION", "0"},
                {"SUPPLY_DROP_HEIGHT", "600"}, {"SUPPLY_DROP_SPEED", "500"}});
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Crater", "Crater");
        ASSERT_NE(Connection, nullptr);
        Controller = Connection->PlayerController.Get();
        Controller->bClientPawnLoaded = true;
        ASSERT_NE(Controller->Pawn.Get(), nullptr);
    }

    void Step()
    {
        TickTalking(*Client, 1, 0.01f, [&] {
            for (const auto& Weak : World->GetSubsystem<ZorvSupplyDrops::FSupplyDropState>().LiveCrates)
                if (AZorvOrvaneSupplyDrop* Crate = Weak.Get(); Crate != nullptr && Crate_ == nullptr)
                {
                    Crate_ = Crate;
                    Watch.Watch(*Crate);
                }
        });
        Watch.Collect(*Connection, *Client, World->TimeSeconds);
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
    std::vector<std::string> MapIds() const
    {
        std::vector<std::string> Ids;
        for (const FSpecialActorRepData& Item :
             World->GameMode->GameState->SpecialActorData->SpecialActorRepList.Items)
            Ids.push_back(Item.Identifier);
        return Ids;
    }
    // Bunches of the special-actor info's channel the client got from the
    // From-th bunch on: its list travels in them.
    size_t InfoBunchesSince(size_t From) const
    {
        const auto Found = Connection->ActorChannels.find(
            TWeakObjectPtr<UObject>(World->GameMode->GameState->SpecialActorData.Get()));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) return 0;
        size_t Count = 0;
        for (size_t Index = From; Index < Client->ChannelBunches.size(); ++Index)
            Count += Client->ChannelBunches[Index].ChIndex == uint32_t(Found->second->ChIndex);
        return Count;
    }
    // The special-actor list as the client holds it, rebuilt from every delta
    // of the info actor's channel: identifier and tag by replication id.
    std::map<int32_t, std::pair<std::string, int32_t>> ClientMapEntries() const
    {
        const AZorvSpecialActorReplicationInfo* Info = World->GameMode->GameState->SpecialActorData.Get();
        const auto Found =
            Connection->ActorChannels.find(TWeakObjectPtr<UObject>(const_cast<AZorvSpecialActorReplicationInfo*>(Info)));
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) return {};
        const RepTest::FFastArrayDeltaReader Reader(MapEntryMembers(), nullptr);
        const FClassNetCache& Cache = CustomDeltaChainOf(*Info);
        std::map<int32_t, std::pair<std::string, int32_t>> Entries;
        bool bOpening = true;
        for (const FJoinedChannelBunch& Bunch :
             JoinedBunchesOn(uint32_t(Found->second->ChIndex), Client->ChannelBunches))
        {
            std::vector<FCustomDeltaFieldBits> Fields;
            if (std::exchange(bOpening, false))
            {
                const FOpeningRead Opening =
                    ReadOpeningBunch(Bunch.Bytes, Bunch.NumBits, false, NativeRepLayouts::Get(Info));
                EXPECT_FALSE(Opening.bReadError);
                Fields = CustomDeltaFieldsOfBits(Opening.FieldBytes, Opening.FieldBits, Cache);
            }
            else
                Fields = CustomDeltaFieldsOfUpdate(Bunch.Bytes, Bunch.NumBits, Cache);
            for (const FCustomDeltaFieldBits& Field : Fields)
            {
                if (Field.Name != "SpecialActorRepList") continue;
                const RepTest::FDecodedFastArrayDelta Delta = Field.Decode(Reader);
                for (const int32_t Id : Delta.DeletedIds) Entries.erase(Id);
                for (const RepTest::FDecodedItem& Item : Delta.Changed)
                {
                    const RepTest::FDecodedCommand* Identifier = CustomDeltaCommand(Item, "Identifier");
                    const RepTest::FDecodedCommand* Tag = CustomDeltaCommand(Item, "Tag");
                    if (Identifier != nullptr && Tag != nullptr)
                        Entries[Item.ReplicationId] = {Identifier->Value.Name.ToString(), Tag->Value.Int};
                }
            }
        }
        return Entries;
    }
    bool ClientMapShows(const std::string& Identifier) const
    {
        for (const auto& [Id, Entry] : ClientMapEntries())
            if (Entry.first == Identifier) return true;
        return false;
    }

    // The gravity events the client got on the crate's channel.
    size_t Gravity()
    {
        const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Crate_));
        const uint32_t Field = uint32_t(Cache.GetFromName("Multicast_ApplyGravityForFall")->FieldNetIndex);
        const std::vector<FRpcFrame>& Frames = Watch.Rpcs(Crate_);
        return size_t(std::count_if(Frames.begin(), Frames.end(),
                                    [&](const FRpcFrame& Frame) { return Frame.FieldIndex == Field; }));
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
    FWatchedActors Watch;
    AZorvOrvaneSupplyDrop* Crate_ = nullptr;
};

TEST_F(SupplyDropsOverUdp, ACrateFallsUnderItsBalloonLandsShowsOnTheMapAndLeavesItWhenOpened)
{
    AGameState* GameState = World->GameMode->GameState;
    ASSERT_NE(GameState, nullptr);
    Step();
    EXPECT_TRUE(World->GetSubsystem<ZorvSupplyDrops::FSupplyDropState>().LiveCrates.empty()) << "not before the phase";
    ASSERT_TRUE(StepUntil(300, [&] { return InfoBunchesSince(0) > 0; })) << "the special-actor info never opened";
    for (int Tick = 0; Tick < 20; ++Tick) Step();
    const size_t BeforeDrop = Client->ChannelBunches.size();
    GameState->GamePhase = uint8_t(EOrvaneGamePhase::SafeZones);
    GameState->SafeZonePhase = 0;
    GameState->SafeZoneIndicator = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] { return Crate_ != nullptr; })) << "no crate a second into the phase";
    AZorvOrvaneSupplyDrop* Crate = Crate_;
    ASSERT_NE(Crate->Balloon.Get(), nullptr);
    EXPECT_EQ(Crate->Balloon->AttachmentReplication.AttachParent.Get(), Crate);
    const float Dropped = World->TimeSeconds;

    // The opening bunch carries the fall; the gravity event follows half a
    // second after the drop.
    ASSERT_TRUE(StepUntil(300, [&] { return !Watch.Seen(Crate, "FallHeight").empty(); }))
        << "the crate never reached the client";
    EXPECT_EQ(Watch.Seen(Crate, "FallHeight").front().Value.Float, 600.0f);
    EXPECT_EQ(Watch.Seen(Crate, "FallSpeed").front().Value.Float, 500.0f);
    ASSERT_FALSE(Watch.Seen(Crate, "LandingLocation").empty());
    EXPECT_EQ(Watch.Seen(Crate, "LandingLocation").front().Value.Vector, FVector{}) << "set when it lands";
    ASSERT_TRUE(StepUntil(300, [&] { return Gravity() > 0; })) << "no Multicast_ApplyGravityForFall";
    EXPECT_GE(World->TimeSeconds, Dropped + 0.5f - 0.011f);
    EXPECT_FALSE(Crate->Landed);
    // Shot down: the balloon pops, the client is told, and the event goes out again.
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    Balloon->Health = 0;
    ASSERT_TRUE(Balloon->MarkDestroyed());
    const float Popped = World->TimeSeconds;
    ASSERT_TRUE(StepUntil(300, [&] { return Gravity() > 1; })) << "no second gravity event after the pop";
    EXPECT_GE(World->TimeSeconds, Popped + 0.15f - 0.011f);
    EXPECT_EQ(Gravity(), 2u);
    ASSERT_TRUE(StepUntil(300, [&] { return !Watch.Seen(Crate, "BalloonPopped").empty() &&
                                            Watch.Seen(Crate, "BalloonPopped").back().Value.Int == 1; }));

    ASSERT_TRUE(StepUntil(400, [&] {
        return Crate->Landed && !Watch.Seen(Crate, "LandingLocation").empty() &&
               Watch.Seen(Crate, "LandingLocation").back().Value.Vector == Crate->LandingTarget;
    })) << "the landing never reached the client";
    EXPECT_EQ(Crate->Location, Crate->LandingTarget);
    const std::vector<std::string> Ids = MapIds();
    EXPECT_NE(std::find(Ids.begin(), Ids.end(), "SupplyDrop_0"), Ids.end());
    EXPECT_GT(InfoBunchesSince(BeforeDrop), 0u) << "the crate's map entry went out";
    ASSERT_TRUE(StepUntil(100, [&] { return ClientMapShows("SupplyDrop_0"); })) << "the client's map never showed it";
    for (const auto& [Id, Entry] : ClientMapEntries())
    {
        if (Entry.first == "SupplyDrop_0")
        {
            EXPECT_EQ(Entry.second, ZorvGameplayTags::IndexOrWarn("SpecialActor.SupplyDrop.Default"));
        }
    }

    // The client opens it with its interaction component, standing by it.
    Controller->Pawn->SetActorLocation(FVector{Crate->Location.X + 150.0f, Crate->Location.Y, Crate->Location.Z});
    const uint32_t CrateGuid = World->NetDriver->GuidCache.GetNetGUID(Crate).Value;
    ASSERT_NE(CrateGuid, 0u);
    FClientBits Interact;
    Interact.Bit(true).ObjectId(CrateGuid).Bit(true).ObjectId(0).Bit(true).U8(0).Bit(true).ObjectId(0);
    const FClassNetCache& Chain = NativeClassNetCache::InteractionComponentLevel();
    FClientField Field{uint32_t(Chain.GetFromName("ServerAttemptInteract")->FieldNetIndex), Interact, {}};
    FClientBits Ref;
    Ref.ObjectPath(Controller->Name.ToString() + ".InteractionComp");
    FClientBits Bits;
    AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), &Ref);
    const std::vector<uint8_t> Bytes = Bits.Bytes();
    const auto ControllerChannel = Connection->ActorChannels.find(TWeakObjectPtr<UObject>(Controller));
    ASSERT_NE(ControllerChannel, Connection->ActorChannels.end());
    const size_t BeforeOpen = Client->ChannelBunches.size();
    Client->SendActorBunch(uint32_t(ControllerChannel->second->ChIndex), Bytes.data(), Bits.Num(), true);
    ASSERT_TRUE(StepUntil(300, [&] { return !Watch.Seen(Crate, "Opened").empty() &&
                                            Watch.Seen(Crate, "Opened").back().Value.Int == 1; }))
        << Connection->RpcStats.ToString();
    const std::vector<std::string> After = MapIds();
    EXPECT_EQ(std::find(After.begin(), After.end(), "SupplyDrop_0"), After.end());
    EXPECT_EQ(Crate->Balloon.Get(), nullptr) << "the opening takes the shot-down balloon away";
    ASSERT_TRUE(StepUntil(100, [&] { return InfoBunchesSince(BeforeOpen) > 0; })) << "the removal never went out";
    ASSERT_TRUE(StepUntil(100, [&] { return !ClientMapShows("SupplyDrop_0"); })) << "it stayed on the client's map";
    size_t Loot = 0;
    for (const ULevel* Level : World->Levels)
        for (AActor* Actor : Level->Actors)
            if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->bTossedFromContainer)
                ++Loot;
    EXPECT_GT(Loot, 0u);
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
