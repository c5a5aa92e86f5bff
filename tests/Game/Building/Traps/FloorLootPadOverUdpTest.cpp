// A scripted client joined over loopback UDP to a default match finds a pad
// trap of the floor loot lying beside it (the item taken from the shipped
// floor-loot rows, as a roll can give it), picks it up, equips it, and places
// it with ServerSpawnDeco on a floor it knows; the placement takes the item
// from its inventory. Stepping onto the pad, the pawn does not launch itself,
// so the server does at the end of the pad's grace time, and the client's next
// move is answered with the launch.

#include "../../../Channels/Actor/WatchedActors.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Loot/FloorLoot.h"
#include "Game/Loot/LootTables.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorel::FloorLootPadOverUdpTests
{
namespace
{

using namespace vorel::test;

// A pad trap a floor-loot roll can give: an item row of a list that a floor
// loot package's slot calls, reached by a tier row that weighs something and
// weighing something itself (or in a list that weighs nothing throughout),
// whose trap definition places a launch or jump pad with the trap tool.
struct FLootPad
{
    std::string ItemPath;
    const FTrapDef* Def = nullptr;
    const FTrapBehaviour* Behaviour = nullptr;
};

std::optional<FLootPad> FloorLootPad()
{
    const ZorvLootTables::FTables& Tables = ZorvLootTables::Tables();
    const std::vector<ZorvLootTables::FLootTierRow>* Group = Tables.FindTierGroup("Loot_OrvaneFloorLoot");
    if (Group == nullptr) return std::nullopt;
    std::optional<FLootPad> Found;
    for (const ZorvLootTables::FLootTierRow& Tier : *Group)
    {
        const ZorvLootTables::FPackage* Package = Tables.FindPackage(Tier.LootPackage);
        if (Tier.Weight <= 0.0f || Package == nullptr) continue;
        for (const ZorvLootTables::FLootPackageRow& Slot : Package->Rows)
        {
            const ZorvLootTables::FPackage* List = Tables.FindPackage(Slot.Call);
            if (List == nullptr) continue;
            bool bWeighs = false;
            for (const ZorvLootTables::FLootPackageRow& Row : List->Rows) bWeighs = bWeighs || Row.Weight > 0.0f;
            for (const ZorvLootTables::FLootPackageRow& Row : List->Rows)
            {
                if (Row.ItemPath.empty() || (bWeighs && Row.Weight <= 0.0f)) continue;
                const FTrapDef* Def = ZorvTraps::ForPath(Row.ItemPath);
                if (Def == nullptr || !Def->ToolClass || Def->IsContext) continue;
                const FTrapBehaviour* Behaviour = ZorvTraps::BehaviourFor(Def->ActorClass);
                if (Behaviour == nullptr) continue;
                if (Behaviour->Kind != ETrapKind::LaunchPad && Behaviour->Kind != ETrapKind::JumpPad) continue;
                // A launch pad first: it shows the most of a server launch.
                if (!Found || Behaviour->Kind == ETrapKind::LaunchPad) Found = FLootPad{Row.ItemPath, Def, Behaviour};
            }
        }
    }
    return Found;
}

class FloorLootPadOverUdp : public FUdpJoinTest
{
protected:
    // The default match: the pad's grace time and the server launch after it
    // are what an unset TRAP_SERVER_LAUNCH gives.
    void SetUp() override
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"}, {"LLAMAS_ENABLED", "0"}, {"FORAGED_ITEMS", "0"}});
    }

    void Step()
    {
        TickTalking(*Player.Client, 1, 0.01f, [] {});
        Watched.Collect(*Player.Connection, *Player.Client, World->TimeSeconds);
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
    uint32_t GuidOf(const UObject* Object) const { return World->NetDriver->GuidCache.GetNetGUID(Object).Value; }
    bool Open(const UObject* Object) const { return ChannelOf(*Player.Connection, Object).has_value(); }

    // One reliable field on the client's channel of the actor.
    void Send(const AActor& Actor, std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
        const FFieldNetCache* Field = Chain.GetFromName(Rpc);
        ASSERT_NE(Field, nullptr) << Rpc;
        FClientField One{uint32_t(Field->FieldNetIndex), Params, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&One}, uint32_t(Chain.GetMaxIndex()), nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        const std::optional<uint32_t> Channel = ChannelOf(*Player.Connection, &Actor);
        ASSERT_TRUE(Channel.has_value()) << Rpc;
        Player.Client->SendActorBunch(*Channel, Bytes.data(), Bits.Num(), true);
    }

    AZorvPickup* PickupOf(const UObject* Definition) const
    {
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor);
                    Pickup != nullptr && !Pickup->bActorIsBeingDestroyed && Pickup->PrimaryPickupItemEntry &&
                    Pickup->PrimaryPickupItemEntry->ItemDefinition == Definition)
                    return Pickup;
        return nullptr;
    }
    const FZorvItemEntry* RowOf(const UObject* Definition) const
    {
        const AZorvInventory* Inventory = Player.Controller->WorldInventory.Get();
        if (Inventory == nullptr) return nullptr;
        for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
            if (Entry.ItemDefinition == Definition) return &Entry;
        return nullptr;
    }

    FUdpPlayer Player;
    FWatchedActors Watched;
};

