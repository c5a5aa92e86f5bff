// A scripted client joined over loopback UDP builds and interacts as a game
// client does: it places a wood wall by its class handle and is shown the
// piece; it opens a placed chest by its map path on its interaction
// component and is shown the loot, and a second try drops nothing; and it
// places map pins on its marker component, one per type. With the edit tool
// the login gave it, it edits its own wall into another piece, which the
// client is shown, and is refused on an enemy's.

#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/PlayerBuilding.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Loot/LootDrops.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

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

    bool ClientClosed(uint32_t ChIndex) const
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Client->ChannelBunches)
            if (Bunch.ChIndex == ChIndex && Bunch.bClose) return true;
        return false;
    }
    // Whether what the client received on the channel holds Text as bytes,
    // at any bit offset (names travel inside bit-packed bunches).
    bool ClientReceivedText(uint32_t ChIndex, std::string_view Text) const
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Client->ChannelBunches)
        {
            if (Bunch.ChIndex != ChIndex) continue;
            for (int Shift = 0; Shift < 8; ++Shift)
            {
                std::string Bytes;
                for (size_t At = 0; At < Bunch.Bytes.size(); ++At)
                {
                    const uint32_t Next = At + 1 < Bunch.Bytes.size() ? Bunch.Bytes[At + 1] : 0;
                    Bytes.push_back(char(((uint32_t(Bunch.Bytes[At]) >> Shift) | (Next << (8 - Shift))) & 0xFF));
                }
                if (Bytes.find(Text) != std::string::npos) return true;
            }
        }
        return false;
    }
    std::vector<ABuildingActor*> PlayerPieces() const
    {
        std::vector<ABuildingActor*> Out;
        for (ABuildingActor* Piece : World->GetSubsystem<BuildingStructuralSupportSystem>().Registered)
            if (Piece->bPlayerPlaced && !Piece->bActorIsBeingDestroyed) Out.push_back(Piece);
        return Out;
    }
    // A wood wall 300 ahead on X, placed by its class handle as a client
    // places one, once the client has been shown it; null if it never is.
    ABuildingActor* PlaceWoodWallAhead()
    {
        const FVector At = Controller->Pawn->Location;
        // ServerCreateBuildingActor: handle, not mirrored, the pivot, level 0,
        // sync key 0, the yaw 0 (turn 2).
        FClientBits Request;
        Request.Bit(true).Int(WoodWallHandle, 511).U32(0).Vector(At.X + 300.0f, At.Y, At.Z).U8(0).Int(8388608, 16777216).U8(2);
        Send("ServerCreateBuildingActor", Request);
        ABuildingActor* Wall = nullptr;
        const bool bShown = StepUntil(300, [&] {
            const std::vector<ABuildingActor*> Pieces = PlayerPieces();
            Wall = Pieces.empty() ? nullptr : Pieces.back();
            return Wall != nullptr && ChannelOf(*Wall).has_value() && ClientOpened(*ChannelOf(*Wall));
        });
        return bShown ? Wall : nullptr;
    }
    // An actor parameter as a client writes it: present, by its network id.
    FClientBits PieceRef(const AActor& Piece) const
    {
        FClientBits Bits;
        Bits.Bit(true).ObjectId(World->NetDriver->GuidCache.GetNetGUID(&Piece).Value);
        return Bits;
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
    ABuildingActor* Wall = PlaceWoodWallAhead();
    ASSERT_NE(Wall, nullptr) << Connection->RpcStats.ToString();
    EXPECT_EQ(Wall->BuildingType, EZorvBuildingType::Wall);
    EXPECT_EQ(Wall->Location, (FVector{At.X + 300.0f, At.Y, At.Z}));
    EXPECT_EQ(Client->Unreadable, 0);
}

