// A scripted client over loopback UDP claims its plot, and the island's save
// brings an item spawner and a game-starting inventory device onto it, named
// by their device classes. Its start request walks the plot's game to play:
// the inventory device gives the client its list (the rows reach the
// client's inventory channel) and the spawner puts its item out beside it
// (the pickup reaches the client). A save written while the two devices went
// by older class names brings the same devices.

#include "../../Channels/Actor/WatchedActors.h"
#include "../Items/InventoryDeltaReader.h"
#include "Game/Creative/CreativeFilesTestKit.h"
#include "Game/Creative/CreativeWorldTestKit.h"
#include "TestKit/ChannelLookup.h"
#include "TestKit/ClientRpcEncoder.h"
#include "TestKit/UdpJoinTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ObjectPathName.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativeSaves.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Replication/NativeClassNetCache.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::test
{
namespace item_devices_over_udp
{

namespace fs = std::filesystem;

constexpr std::string_view AccountHex = "0123456789abcdef0123456789abcdef";
constexpr std::string_view Grenade = "/Game/Orvane/Items/Consumables/Grenade/Orvane_Grenade.Orvane_Grenade";
constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Rifle_Auto_T03.WID_Rifle_Auto_T03";

// Where the trap table keeps a device class, by its short name.
std::string TableClassPath(std::string_view Short)
{
    for (const FTrapDef& Def : ZorvTraps::Defs())
        if (ObjectNameOfPath(Def.ActorClass) == Short) return Def.ActorClass;
    return {};
}

class CreativeItemDevicesOverUdp : public FUdpJoinTest
{
protected:
    void SetUp() override { Folder = NewTestFolder("vorel-item-devices-udp"); }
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
            Step();
            if (Done()) return true;
        }
        return false;
    }
    // One save line of a device, where the island's save writes it: the
    // class path, the place about the plot's centre, no turn, unit scale,
    // "Trap" and the options text.
    static std::string DeviceLine(std::string_view ClassPath, float X, std::vector<ZorvCreativeOptions::FPair> Options)
    {
        return fmt::format("{}\t{},0,100\t0,0,0\t1,1,1\tTrap\t{}\n", ClassPath, X, ZorvCreativeOptions::Encode(Options));
    }
    // A creative hub saving into the test's folder, an island save left by
    // an earlier server (one save per account) naming the two devices, and
    // the client joined on the hub until its plot is claimed and the save's
    // devices stand on it.
    void JoinWithSavedDevices(std::string_view SpawnerClass, std::string_view InventoryClass)
    {
        bKeepAliveWhilePumping = true;
        Listen({{"NET_CONNECTION_TIMEOUT", "60"},
                {"FORAGED_ITEMS", "0"},
                {"LLAMAS_ENABLED", "0"},
                {"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)},
                {"CREATIVE_ASSUME_LEVEL", "1"},
                {"CREATIVE_SAVE_DIR", Folder.string()}});
        const std::string Account = "QUAR:" + std::string(AccountHex);
        const std::string Save =
            DeviceLine(SpawnerClass, 1500.0f,
                       {{"__VorelItems", std::string(Grenade) + "*3"}, {"InitialSpawnDelay", "0"}}) +
            DeviceLine(InventoryClass, -1500.0f,
                       {{"__VorelItems", std::string(Rifle) + "*1|" + std::string(Grenade) + "*2"}});
        ASSERT_FALSE(ZorvCreativeSaves::WriteWhole(ZorvCreativeSaves::LegacyFileFor(*World, Account), Save));
        ASSERT_NO_FATAL_FAILURE(JoinPlayer(Player, "Builder", ZorvCreative::HubSpawn(*World), "Foo",
                                           FScriptedClient::FLoginId{"QUAR", std::string(AccountHex)}));
        APlayerController& Controller = *Player.Controller;
        ASSERT_TRUE(StepUntil(300, [&] {
            return Controller.OwnedPortal.IsValid() && ChannelOf(*Player.Connection, &Controller).has_value();
        })) << "no plot was given";
        ASSERT_TRUE(StepUntil(300, [&] {
            Spawner = Inventory = nullptr;
            for (ABuildingActor* Actor : ZorvCreativeSaves::ActorsOn(*World, 0))
                if (auto* Trap = dynamic_cast<ABuildingTrap*>(Actor))
                {
                    if (Trap->TrapKind == ETrapKind::ItemSpawner) Spawner = Trap;
                    if (Trap->TrapKind == ETrapKind::StartingInventory) Inventory = Trap;
                }
            return Spawner != nullptr && Inventory != nullptr;
        })) << "the save's devices never stood on the plot with their kinds";
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        Player.Pawn->SetActorLocation(FVector{Centre.X, Centre.Y, Centre.Z + 200.0f});
    }
    // The client's start request, until the plot's game is in progress.
    void StartGame()
    {
        ZorvCreativeMinigame::FGame* Game = ZorvCreativeMinigame::GameOf(*World, *Player.Controller);
        ASSERT_NE(Game, nullptr);
        const AZorvMinigame* Minigame = Game->Minigame.Get();
        ASSERT_NE(Minigame, nullptr);
        const FClassNetCache& Chain = NativeClassNetCache::Get(ActorChannelWriters::NetCacheFactsOf(*Player.Controller));
        FClientField Field{uint32_t(Chain.GetFromName("ServerStartMinigame")->FieldNetIndex), {}, {}};
        FClientBits Bits;
        AppendBlock(Bits, {&Field}, uint32_t(Chain.GetMaxIndex()));
        const std::vector<uint8_t> Bytes = Bits.Bytes();
        Player.Client->SendActorBunch(*ChannelOf(*Player.Connection, Player.Controller), Bytes.data(), Bits.Num(), true);
        ASSERT_TRUE(StepUntil(900, [&] { return Minigame->CurrentState == ZorvCreativeMinigame::InProgress; }))
            << "state " << int(Minigame->CurrentState);
        // The start may have moved the player: back near the centre.
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        Player.Pawn->SetActorLocation(FVector{Centre.X, Centre.Y, Centre.Z + 200.0f});
    }
    // Both devices do their part in the game, and the client sees it.
    void PlayAndSeeBothDevices()
    {
        AZorvInventory* Held = Player.Controller->WorldInventory.Get();
        ASSERT_NE(Held, nullptr);
        ASSERT_TRUE(StepUntil(300, [&] { return ChannelOf(*Player.Connection, Held).has_value(); }));
        const uint32_t InventoryChannel = *ChannelOf(*Player.Connection, Held);
        const size_t BunchesBefore = JoinedBunchesOn(InventoryChannel, Player.Client->ChannelBunches).size();
        ASSERT_NO_FATAL_FAILURE(StartGame());

        // The game-starting inventory device gave its list.
        const auto Holds = [&](std::string_view Path, int32_t Count) {
            for (const FZorvItemEntry& Entry : Held->Inventory.Items)
                if (UAssetRegistry::PathOf(Entry.ItemDefinition) == Path && Entry.Count == Count) return true;
            return false;
        };
        EXPECT_TRUE(Holds(Rifle, 1));
        EXPECT_TRUE(Holds(Grenade, 2));
        bool bRifle = false, bGrenades = false;
        ASSERT_TRUE(StepUntil(300, [&] {
            const std::vector<FJoinedChannelBunch> Updates = JoinedBunchesOn(InventoryChannel, Player.Client->ChannelBunches);
            bRifle = bGrenades = false;
            int32_t Rows = 0;
            for (size_t Index = BunchesBefore; Index < Updates.size(); ++Index)
                for (const RepTest::FDecodedItem& Row : InventoryRowsOf(Updates[Index], *Held))
                {
                    ++Rows;
                    for (const RepTest::FDecodedCommand& Command : Row.Commands)
                    {
                        bGrenades |= Command.Name == "Count" && Command.Value.Int == 2;
                        bRifle |= Command.Name == "Count" && Command.Value.Int == 1;
                    }
                }
            return bRifle && bGrenades && Rows >= 2;
        })) << "the given rows never reached the client (rifle " << bRifle << ", grenades " << bGrenades << ")";

        // The spawner put its item out beside it, and the client was shown it.
        const auto& Spawned = World->GetSubsystem<ZorvCreativeDevices::FState>().Spawned;
        ASSERT_TRUE(StepUntil(300, [&] { return !Spawned.empty(); })) << "the spawner put nothing out";
        const TWeakObjectPtr<AZorvPickup> Pickup = Spawned.front().Pickup;
        ASSERT_TRUE(Pickup.IsValid());
        ASSERT_TRUE(Pickup->PrimaryPickupItemEntry.has_value());
        EXPECT_EQ(UAssetRegistry::PathOf(Pickup->PrimaryPickupItemEntry->ItemDefinition), Grenade);
        EXPECT_EQ(Pickup->PrimaryPickupItemEntry->Count, 3);
        const FVector Beside{Spawner->Location.X, Spawner->Location.Y + 256.0f, Spawner->Location.Z + 60.0f};
        EXPECT_LT(FVector::DistSquared(Pickup->Location, Beside), 1.0f);
        // A resting pickup soon goes dormant and its channel closes, so what
        // counts is that the client was sent the actor's opening bunch.
        const FNetworkGUID PickupGuid = World->NetDriver->GuidCache.GetNetGUID(Pickup.Get());
        ASSERT_TRUE(PickupGuid.IsValid());
        ASSERT_TRUE(StepUntil(500, [&] { return OpenedOnClient(PickupGuid); })) << "the pickup never reached the client";
        EXPECT_EQ(Player.Client->Unreadable, 0);
    }

    // Whether an actor channel opened on the client for the actor.
    bool OpenedOnClient(FNetworkGUID Guid) const
    {
        for (FJoinedChannelBunch& Bunch : JoinChannelBunches(Player.Client->ChannelBunches))
        {
            if (!Bunch.bOpen) continue;
            FBitReader Reader(std::span<uint8_t>(Bunch.Bytes), Bunch.NumBits);
            FNetworkGUID Actor, Archetype;
            ReadNewActorHeader(Reader, Actor, Archetype);
            if (Actor == Guid) return true;
        }
        return false;
    }

    fs::path Folder;
    FUdpPlayer Player;
    ABuildingTrap* Spawner = nullptr;
    ABuildingTrap* Inventory = nullptr;
};

TEST_F(CreativeItemDevicesOverUdp, SavedDevicesOfTheirOwnClassesSpawnAndGiveInTheGame)
{
    const std::string SpawnerClass = TableClassPath("Trap_Floor_Minigame_Spawner_C");
    const std::string InventoryClass = TableClassPath("Trap_Floor_GameStartingInventory_C");
    ASSERT_FALSE(SpawnerClass.empty());
    ASSERT_FALSE(InventoryClass.empty());
    ASSERT_NO_FATAL_FAILURE(JoinWithSavedDevices(SpawnerClass, InventoryClass));
    EXPECT_EQ(*Spawner->Class->ClassPath, SpawnerClass);
    EXPECT_EQ(*Inventory->Class->ClassPath, InventoryClass);
    ASSERT_NO_FATAL_FAILURE(PlayAndSeeBothDevices());
}

// An island saved while the devices' classes had names of their own: each
// comes back as the device it was, under its class of today.
TEST_F(CreativeItemDevicesOverUdp, ASaveOfTheOlderClassNamesBringsTheSameDevices)
{
    ASSERT_NO_FATAL_FAILURE(JoinWithSavedDevices(
        "/Game/Orvane/Creative/Devices/Device_Floor_ItemSpawner/Device_Floor_ItemSpawner.Device_Floor_ItemSpawner_C",
        "/Game/Orvane/Creative/Devices/Device_Floor_StartingInventory/"
        "Device_Floor_StartingInventory.Device_Floor_StartingInventory_C"));
    EXPECT_EQ(ObjectNameOfPath(*Spawner->Class->ClassPath), "Trap_Floor_Minigame_Spawner_C");
    EXPECT_EQ(ObjectNameOfPath(*Inventory->Class->ClassPath), "Trap_Floor_GameStartingInventory_C");
    ASSERT_NO_FATAL_FAILURE(PlayAndSeeBothDevices());
}

} // namespace item_devices_over_udp
} // namespace vorel::test