TEST_F(FloorLootPadOverUdp, APadFoundOnTheFloorIsPickedUpEquippedPlacedAndLaunchesThePawn)
{
    const std::optional<FLootPad> Loot = FloorLootPad();
    ASSERT_TRUE(Loot.has_value()) << "no floor-loot roll gives a launch or jump pad a trap tool places";
    const UObject* Item = UAssetRegistry::GetOrCreate(Loot->ItemPath);

    JoinPlayer(Player, "Jumper", FVector{0.0f, 0.0f, 300.0f});
    ASSERT_NE(Player.Pawn, nullptr);
    APawn* Pawn = Player.Pawn;
    Watched.Watch(*Pawn);
    ASSERT_TRUE(StepUntil(600, [&] { return Open(Pawn) && Open(Player.Controller) && Watched.Bunches(Pawn) > 0; }))
        << "the player's channels never opened";
    auto* PawnChannel = dynamic_cast<UActorChannel*>(Player.Connection->ActorChannels.at(TWeakObjectPtr<UObject>(Pawn)));
    ASSERT_NE(PawnChannel, nullptr);

    // The pad lies on the floor beside the player, as floor loot puts a roll's
    // drop down, and reaches the client.
    const FVector Start = Pawn->Location;
    ZorvFloorLoot::SpawnAt(*World, Loot->ItemPath, 1, Start.X + 150.0f, Start.Y, Start.Z);
    AZorvPickup* Pickup = PickupOf(Item);
    ASSERT_NE(Pickup, nullptr) << Loot->ItemPath;
    ASSERT_TRUE(StepUntil(600, [&] { return Open(Pickup) && GuidOf(Pickup) != 0; }))
        << "the pickup never reached the client";

    // Picked up: the pickup flies to the pawn and the pad lands in the inventory.
    FClientBits Take;
    Take.Bit(true).ObjectId(GuidOf(Pickup)); // Pickup
    Take.Bit(true).F32(0.1f);                // InFlyTime
    Take.Bit(false);                         // InStartDirection
    Take.Bit(false);                         // bPlayPickupSound
    Send(*Pawn, "ServerHandlePickup", Take);
    ASSERT_TRUE(StepUntil(600, [&] { return RowOf(Item) != nullptr; })) << "the pad never reached the inventory";
    const FZorvItemEntry* Row = RowOf(Item);
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Count, 1);

    // Equipped by its inventory row: the pawn holds the trap tool.
    const FGuid ItemGuid = Row->ItemGuid;
    FClientBits Equip;
    Equip.Bit(true).U32(ItemGuid.A).U32(ItemGuid.B).U32(ItemGuid.C).U32(ItemGuid.D);
    Send(*Player.Controller, "ServerExecuteInventoryItem", Equip);
    ASSERT_TRUE(StepUntil(600, [&] {
        const AZorvWeapon* Held = Pawn->CurrentWeapon.Get();
        return Held != nullptr && Held->ItemEntryGuid == ItemGuid && Open(Held);
    })) << "the trap tool was never equipped or never reached the client";
    AZorvWeapon* Tool = Pawn->CurrentWeapon.Get();
    EXPECT_EQ(*Tool->Class->ClassPath, *Loot->Def->ToolClass);

    // A wood floor away from the pawn, known to the client.
    const FVector PadAt{Start.X + 1000.0f, Start.Y, Start.Z - 61.0f};
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"), PadAt);
    Floor->SetReplicates(true);
    Watched.Watch(*Floor);
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Bunches(Floor) > 0; })) << "the floor's channel never opened";

    // Placed on it with the held tool; the placement takes the pad out of the
    // inventory.
    ZorvTrapSystem::FState& Traps = World->GetSubsystem<ZorvTrapSystem::FState>();
    FClientBits Deco;
    Deco.Bit(true).Vector(PadAt.X, PadAt.Y, PadAt.Z).Bit(true).Rotator({}, {}, {}).Bit(true).ObjectId(GuidOf(Floor));
    Deco.Bit(true).Bits(uint8_t(EBuildingAttachmentType::ATTACH_Floor), 4);
    Send(*Tool, "ServerSpawnDeco", Deco);
    ABuildingTrap* Pad = nullptr;
    for (int Round = 0; Round < 300 && Pad == nullptr; ++Round)
    {
        TickTalking(*Player.Client, 1, 0.01f, [] {});
        if (!Traps.Traps.empty() && (Pad = Traps.Traps[0]->Actor.Get()) != nullptr) Watched.Watch(*Pad);
        Watched.Collect(*Player.Connection, *Player.Client, World->TimeSeconds);
    }
    ASSERT_NE(Pad, nullptr) << Player.Connection->RpcStats.ToString();
    EXPECT_EQ(*Pad->Class->ClassPath, Loot->Def->ActorClass);
    EXPECT_EQ(Pad->AttachedTo.Get(), Floor);
    EXPECT_EQ(Pad->TrapKind, Loot->Behaviour->Kind);
    EXPECT_EQ(RowOf(Item), nullptr) << "the placed pad is still in the inventory";
    ASSERT_TRUE(StepUntil(300, [&] { return !Watched.Seen(Pad, "TrapData").empty(); }))
        << "the pad's channel never opened on the client";
    EXPECT_EQ(Watched.Seen(Pad, "TrapData").back().Value.Guid, GuidOf(Pad->TrapData));

    // Armed, the pad takes the pawn standing in its box; the client does not
    // launch itself, so the server does once the grace time is over.
    ASSERT_TRUE(StepUntil(300, [&] { return World->TimeSeconds >= Traps.Traps[0]->ArmedAt; }));
    const FVector& Box = Loot->Behaviour->Center;
    FLogCapture Capture;
    Pawn->SetActorLocation(FVector{PadAt.X + Box.X, PadAt.Y + Box.Y, PadAt.Z + Box.Z});
    Pawn->EstimatedVelocity = FVector{};
    const bool bLaunchPad = Loot->Behaviour->Kind == ETrapKind::LaunchPad;
    const float Up = bLaunchPad ? 4500.0f : 2150.0f;
    ASSERT_TRUE(StepUntil(300, [&] { return Pawn->bMovementModeCorrectionPending; })) << "the pad never launched";
    ASSERT_TRUE(Pawn->CorrectionVelocity.has_value());
    EXPECT_EQ(Pawn->CorrectionVelocity->Z, Up);
    EXPECT_EQ(Pawn->CorrectionMovementMode, APawn::MoveFalling);
    const std::string Grace = bLaunchPad ? "0.30s" : "0.20s";
    EXPECT_TRUE(Capture.Contains(Pawn->Name.ToString() + " did not launch itself off " + Pad->Name.ToString() +
                                 " within " + Grace + " - launching it from the server"))
        << Capture.Text();
    if (bLaunchPad)
    {
        EXPECT_TRUE(Pawn->bIsSkydivingFromLaunchPad);
        EXPECT_EQ(Pad->LaunchedPawn.Get(), Pawn);
        ASSERT_TRUE(StepUntil(300, [&] {
            const auto Seen = Watched.Seen(Pad, "ServerLaunchInfo.LaunchedPawn");
            return !Seen.empty() && Seen.back().Value.Guid == GuidOf(Pawn);
        })) << "the client never heard whom the pad launched";
    }

    // The client's next move is answered with the launch.
    Pawn->MarkGoodMove(7.5f);
    Pawn->LastUnbasedLocationTime = World->TimeSeconds;
    const size_t RpcsBefore = Watched.Rpcs(Pawn).size();
    ASSERT_TRUE(PawnChannel->SendMovementCorrection());
    ASSERT_TRUE(StepUntil(300, [&] { return Watched.Rpcs(Pawn).size() > RpcsBefore; }))
        << "the correction never reached the client";
    const FClassNetCache& Cache = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Pawn));
    FRpcFrame Frame = Watched.Rpcs(Pawn).back();
    EXPECT_EQ(int32_t(Frame.FieldIndex), Cache.GetFromName("ClientAdjustPosition")->FieldNetIndex);
    FBitReader Parameters = Frame.ParameterReader();
    EXPECT_TRUE(Parameters.ReadBit());
    EXPECT_EQ(ReadRpcFloat(Parameters), 7.5f);
    EXPECT_TRUE(Parameters.ReadBit());
    ReadRpcVector(Parameters);
    EXPECT_TRUE(Parameters.ReadBit());
    const FVector Launch = ReadRpcVector(Parameters);
    EXPECT_NEAR(Launch.X, 0.0f, 0.01f);
    EXPECT_NEAR(Launch.Y, 0.0f, 0.01f);
    EXPECT_NEAR(Launch.Z, Up, 0.01f);
    EXPECT_FALSE(Parameters.IsError);
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace
} // namespace vorel::FloorLootPadOverUdpTests