TEST_F(BuildAndInteractOverUdp, TheLoginsEditToolEditsItsOwnWallIntoAnotherPieceAndNotAnEnemysWall)
{
    constexpr std::string_view StoneWall = "/Game/Building/ActorBlueprints/Player/Stone/L1/PBWA_S1_Solid.PBWA_S1_Solid_C";
    constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
    APlayerState* State = Controller->PlayerState.Get();
    ASSERT_NE(State, nullptr);
    const FVector At = Controller->Pawn->Location;
    ABuildingActor* Wall = PlaceWoodWallAhead();
    ASSERT_NE(Wall, nullptr) << Connection->RpcStats.ToString();
    EXPECT_EQ(Wall->Team, std::optional<uint8_t>(State->TeamIndex));

    // Begin and end: the lock comes and goes, with the login's edit tool in hand.
    Send("ServerBeginEditingBuildingActor", PieceRef(*Wall));
    ASSERT_TRUE(StepUntil(300, [&] { return Wall->EditingPlayer.Get() == State; })) << Connection->RpcStats.ToString();
    const AZorvWeapon* Tool = Controller->Pawn->CurrentWeapon.Get();
    ASSERT_NE(Tool, nullptr);
    EXPECT_EQ(Tool->WeaponData, UAssetRegistry::GetOrCreate(ZorvPlayerBuilding::EditToolItem));
    EXPECT_EQ(Tool->EditTarget.Get(), Wall);
    EXPECT_EQ(Controller->Pawn->BuildingState(), 1);
    Send("ServerEndEditingBuildingActor", PieceRef(*Wall));
    ASSERT_TRUE(StepUntil(300, [&] { return Wall->EditingPlayer.Get() == nullptr; })) << Connection->RpcStats.ToString();

    // Begin again and edit: the stone wall that replaces it, turned a
    // quarter, opens on the client with its class, and the old one closes.
    Send("ServerBeginEditingBuildingActor", PieceRef(*Wall));
    ASSERT_TRUE(StepUntil(300, [&] { return Wall->EditingPlayer.Get() == State; })) << Connection->RpcStats.ToString();
    const uint32_t OldChannel = *ChannelOf(*Wall);
    const TWeakObjectPtr<ABuildingActor> Old(Wall);
    FClientBits Edit = PieceRef(*Wall);
    Edit.Bit(true).ObjectPath(StoneWall).Bit(true).U8(1).Bit(false);
    Send("ServerEditBuildingActor", Edit);
    ABuildingActor* Stone = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        Stone = nullptr;
        for (ABuildingActor* Piece : PlayerPieces())
            if (Piece->Material == EBuildingMaterial::Stone) Stone = Piece;
        return Stone != nullptr && ChannelOf(*Stone).has_value() && ClientOpened(*ChannelOf(*Stone)) &&
               ClientClosed(OldChannel);
    })) << Connection->RpcStats.ToString();
    EXPECT_FALSE(Old.IsValid());
    EXPECT_EQ(Stone->Rotation.Yaw, 90.0f);
    EXPECT_EQ(Stone->Team, std::optional<uint8_t>(State->TeamIndex));
    EXPECT_TRUE(ClientReceivedText(*ChannelOf(*Stone), "PBWA_S1_Solid")) << "the client learns the edited class";

    // An enemy's wall beside it: the edit does not begin.
    ABuildingActor* Enemy = ZorvPlayerBuilding::PlacePlayerBuilding(
        *World, *ZorvPlayerBuilding::KnownBuildingClassFor(WoodWall), FVector{At.X, At.Y + 300.0f, At.Z}, false, 0.0f);
    ASSERT_NE(Enemy, nullptr);
    Enemy->Team = uint8_t(State->TeamIndex + 1);
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Enemy).has_value() && ClientOpened(*ChannelOf(*Enemy)); }));
    const int64_t DispatchedBefore = Connection->RpcStats.Dispatched;
    Send("ServerBeginEditingBuildingActor", PieceRef(*Enemy));
    ASSERT_TRUE(StepUntil(300, [&] { return Connection->RpcStats.Dispatched > DispatchedBefore; }));
    EXPECT_EQ(Enemy->EditingPlayer.Get(), nullptr);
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
