// A scripted client over loopback UDP walks through its plot's portal into
// island editing, takes a device prefab grenade from the creative inventory,
// holds it and throws it: the prefab comes down on its plot and places its
// devices. The item spawner's grenade places an item spawner; the client
// drops a weapon on it, starts the plot's game, and the spawner puts that
// weapon out. A prefab's explosive barrel carries its minigame component and
// the barrel's published option defaults, and the client is sent both.

#include "Channels/Actor/WatchedActors.h"
#include "Game/Creative/CreativeFilesTestKit.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/ContentBlockHeader.h"
#include "TestKit/JoinedBunches.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/ObjectPathName.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativePrefabs.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Items/DroppedPickups.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Replication/NativeClassNetCache.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test
{
namespace device_prefabs_over_udp
{

namespace fs = std::filesystem;

constexpr std::string_view AccountHex = "0123456789abcdef0123456789abcdef";
constexpr std::string_view InstanceFolder = "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/";

bool EndsWithFolded(std::string_view Text, std::string_view Ending)
{
    return Text.size() >= Ending.size() && FCaseFoldEqual{}(Text.substr(Text.size() - Ending.size()), Ending);
}

// Whether a bunch on the channel carried a content block for the sub-object.
bool BlockArrived(const FScriptedClient& Client, uint32_t ChIndex, FNetworkGUID Guid)
{
    bool bOpening = true;
    for (FJoinedChannelBunch& Bunch : JoinedBunchesOn(ChIndex, Client.ChannelBunches))
    {
        FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
        if (std::exchange(bOpening, false))
        {
            FNetworkGUID Actor, Archetype;
            ReadNewActorHeader(Reader, Actor, Archetype);
        }
        while (Reader.GetBitsLeft() > 0 && !Reader.IsError)
        {
            FContentBlockHeader Header;
            ReadContentBlockHeader(Reader, Header);
            FBitReader Payload;
            Payload.SetData(Reader, Header.PayloadBits);
            if (!Header.bIsActor && Header.Guid == Guid) return true;
        }
    }
    return false;
}

const FClassNetCache& ChainOf(const AActor& Actor)
{
    return NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(Actor));
}

// The creative inventory's prefab grenade whose level holds a part the test
// asks for, as the client names it (the item path) and as the prefab table
// keys it (the instance name).
struct FGrenade
{
    std::string Path;
    std::string Instance;
    size_t Parts = 0;
};

template <typename FWants>
std::optional<FGrenade> GrantedGrenadeWhoseLevelHas(UWorld& World, FWants&& Wants)
{
    const ZorvCreativePrefabs::FPartLists& Lists = ZorvCreativePrefabs::Parts(World);
    for (const FCreativeItemRow& Item : GCreativeItemRows)
    {
        if (!Item.Path.starts_with(InstanceFolder)) continue;
        const std::string_view Rest = Item.Path.substr(InstanceFolder.size());
        const std::string Instance(Rest.substr(0, Rest.find('.')));
        for (const FCreativePrefabRow& Prefab : GCreativePrefabRows)
        {
            if (!FCaseFoldEqual{}(Prefab.Key, Instance)) continue;
            const auto Found = Lists.find(Prefab.Level);
            if (Found == Lists.end()) continue;
            if (std::any_of(Found->second->begin(), Found->second->end(), Wants))
                return FGrenade{std::string(Item.Path), Instance, Found->second->size()};
        }
    }
    return std::nullopt;
}

class CreativeDevicePrefabsOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Folder = NewTestFolder("vorel-device-prefabs-udp"); }
    void TearDown() override
    {
        FUdpJoinTest::TearDown();
        ClearCreativeIslandCollision();
        std::error_code Ignored;
        fs::remove_all(Folder, Ignored);
    }
    void Step() { StepTalking({Player.Client.get()}); }
    template <typename FDone>
    bool StepUntil(int MaxSteps, FDone&& Done)
    {
        for (int Round = 0; Round < MaxSteps; ++Round)
        {
            if (Done()) return true;
            Step();
            if (HasFatalFailure()) return false;
        }
        return Done();
    }
    uint32_t GuidOf(const UObject* Object) const { return World->NetDriver->GuidCache.GetNetGUID(Object).Value; }

    void Send(uint32_t ChIndex, const FClassNetCache& Chain, const FClientField& Field,
              std::optional<uint32_t> SubObjectGuid = std::nullopt)
    {
        FClientBits Ref;
        if (SubObjectGuid) Ref.ObjectId(*SubObjectGuid);
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()), SubObjectGuid ? &Ref : nullptr);
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(ChIndex, Bytes.data(), Bits.Num(), true);
    }
    void SendToController(const char* Rpc, FClientBits Params)
    {
        APlayerController& Controller = *Player.Controller;
        FClientField Field{uint32_t(ChainOf(Controller).GetFromName(Rpc)->FieldNetIndex), std::move(Params), {}};
        Send(*ChannelOf(*Player.Connection, &Controller), ChainOf(Controller), Field);
    }

    // A creative hub saving into the test's folder; the client joins with an
    // account, is given plot 1 and walks through its portal into island
    // editing.
    void EnterIslandEditing()
    {
        bKeepAliveWhilePumping = true;
        // The simple integrator brings the grenade down on the thrower's
        // floor. No floor loot or foraged items beside the devices' pickups.
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"PROJECTILE_EXACT_PHYSICS", "0"},
                {"FORAGED_ITEMS", "0"},
                {"FLOOR_LOOT_ENABLED", "0"},
                {"LLAMAS_ENABLED", "0"},
                {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                {"CREATIVE_ASSUME_LEVEL", "1"},
                {"CREATIVE_SAVE_DIR", Folder.string()}});
        JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
                   FScriptedClient::FLoginId{"QUAR", std::string(AccountHex)});
        ASSERT_NE(Player.Controller, nullptr);
        APlayerController& Controller = *Player.Controller;
        ASSERT_TRUE(StepUntil(300, [&] {
            return Controller.OwnedPortal.IsValid() && ChannelOf(*Player.Connection, &Controller).has_value() &&
                   Player.Pawn != nullptr && ChannelOf(*Player.Connection, Player.Pawn).has_value() &&
                   Controller.WorldInventory.Get() != nullptr &&
                   ChannelOf(*Player.Connection, Controller.WorldInventory.Get()).has_value() &&
                   GuidOf(Player.State->AbilitySystemComponent) != 0;
        })) << "no plot was given";
        MoveOntoThePortal();
        ASSERT_TRUE(StepUntil(300, [&] { return Controller.bIsCreativeModeEnabled; })) << "not in island editing";
        ASSERT_EQ(ZorvCreative::PlotAt(Player.Pawn->Location), 0);
    }

    // The player's unbased move onto its plot's portal.
    void MoveOntoThePortal()
    {
        const APawn& Pawn = *Player.Pawn;
        const FVector At = ZorvCreative::Plots()[0].PortalAt;
        FClientField Move{uint32_t(ChainOf(Pawn).GetFromName("ServerMoveNoBase")->FieldNetIndex), {}, {}};
        Move.Params.Bit(true).F32(0.5f);
        Move.Params.Bit(true).Quantized(3, 24, 0, 0, 0);
        Move.Params.Bit(true).Quantized(26, 30, int32_t(std::lround(At.X * 100.0f)), int32_t(std::lround(At.Y * 100.0f)),
                                        int32_t(std::lround((At.Z + 90.0f) * 100.0f)));
        Move.Params.Bit(true).U8(0);
        Move.Params.Bit(true).U8(0);
        Move.Params.Bit(true).U32(0);
        Move.Params.Bit(true).U8(APawn::MoveWalking);
        Send(*ChannelOf(*Player.Connection, &Pawn), ChainOf(Pawn), Move);
    }

    // The inventory row of an item, if the player holds one.
    const FZorvItemEntry* Row(std::string_view Path) const
    {
        for (const FZorvItemEntry& Entry : Player.Controller->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition != nullptr && UAssetRegistry::PathOf(Entry.ItemDefinition) == Path) return &Entry;
        return nullptr;
    }

    // "ServerGiveCreativeItem" for one path, until its row is there.
    FGuid Take(std::string_view Path)
    {
        FClientBits Params;
        Params.Bit(true).I32(1).ObjectPath(Path);
        SendToController("ServerGiveCreativeItem", std::move(Params));
        EXPECT_TRUE(StepUntil(300, [&] { return Row(Path) != nullptr; })) << "the creative inventory never gave " << Path;
        return Row(Path) != nullptr ? Row(Path)->ItemGuid : FGuid{};
    }

    static FClientBits GuidParams(const FGuid& Guid)
    {
        FClientBits Params;
        Params.Bit(true).U32(Guid.A).U32(Guid.B).U32(Guid.C).U32(Guid.D);
        return Params;
    }

    // The client holds the grenade ("ServerExecuteInventoryItem") and throws
    // it 60 degrees down from its feet ("Server_SpawnProjectile" on the
    // instance of the grenade's throw ability), and the prefab's job is up
    // with every part of its level spawned.
    void HoldAndThrow(const FGrenade& Grenade)
    {
        const FGuid Guid = Take(Grenade.Path);
        ASSERT_FALSE(HasFailure());
        SendToController("ServerExecuteInventoryItem", GuidParams(Guid));
        ASSERT_TRUE(StepUntil(300, [&] {
            const AZorvWeapon* Held = Player.Pawn->CurrentWeapon.Get();
            return Held != nullptr && Held->ItemEntryGuid == Guid;
        })) << "the grenade was never held";
        const AZorvWeapon& Weapon = *Player.Pawn->CurrentWeapon.Get();
        const FGameplayAbilitySpec* Spec = Player.State->AbilitySystemComponent->FindSpec(Weapon.PrimaryAbilitySpecHandle);
        ASSERT_NE(Spec, nullptr);
        ASSERT_EQ(Spec->Instances.size(), 1u) << "the throw ability has its replicated instance";
        UObject* Instance = Spec->Instances[0];
        ASSERT_TRUE(StepUntil(300, [&] { return GuidOf(Instance) != 0; })) << "the instance never reached the client";

        const FClassNetCache& Chain = NativeClassNetCache::ForAbilityInstance(Instance->Class->Name.ToString());
        FClientField Throw{uint32_t(Chain.GetFromName("Server_SpawnProjectile")->FieldNetIndex), {}, {}};
        const FVector& At = Player.Pawn->Location;
        Throw.Params.Bit(true).Vector(At.X, At.Y, At.Z);
        Throw.Params.Bit(true).Rotator(uint16_t(65536 - 65536 / 6), std::nullopt, std::nullopt);
        Send(*ChannelOf(*Player.Connection, Player.State), Chain, Throw, GuidOf(Instance));
        ASSERT_TRUE(StepUntil(900, [&] {
            return Log.Contains(fmt::format(" placed {} - ", Grenade.Instance)) &&
                   Log.Contains(fmt::format("ZorvCreativePrefabs: {} #1 is up - ", Grenade.Instance));
        })) << "the prefab never came down on the plot";
        EXPECT_TRUE(Log.Contains(fmt::format("ZorvCreativePrefabs: {} #1 is up - {}/{} part(s) spawned.", Grenade.Instance,
                                             Grenade.Parts, Grenade.Parts)));
        EXPECT_FALSE(Log.Contains("outside its thrower's own island"));
    }

    // The actors of a class short name standing on plot 1.
    std::vector<ABuildingActor*> OnThePlot(std::string_view Short) const
    {
        std::vector<ABuildingActor*> Out;
        for (ABuildingActor* Actor : ZorvCreativeSaves::ActorsOn(*World, 0))
            if (Actor->Class != nullptr && Actor->Class->ClassPath && ObjectNameOfPath(*Actor->Class->ClassPath) == Short)
                Out.push_back(Actor);
        return Out;
    }

    // The client's start request, until the plot's game is in progress.
    void StartGame()
    {
        const ZorvCreativeMinigame::FGame* Game = ZorvCreativeMinigame::GameOf(*World, *Player.Controller);
        ASSERT_NE(Game, nullptr);
        const AZorvMinigame* Minigame = Game->Minigame.Get();
        ASSERT_NE(Minigame, nullptr);
        SendToController("ServerStartMinigame", {});
        ASSERT_TRUE(StepUntil(900, [&] { return Minigame->CurrentState == ZorvCreativeMinigame::InProgress; }))
            << "state " << int(Minigame->CurrentState);
    }

    fs::path Folder;
    FUdpPlayer Player;
    FLogCapture Log;
};

