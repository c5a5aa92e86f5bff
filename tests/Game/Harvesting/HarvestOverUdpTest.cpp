// A scripted client joined over loopback UDP pins the map on its marker
// component by name (two pins of one type: the second stays), strikes a tree
// of the map with its pickaxe and is shown the wood row arrive in its
// inventory, strikes again with a full stack and is shown the rest dropped
// as a pickup, and then builds a wall that spends the harvested wood; and
// strikes the balcony and a hydrant for their wood and metal.

#include "../Items/InventoryDeltaReader.h"
#include "TestKit/BuildingHandleTableTestKit.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Game/Building/MapProps.h"
#include "World/OrvaneMarkerComponent.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetConnection.h"
#include "Net/NetGuidCache.h"
#include "Replication/NativeClassNetCache.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace HarvestOverUdpTests
{

constexpr std::string_view WoodPath = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";

class HarvestOverUdp : public FUdpJoinTest
{
protected:
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            TickTalking(*Player.Client, 1);
            if (Done()) return true;
        }
        return false;
    }
    bool ClientOpened(uint32_t ChIndex) const
    {
        for (const FScriptedClient::FChannelBunch& Bunch : Player.Client->ChannelBunches)
            if (Bunch.ChIndex == ChIndex && !Bunch.bClose) return true;
        return false;
    }
    // One field on the controller or its named sub-object, sent reliably on
    // the controller's channel.
    void SendOnController(std::string_view Rpc, const FClientBits& Params, std::string_view SubObject = {})
    {
        const FClassNetCache& Chain = SubObject.empty()
                                          ? NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Player.Controller))
                                          : NativeClassNetCache::MarkerComponentLevel();
        FClientField Field{uint32_t(Chain.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        if (!SubObject.empty()) Ref.ObjectPath(Player.Controller->Name.ToString() + "." + std::string(SubObject));
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), SubObject.empty() ? nullptr : &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.Controller), Bytes.data(), Bits.Num(), true);
    }
    // The weapon's ability on the player state's ability component, as the
    // client sends it.
    void SendOnAbilities(std::string_view Rpc, const FClientBits& Params)
    {
        const FClassNetCache& Asc = NativeClassNetCache::ZorvAbilitySystemLevel();
        FClientField Field{uint32_t(Asc.GetFromName(std::string(Rpc))->FieldNetIndex), Params, {}};
        FClientBits Ref;
        Ref.ObjectId(World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).Value);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Asc.GetMaxIndex()), &Ref);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.State), Bytes.data(), Bits.Num(), true);
    }
    // ServerAbilityRPCBatch: one pickaxe hit on the map actor at Path.
    void Strike(int32_t Ability, uint16_t Key, const std::string& Path, const FVector& At)
    {
        FClientBits Batch;
        Batch.Bit(true).I32(Ability);
        Batch.Bit(true).Bit(false).Bit(false).U16(Key);
        Batch.U8(0).U8(1);
        Batch.ObjectPath("/Script/GameplayAbilities.GameplayAbilityTargetData_SingleTargetHit");
        Batch.HitResultOnPath(At, Player.Pawn->Location, Path);
        Batch.Bit(true).Bit(false);
        SendOnAbilities("ServerAbilityRPCBatch", Batch);
    }
    const FZorvItemEntry* RowOf(std::string_view Path) const
    {
        UObject* Item = UAssetRegistry::GetOrCreate(Path);
        for (const FZorvItemEntry& Entry : Player.Controller->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == Item) return &Entry;
        return nullptr;
    }
    FZorvItemEntry* WoodRow() const
    {
        UObject* Wood = UAssetRegistry::GetOrCreate(WoodPath);
        for (FZorvItemEntry& Entry : Player.Controller->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == Wood) return &Entry;
        return nullptr;
    }
    AZorvPickup* DroppedWood() const
    {
        UObject* Wood = UAssetRegistry::GetOrCreate(WoodPath);
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->PrimaryPickupItemEntry &&
                    Pickup->PrimaryPickupItemEntry->ItemDefinition == Wood)
                    return Pickup;
        return nullptr;
    }

    FUdpPlayer Player;
};

