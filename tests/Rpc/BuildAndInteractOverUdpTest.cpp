// A scripted client joined over loopback UDP builds and interacts as a game
// client does: it places a wood wall by its class handle and is shown the
// piece; it opens a placed chest by its map path on its interaction
// component and is shown the loot, and a second try drops nothing; and it
// places map pins on its marker component, one per type.

#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/Level.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Cosmetics/OrvaneMarkerComponent.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/LootDrops.h"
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

class BuildAndInteractOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override
    {
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
        Client = std::make_unique<FScriptedClient>(World->NetDriver->GetLocalAddr());
        Connection = JoinOverUdp(*Client, "Foo?Name=Builder", "Builder");
        ASSERT_NE(Connection, nullptr);
        Controller = Connection->PlayerController.Get();
        ASSERT_NE(Controller, nullptr);
        Controller->bClientPawnLoaded = true;
        ASSERT_NE(Controller->Pawn.Get(), nullptr);
        ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Controller).has_value(); }));
    }

    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Client, 1);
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
    bool ClientOpened(uint32_t ChIndex) const
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Client->ChannelBunches)
            if (Bunch.ChIndex == ChIndex && !Bunch.bClose) return true;
        return false;
    }

    // One field on the controller, or (with a sub-object name) on its
    // sub-object, sent reliably on the controller's channel.
    void Send(std::string_view Rpc, const FClientBits& Params, std::string_view SubObject = {})
    {
        const FClassNetCache& Chain =
            SubObject.empty() ? NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Controller))
            : SubObject == "InteractionComp" ? NativeClassNetCache::InteractionComponentLevel()
                                             : NativeClassNetCache::MarkerComponentLevel();
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        if (!SubObject.empty()) Ref.ObjectPath(Controller->Name.ToString() + "." + std::string(SubObject));
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), SubObject.empty() ? nullptr : &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Client->SendActorBunch(*ChannelOf(*Controller), Bytes.data(), Bits.Num(), true);
    }

    std::vector<AZorvPickup*> LootPickups() const
    {
        std::vector<AZorvPickup*> Out;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->bTossedFromContainer)
                    Out.push_back(Pickup);
        return Out;
    }

    std::unique_ptr<FScriptedClient> Client;
    UNetConnection* Connection = nullptr;
    APlayerController* Controller = nullptr;
};

TEST_F(BuildAndInteractOverUdp, AWallPlacedByItsHandleOpensItsChannelToTheBuilder)
{
    const FVector At = Controller->Pawn->Location;
    // ServerCreateBuildingActor: handle, not mirrored, the pivot, level 0,
    // sync key 0, the yaw 0 (turn 2).
    FClientBits Request;
    Request.Bit(true).Int(WoodWallHandle, 511).U32(0).Vector(At.X + 300.0f, At.Y, At.Z).U8(0).Int(8388608, 16777216).U8(2);
    Send("ServerCreateBuildingActor", Request);
    ABuildingActor* Wall = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (ABuildingActor* Piece : World->GetSubsystem<BuildingStructuralSupportSystem>().Registered)
            if (Piece->bPlayerPlaced) Wall = Piece;
        return Wall != nullptr && ChannelOf(*Wall).has_value() && ClientOpened(*ChannelOf(*Wall));
    })) << Connection->RpcStats.ToString();
    EXPECT_EQ(Wall->BuildingType, EZorvBuildingType::Wall);
    EXPECT_EQ(Wall->Location, (FVector{At.X + 300.0f, At.Y, At.Z}));
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(BuildAndInteractOverUdp, AChestNamedByItsMapPathDropsItsLootOnceAndPinsKeepOnePerType)
{
    std::string Key;
    for (const auto& [Name, Kind] : ZorvLootDrops::PlacedContainers())
        if (Kind == 'C')
        {
            Key = Name;
            break;
        }
    ASSERT_FALSE(Key.empty());
    const std::string Level = Key.substr(0, Key.find('.'));
    const std::string Path =
        "/Game/Vorel/Maps/Towns/" + Level + "." + Level + ":PersistentLevel." + Key.substr(Key.find('.') + 1);

    // ServerAttemptInteract: the chest by its path, no component, type 0, no data.
    FClientBits Interact;
    Interact.Bit(true).ObjectPath(Path).Bit(true).ObjectId(0).Bit(true).U8(0).Bit(true).ObjectId(0);
    Send("ServerAttemptInteract", Interact, "InteractionComp");
    std::vector<AZorvPickup*> Loot;
    ASSERT_TRUE(StepUntil(300, [&] {
        Loot = LootPickups();
        if (Loot.empty()) return false;
        for (AZorvPickup* Pickup : Loot)
            if (!ChannelOf(*Pickup) || !ClientOpened(*ChannelOf(*Pickup))) return false;
        return true;
    })) << Connection->RpcStats.ToString();
    auto* Chest = dynamic_cast<ABuildingContainer*>(World->MapActorRegistry.Find(Path));
    ASSERT_NE(Chest, nullptr);
    EXPECT_TRUE(Chest->bAlreadySearched);
    EXPECT_FALSE(Chest->bPlayerPlaced);
    const size_t Dropped = Loot.size();

    Send("ServerAttemptInteract", Interact, "InteractionComp");
    const int64_t DispatchedBefore = Connection->RpcStats.Dispatched;
    ASSERT_TRUE(StepUntil(300, [&] { return Connection->RpcStats.Dispatched > DispatchedBefore; }));
    for (int Tick = 0; Tick < 5; ++Tick) TickTalking(*Client, 1);
    EXPECT_EQ(LootPickups().size(), Dropped) << "the second interaction drops nothing";

    // ServerAddMapMarker twice with type Enemy (2), then once with Item (3).
    const auto PinBits = [](int32_t Id, uint32_t Type) {
        FClientBits Bits;
        Bits.Bit(true).I32(Id).Bits(Type, 3).Vector(1, 2, 3).Vector(0, 0, 0).Vector(0, 0, 1).ObjectId(0);
        return Bits;
    };
    Send("ServerAddMapMarker", PinBits(11, 2), "MarkerComponent");
    Send("ServerAddMapMarker", PinBits(12, 2), "MarkerComponent");
    Send("ServerAddMapMarker", PinBits(13, 3), "MarkerComponent");
    auto& Markers = Controller->MarkerComponent->Markers;
    ASSERT_TRUE(StepUntil(300, [&] { return Markers.contains(13); })) << Connection->RpcStats.ToString();
    EXPECT_EQ(Markers.size(), 2u);
    EXPECT_TRUE(Markers.contains(12));
    EXPECT_FALSE(Markers.contains(11));
    EXPECT_EQ(Markers.at(12).WorldPosition, (FVector{1, 2, 3}));
    EXPECT_EQ(Client->Unreadable, 0);
}

} // namespace