TEST_F(CreativeDevicePrefabsOverUdp, TheItemSpawnersPrefabPlacesASpawnerThatPutsOutWhatWasDroppedOnIt)
{
    ASSERT_NO_FATAL_FAILURE(EnterIslandEditing());
    const FTrapDef* SpawnerDef = nullptr;
    for (const FTrapDef& Def : ZorvTraps::Defs())
        if (!Def.ToolClass && ZorvTraps::BehaviourFor(Def.ActorClass) != nullptr &&
            ZorvTraps::BehaviourFor(Def.ActorClass)->Kind == ETrapKind::ItemSpawner)
            SpawnerDef = &Def;
    ASSERT_NE(SpawnerDef, nullptr);
    const std::optional<FGrenade> Grenade = GrantedGrenadeWhoseLevelHas(*World, [&](const ZorvCreativePrefabs::FPart& Part) {
        return Part.Trap && FCaseFoldEqual{}(Part.ClassPath, SpawnerDef->ActorClass);
    });
    ASSERT_TRUE(Grenade.has_value()) << "no prefab grenade of the creative inventory places an item spawner";
    EXPECT_TRUE(Grenade->Instance.starts_with("Creative_PlaysetGrenade_Instance_CP_Devices_")) << Grenade->Instance;

    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(*Grenade));
    ABuildingTrap* Spawner = nullptr;
    for (ABuildingActor* Actor : OnThePlot(ObjectNameOfPath(SpawnerDef->ActorClass)))
        Spawner = dynamic_cast<ABuildingTrap*>(Actor);
    ASSERT_NE(Spawner, nullptr) << "the prefab placed no item spawner on the plot";
    EXPECT_EQ(Spawner->TrapKind, ETrapKind::ItemSpawner);
    EXPECT_EQ(Spawner->PlacerState.Get(), Player.State);
    ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, Spawner).has_value(); }))
        << "the spawner never reached the client";

    // A weapon of the creative inventory, dropped onto the spawner's intake
    // box from just behind it: the idle device takes it into its list.
    std::string_view Weapon;
    for (const FCreativeItemRow& Item : GCreativeItemRows)
        if (Item.Category == "Weapons" && Weapon.empty()) Weapon = Item.Path;
    ASSERT_FALSE(Weapon.empty());
    const FGuid WeaponGuid = Take(Weapon);
    ASSERT_FALSE(HasFailure());
    const ZorvTrapSystem::FFrame Frame = ZorvTrapSystem::FFrame::Of(*Spawner);
    const FVector Box = Frame.ToWorldDir(FVector{ZorvCreativeDevices::IntakeCenter[0], ZorvCreativeDevices::IntakeCenter[1], 0.0f});
    Player.Pawn->UnequipCurrentWeapon();
    Player.Pawn->ViewRotation = FRotator{0.0f, 0.0f, 0.0f};
    Player.Pawn->SetActorLocation(FVector{Spawner->Location.X + Box.X - 150.0f, Spawner->Location.Y + Box.Y,
                                          Spawner->Location.Z + ZorvDroppedPickups::FeetOffset});
    FClientBits Drop = GuidParams(WeaponGuid);
    Drop.Bit(true).I32(1);
    SendToController("ServerAttemptInventoryDrop", std::move(Drop));
    ZorvCreativeDevices::FState& Devices = World->GetSubsystem<ZorvCreativeDevices::FState>();
    const auto Holds = [&] {
        const std::vector<ZorvCreativeDevices::FDeviceItem>& Items = ZorvCreativeDevices::ItemsOf(Devices, *Spawner);
        return Items.size() == 1 && Items[0].Path == Weapon;
    };
    ASSERT_TRUE(StepUntil(900, Holds)) << "the spawner never took the dropped weapon in";

    // The game: after its first delay (20 s when unset) the spawner puts the
    // weapon out beside itself, and the client is shown it.
    ASSERT_NO_FATAL_FAILURE(StartGame());
    // The start may have moved the player: back within sight of the
    // spawner, out of reach of what it puts out.
    Player.Pawn->SetActorLocation(FVector{Spawner->Location.X - 800.0f, Spawner->Location.Y,
                                          Spawner->Location.Z + ZorvDroppedPickups::FeetOffset});
    ASSERT_TRUE(StepUntil(2600, [&] { return !Devices.Spawned.empty(); })) << "the spawner put nothing out";
    const TWeakObjectPtr<AZorvPickup> Pickup = Devices.Spawned.front().Pickup;
    ASSERT_TRUE(Pickup.IsValid());
    ASSERT_TRUE(Pickup->PrimaryPickupItemEntry.has_value());
    EXPECT_EQ(UAssetRegistry::PathOf(Pickup->PrimaryPickupItemEntry->ItemDefinition), Weapon);
    EXPECT_LT(FVector::DistSquared(Pickup->Location, Spawner->Location), 400.0f * 400.0f);
    ASSERT_TRUE(StepUntil(500, [&] { return GuidOf(Pickup.Get()) != 0; })) << "the pickup never reached the client";
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