TEST_F(HarvestOverUdp, PinsKeepOnePerTypeAndATreesWoodReachesTheInventoryThePickupAndTheBuild)
{
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
    // A tree of the map with a max health of its own.
    const ZorvMapProps::FMapProp* Tree = nullptr;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Name.starts_with("Tree_") && !Prop.Name.starts_with("Tree_Shrub") && !Prop.Name.starts_with("Tree_Bush"))
        {
            Tree = &Prop;
            break;
        }
    ASSERT_NE(Tree, nullptr);
    const std::string TreePath = Tree->CookedPath();
    JoinPlayer(Player, "Lumberjack", FVector{Tree->Location.X + 120.0f, Tree->Location.Y, Tree->Location.Z});
    ASSERT_FALSE(HasFailure());
    AZorvInventory* Inventory = Player.Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    // Players start with wood; without it the first hit makes the row.
    UObject* Wood = UAssetRegistry::GetOrCreate(WoodPath);
    std::erase_if(Inventory->Inventory.Items, [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == Wood; });
    Inventory->Inventory.MarkArrayDirty();
    ASSERT_TRUE(StepUntil(300, [&] {
        return ChannelOf(*Player.Connection, Player.Controller) && ChannelOf(*Player.Connection, Player.State) &&
               ChannelOf(*Player.Connection, Inventory) &&
               World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).IsValid();
    }));
    TickTalking(*Player.Client, 10);

    // ServerAddMapMarker twice with type Location (1): the second pin stays.
    const auto PinBits = [](int32_t Id) {
        FClientBits Bits;
        Bits.Bit(true).I32(Id).Bits(1, 3).Vector(1, 2, 3).Vector(0, 0, 0).Vector(0, 0, 1).ObjectId(0);
        return Bits;
    };
    SendOnController("ServerAddMapMarker", PinBits(31), "MarkerComponent");
    SendOnController("ServerAddMapMarker", PinBits(32), "MarkerComponent");
    const auto& Markers = Player.Controller->MarkerComponent->Markers;
    ASSERT_TRUE(StepUntil(300, [&] { return Markers.contains(32); })) << Player.Connection->RpcStats.ToString();
    EXPECT_EQ(Markers.size(), 1u);
    EXPECT_EQ(Markers.at(32).MarkerType, 1);

    // The pickaxe the login gave, in hand, its swing activated.
    const FZorvItemEntry* Pickaxe = nullptr;
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
        if (Entry.ItemDefinition != nullptr && ZorvItemStacks::IsPickaxe(*Entry.ItemDefinition)) Pickaxe = &Entry;
    ASSERT_NE(Pickaxe, nullptr);
    Player.Pawn->EquipInventoryItem(*Pickaxe);
    const AZorvWeapon* Held = Player.Pawn->CurrentWeapon.Get();
    ASSERT_NE(Held, nullptr);
    const int32_t Swing = Held->PrimaryAbilitySpecHandle;
    ASSERT_NE(Swing, -1);
    FClientBits Activate;
    Activate.Bit(true).I32(Swing).Bit(true);
    Activate.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
    SendOnAbilities("ServerTryActivateAbility", Activate);
    TickTalking(*Player.Client, 20);

    // The first hit starts the wood row, and the client reads it in its
    // inventory's update.
    ASSERT_EQ(WoodRow(), nullptr);
    const uint32_t InventoryChannel = *ChannelOf(*Player.Connection, Inventory);
    const size_t BunchesBefore = JoinedBunchesOn(InventoryChannel, Player.Client->ChannelBunches).size();
    Strike(Swing, 8, TreePath, Tree->Location);
    ASSERT_TRUE(StepUntil(300, [&] { return WoodRow() != nullptr; })) << Player.Connection->RpcStats.ToString();
    const FZorvItemEntry Granted = *WoodRow();
    EXPECT_GE(Granted.Count, 1);
    const uint32_t WoodGuid = World->NetDriver->GuidCache.GetNetGUID(Granted.ItemDefinition).Value;
    bool bClientSawWood = false;
    ASSERT_TRUE(StepUntil(300, [&] {
        const std::vector<FJoinedChannelBunch> Updates = JoinedBunchesOn(InventoryChannel, Player.Client->ChannelBunches);
        for (size_t Index = BunchesBefore; Index < Updates.size() && !bClientSawWood; ++Index)
            for (const RepTest::FDecodedItem& Row : InventoryRowsOf(Updates[Index], *Inventory))
                if (Row.ReplicationId == Granted.ReplicationId)
                    for (const RepTest::FDecodedCommand& Command : Row.Commands)
                        bClientSawWood |= Command.Name == "ItemDefinition" && Command.Value.Guid == WoodGuid;
        return bClientSawWood;
    })) << "the wood row never reached the client";

    // A full stack: the next hit's wood is dropped as one pickup, which the
    // client is shown.
    FZorvItemEntry* Row = WoodRow();
    Row->Count = 999;
    Inventory->Inventory.MarkItemDirty(*Row);
    TickTalking(*Player.Client, 20);
    Strike(Swing, 9, TreePath, Tree->Location);
    AZorvPickup* Dropped = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        Dropped = DroppedWood();
        return Dropped != nullptr && ChannelOf(*Player.Connection, Dropped) &&
               ClientOpened(*ChannelOf(*Player.Connection, Dropped));
    })) << Player.Connection->RpcStats.ToString();
    EXPECT_GE(Dropped->PrimaryPickupItemEntry->Count, 1);
    EXPECT_EQ(WoodRow()->Count, 999);

    // A wood wall spends ten of it.
    const FVector At = Player.Pawn->Location;
    FClientBits Build;
    Build.Bit(true).Int(WoodWallHandle, 511).U32(0).Vector(At.X + 300.0f, At.Y, At.Z).U8(0).Int(8388608, 16777216).U8(2);
    SendOnController("ServerCreateBuildingActor", Build);
    ASSERT_TRUE(StepUntil(300, [&] { return WoodRow() != nullptr && WoodRow()->Count == 989; }))
        << Player.Connection->RpcStats.ToString();
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

// The balcony built to fall and the towns' hydrants are map actors like any
// other: a pickaxe hit on one yields its resource.
TEST_F(HarvestOverUdp, APickaxeHitOnTheBalconyOrAHydrantYieldsItsResource)
{
    Listen({{"NET_CONNECTION_TIMEOUT", "60"}});
    struct FCase
    {
        std::string_view Actor;
        std::string_view Resource;
    };
    const FCase Cases[] = {{"Balcony_Wall_C_1", WoodPath},
                           {"Prop_FireHydrant_1", "/Game/Items/ResourcePickups/MetalItemData.MetalItemData"}};
    const auto Find = [](std::string_view Actor) -> const ZorvMapProps::FMapProp* {
        for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
            if (Prop.Name == Actor) return &Prop;
        return nullptr;
    };
    const ZorvMapProps::FMapProp* First = Find(Cases[0].Actor);
    ASSERT_NE(First, nullptr);
    JoinPlayer(Player, "Miner", FVector{First->Location.X + 120.0f, First->Location.Y, First->Location.Z});
    ASSERT_FALSE(HasFailure());
    AZorvInventory* Inventory = Player.Controller->WorldInventory.Get();
    ASSERT_NE(Inventory, nullptr);
    // Without the resources the login gives, each hit's grant makes its row.
    std::erase_if(Inventory->Inventory.Items, [&](const FZorvItemEntry& Entry) {
        for (const FCase& Case : Cases)
            if (Entry.ItemDefinition == UAssetRegistry::GetOrCreate(Case.Resource)) return true;
        return false;
    });
    Inventory->Inventory.MarkArrayDirty();
    ASSERT_TRUE(StepUntil(300, [&] {
        return ChannelOf(*Player.Connection, Player.State) &&
               World->NetDriver->GuidCache.GetNetGUID(Player.State->AbilitySystemComponent).IsValid();
    }));
    const FZorvItemEntry* Pickaxe = nullptr;
    for (const FZorvItemEntry& Entry : Inventory->Inventory.Items)
        if (Entry.ItemDefinition != nullptr && ZorvItemStacks::IsPickaxe(*Entry.ItemDefinition)) Pickaxe = &Entry;
    ASSERT_NE(Pickaxe, nullptr);
    Player.Pawn->EquipInventoryItem(*Pickaxe);
    ASSERT_NE(Player.Pawn->CurrentWeapon.Get(), nullptr);
    const int32_t Swing = Player.Pawn->CurrentWeapon->PrimaryAbilitySpecHandle;
    FClientBits Activate;
    Activate.Bit(true).I32(Swing).Bit(true);
    Activate.Bit(true).Bit(true).Bit(false).Bit(false).U16(7);
    SendOnAbilities("ServerTryActivateAbility", Activate);
    TickTalking(*Player.Client, 20);

    uint16_t Key = 8;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Actor));
        const ZorvMapProps::FMapProp* Prop = Find(Case.Actor);
        ASSERT_NE(Prop, nullptr);
        Player.Pawn->SetActorLocation(FVector{Prop->Location.X + 120.0f, Prop->Location.Y, Prop->Location.Z});
        TickTalking(*Player.Client, 20);
        Strike(Swing, Key++, Prop->CookedPath(), Prop->Location);
        ASSERT_TRUE(StepUntil(300, [&] { return RowOf(Case.Resource) != nullptr; }))
            << Player.Connection->RpcStats.ToString();
        EXPECT_GE(RowOf(Case.Resource)->Count, 1);
    }
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace HarvestOverUdpTests