TEST_F(CreativeDevicePrefabsOverUdp, APrefabsBarrelCarriesItsMinigameComponentAndPublishedDefaults)
{
    ASSERT_NO_FATAL_FAILURE(EnterIslandEditing());
    const std::optional<FGrenade> Grenade = GrantedGrenadeWhoseLevelHas(*World, [](const ZorvCreativePrefabs::FPart& Part) {
        return !Part.Trap && EndsWithFolded(Part.ClassPath, ZorvCreativeBarrels::BarrelSuffix);
    });
    ASSERT_TRUE(Grenade.has_value()) << "no prefab grenade of the creative inventory places a barrel";
    ASSERT_NO_FATAL_FAILURE(HoldAndThrow(*Grenade));

    ABuildingActor* Barrel = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        for (ABuildingActor* Actor : ZorvCreativeSaves::ActorsOn(*World, 0))
            if (ZorvCreativeBarrels::IsBarrel(*Actor)) Barrel = Actor;
        return Barrel != nullptr && ChannelOf(*Player.Connection, Barrel).has_value();
    })) << "no barrel of the prefab reached the client";

    // The barrel links to its plot's game.
    const UZorvMinigameLogicComponent* Component = ZorvCreativeDevices::ComponentOf(*World, *Barrel);
    ASSERT_NE(Component, nullptr) << "the barrel's class has no row of the device class table";
    EXPECT_EQ(Component->Name.ToString(), "ZorvMinigameLogic");
    ASSERT_NE(ZorvCreativeMinigame::GameAt(*World, Barrel->Location), nullptr);
    EXPECT_EQ(Component->CurrentMinigame.Get(), ZorvCreativeMinigame::GameAt(*World, Barrel->Location));

    // Its options component carries the ids of every default of its list,
    // and its starting health is the default's.
    const auto* Defaults = ZorvCreativeKnobs::DefaultsFor(static_cast<const AActor&>(*Barrel));
    ASSERT_NE(Defaults, nullptr) << "the barrel's class has no option list with defaults";
    std::vector<uint64_t> Wanted;
    for (const auto& [Option, Value] : *Defaults) Wanted.push_back(ZorvCreativeOptions::IdOf(Option, Value));
    const UZorvActorOptionsComponent* Options = nullptr;
    ASSERT_TRUE(StepUntil(300, [&] {
        Options = ZorvCreativeOptions::ComponentOf(*World, *Barrel);
        return Options != nullptr;
    })) << "the barrel's defaults were never published";
    std::vector<uint64_t> Published = Options->OptionIds;
    std::sort(Published.begin(), Published.end());
    std::sort(Wanted.begin(), Wanted.end());
    EXPECT_EQ(Published, Wanted);
    EXPECT_EQ(Barrel->MaxHealth, 1);

    // Both components reach the client on the barrel's channel.
    const uint32_t BarrelChannel = *ChannelOf(*Player.Connection, Barrel);
    ASSERT_TRUE(StepUntil(600, [&] {
        const FNetworkGUID Minigame = World->NetDriver->GuidCache.GetNetGUID(Component);
        const FNetworkGUID Ids = World->NetDriver->GuidCache.GetNetGUID(Options);
        return Minigame.IsValid() && Ids.IsValid() && Options->HoldUntil == 0.0f &&
               BlockArrived(*Player.Client, BarrelChannel, Minigame) && BlockArrived(*Player.Client, BarrelChannel, Ids);
    })) << "the barrel's components never reached the client";
    EXPECT_EQ(Player.Client->Unreadable, 0);
}

} // namespace device_prefabs_over_udp
} // namespace vorel::test
