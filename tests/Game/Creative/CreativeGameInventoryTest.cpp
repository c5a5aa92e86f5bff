// A creative game's inventories: what stays through games, the items taken
// at the start and given back once the game is over, the game-starting
// inventory devices by team and plot, the switch that turns the clearing
// off, and arrivals through a portal.

#include "CreativeWorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "World/Pawn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorel::test
{
// Named: the creative tests share one unity file.
namespace game_inventory
{

using Devices = ZorvCreativeDevices;
using FItem = ZorvCreativeDevices::FDeviceItem;

constexpr std::string_view InventoryDevicePath =
    "/Game/Playset/Devices/Trap_Floor_GameStartingInventory.Trap_Floor_GameStartingInventory_C";
constexpr std::string_view Rifle = "/Game/Orvane/Items/Weapons/WID_Assault_Auto_Common.WID_Assault_Auto_Common";
constexpr std::string_view Shotgun = "/Game/Orvane/Items/Weapons/WID_Shotgun_Standard.WID_Shotgun_Standard";
constexpr std::string_view Pickaxe = "/Game/Orvane/Items/Weapons/Melee/Pickaxes/WID_Harvest_Pickaxe.WID_Harvest_Pickaxe";
constexpr std::string_view Wood = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
constexpr std::string_view Ammo = "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium";
constexpr std::string_view Grenade = "/Game/Orvane/Items/Consumables/Grenade/WID_Grenade.WID_Grenade";

FZorvItemEntry EntryOf(std::string_view Path)
{
    FZorvItemEntry Entry;
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
    Entry.Count = 1;
    return Entry;
}

TEST(CreativeGameInventory, WhatStaysThroughGames)
{
    const std::pair<std::string_view, bool> Cases[] = {
        {Pickaxe, true},
        {"/Game/Any/WID_HARVEST_Axe.WID_HARVEST_Axe", true},
        {"/Game/Building/BuildingItemData_Wood.BuildingItemData_Wood", true},
        {"/Game/Edit/EditTool.EditTool", true},
        {"/Game/Creative/WID_CreativeTool.wid_creativetool", true},
        {"/Game/Creative/WID_CreativeTool.WID_CreativeToolkit", false},
        {Wood, true},
        {Ammo, true},
        {"/Game/Tools/PICKAXES/Lucky.Lucky", true},
        {Rifle, false},
        {Grenade, false},
    };
    for (const auto& [Path, bStays] : Cases) EXPECT_EQ(Devices::StaysThroughGames(EntryOf(Path)), bStays) << Path;
}

class CreativeGameInventories : public FCreativeWorldTest
{
protected:
    void SetUp() override { StartOn({}); }
    void StartOn(std::vector<FSettingPair> Settings)
    {
        Settings.insert(Settings.begin(), {"CREATIVE_SAVES", "0"});
        StartWithOwner(std::move(Settings));
        Owner->Pawn->SetActorLocation(OnPlot(0));
        Visitor->Pawn->SetActorLocation(OnPlot(0, 500.0f));
        for (APlayerController* Each : {Owner, Visitor})
        {
            Each->WorldInventory->Inventory.Items.clear();
            for (std::string_view Path : {Pickaxe, Wood, Ammo, Rifle}) Give(*Each, Path);
        }
        Tick();
    }
    void Give(APlayerController& Controller, std::string_view Path)
    {
        ZorvItemStacks::Give(*Controller.WorldInventory, ZorvWeaponActorClasses::WorldLootEntry(Path, 1), 1, false);
    }
    // Sorted: the devices give in their table's order.
    static std::vector<std::string> Carrying(const APlayerController& Controller)
    {
        std::vector<std::string> Paths;
        for (const FZorvItemEntry& Entry : Controller.WorldInventory->Inventory.Items)
            Paths.emplace_back(UAssetRegistry::PathOf(Entry.ItemDefinition).value_or("?"));
        std::sort(Paths.begin(), Paths.end());
        return Paths;
    }
    static std::vector<std::string> Sorted(std::vector<std::string_view> Paths)
    {
        std::vector<std::string> Out(Paths.begin(), Paths.end());
        std::sort(Out.begin(), Out.end());
        return Out;
    }
    ABuildingTrap* Device(const FVector& At, std::vector<FItem> Items, std::string_view Team = {},
                          std::string_view ClassPath = InventoryDevicePath)
    {
        auto* Made = static_cast<ABuildingTrap*>(
            World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(ClassPath)));
        Made->TrapKind = ETrapKind::StartingInventory;
        Made->SetActorLocation(At);
        Devices::ItemsOf(World->GetSubsystem<Devices::FState>(), *Made) = std::move(Items);
        if (!Team.empty()) ZorvCreativeOptions::Set(*World, *Made, std::vector<ZorvCreativeOptions::FPair>{{"TeamSetting", std::string(Team)}});
        return Made;
    }
    AZorvMinigame& Game() { return *ZorvCreativeMinigame::GameOfPlot(*World, 0)->Minigame.Get(); }
    void Start() { Devices::OnGameStart(*World, Game(), {Owner, Visitor}); }
    void EndGame()
    {
        ZorvCreativeMinigame::SetState(*World, *ZorvCreativeMinigame::GameOfPlot(*World, 0), 0, 0.0f);
        Devices::Tick(*World, World->TimeSeconds);
    }
};

TEST_F(CreativeGameInventories, AGameTakesWhatDoesNotStayAndGivesItBackWhenOver)
{
    Visitor->PlayerState->TeamIndex = 4;
    Device(OnPlot(0, 1000.0f), {{std::string(Grenade), 2}});
    // The device's team "1" is the value 1, the players of TeamIndex 3.
    Device(OnPlot(0, 2000.0f), {{std::string(Shotgun), 1}}, "1");
    Device(OnPlot(0, 3000.0f), {});
    Device(OnPlot(1), {{std::string(Shotgun), 1}});
    FLogCapture Capture;
    Start();
    EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " starts the game without the 1 item(s) they carried."));
    EXPECT_EQ(Carrying(*Owner), Sorted({Pickaxe, Wood, Ammo, Grenade, Shotgun}));
    EXPECT_EQ(Carrying(*Visitor), Sorted({Pickaxe, Wood, Ammo, Grenade})) << "the value 1 is team index 3";
    ASSERT_EQ(World->GetSubsystem<Devices::FState>().Loadouts.size(), 2u);
    EXPECT_EQ(World->GetSubsystem<Devices::FState>().Loadouts[0].Carried, (std::vector<FItem>{{std::string(Rifle), 1}}));

    // During the results the game items stay.
    ZorvCreativeMinigame::SetState(*World, *ZorvCreativeMinigame::GameOfPlot(*World, 0), 8, 0.0f);
    Devices::Tick(*World, World->TimeSeconds);
    EXPECT_EQ(World->GetSubsystem<Devices::FState>().Loadouts.size(), 2u);
    EndGame();
    EXPECT_TRUE(World->GetSubsystem<Devices::FState>().Loadouts.empty());
    EXPECT_EQ(Carrying(*Owner), Sorted({Pickaxe, Wood, Ammo, Rifle}));
    EXPECT_TRUE(Capture.Contains("the game is over - " + Owner->Name.ToString() +
                                 " loses 2 game item(s) and has their 1 back."));
}

TEST_F(CreativeGameInventories, ADeviceGivesToThePlayersOfItsTeam)
{
    // The device's team labels are "All" 0 and "1" to "16" meaning 1 to 16,
    // the players of TeamIndex n + 2; the signal devices' "1" (value 0, every
    // player) must not leak in. Both the placed trap's class and the device
    // class read the one list.
    constexpr std::string_view PlacedPath =
        "/Game/Orvane/Creative/Devices/Trap_Floor_GameStartingInventory/Trap_Floor_GameStartingInventory.Trap_Floor_GameStartingInventory_C";
    struct FCase
    {
        const char* Name;
        std::string_view Team;
        bool bOwnerGets;
        bool bVisitorGets;
    };
    const FCase Cases[] = {
        {"unset gives to all", {}, true, true},
        {"All", "All", true, true},
        {"all in another case", "all", true, true},
        {"1 is TeamIndex 3", "1", true, false},
        {"2 is TeamIndex 4, nobody's", "2", false, false},
        {"16 is TeamIndex 18", "16", false, true},
        {"a raw number is its own value", "16.9", false, true},
    };
    Owner->PlayerState->TeamIndex = 3;
    Visitor->PlayerState->TeamIndex = 18;
    const auto Has = [&](const APlayerController& Controller) {
        const std::vector<std::string> Paths = Carrying(Controller);
        return std::find(Paths.begin(), Paths.end(), std::string(Grenade)) != Paths.end();
    };
    for (const std::string_view Path : {InventoryDevicePath, PlacedPath})
        for (const FCase& Case : Cases)
        {
            SCOPED_TRACE(std::string(Case.Name) + " on " + std::string(Path));
            ABuildingTrap* Made = Device(OnPlot(0, 1000.0f), {{std::string(Grenade), 1}}, Case.Team, Path);
            Start();
            EXPECT_EQ(Has(*Owner), Case.bOwnerGets);
            EXPECT_EQ(Has(*Visitor), Case.bVisitorGets);
            Made->Destroy();
            EndGame();
            ASSERT_FALSE(Has(*Owner) || Has(*Visitor)) << "the game items went back";
        }
}

TEST_F(CreativeGameInventories, APlayerCarryingOnlyWhatStaysKeepsItAll)
{
    Owner->WorldInventory->Inventory.Items.erase(Owner->WorldInventory->Inventory.Items.end() - 1);
    ASSERT_EQ(Carrying(*Owner), Sorted({Pickaxe, Wood, Ammo}));
    FLogCapture Capture;
    Start();
    EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " starts the game without the 0 item(s) they carried."));
    EXPECT_EQ(Carrying(*Owner), Sorted({Pickaxe, Wood, Ammo}));
    ASSERT_EQ(World->GetSubsystem<Devices::FState>().Loadouts.size(), 2u) << "recorded even when nothing was taken";
    EXPECT_TRUE(World->GetSubsystem<Devices::FState>().Loadouts[0].Carried.empty());
}

TEST_F(CreativeGameInventories, TwoDevicesGiveBothListsAndEliminatedPlayersGetTheirs)
{
    Visitor->PlayerState->bEliminated = true;
    Device(OnPlot(0, 1000.0f), {{std::string(Grenade), 1}});
    Device(OnPlot(0, 2000.0f), {{std::string(Shotgun), 1}});
    Start();
    for (APlayerController* Each : {Owner, Visitor})
    {
        const std::vector<std::string> Has = Carrying(*Each);
        EXPECT_NE(std::find(Has.begin(), Has.end(), std::string(Grenade)), Has.end());
        EXPECT_NE(std::find(Has.begin(), Has.end(), std::string(Shotgun)), Has.end());
    }
}

TEST_F(CreativeGameInventories, AGoneGameOrPlayerEndsTheRecord)
{
    Start();
    Visitor->Destroy();
    Game().Destroy();
    Devices::Tick(*World, World->TimeSeconds);
    EXPECT_TRUE(World->GetSubsystem<Devices::FState>().Loadouts.empty());
    EXPECT_EQ(Carrying(*Owner), Sorted({Pickaxe, Wood, Ammo, Rifle}));
}

TEST_F(CreativeGameInventories, AHeldWeaponIsUnequippedBeforeItGoes)
{
    APawn& Pawn = *Owner->Pawn.Get();
    const auto& Items = Owner->WorldInventory->Inventory.Items;
    const auto Held = std::find_if(Items.begin(), Items.end(), [](const FZorvItemEntry& Entry) {
        return UAssetRegistry::PathOf(Entry.ItemDefinition) == Rifle;
    });
    ASSERT_NE(Held, Items.end());
    Pawn.EquipInventoryItem(*Held);
    ASSERT_NE(Pawn.CurrentWeapon.Get(), nullptr);
    Start();
    EXPECT_EQ(Pawn.CurrentWeapon.Get(), nullptr);
}

TEST_F(CreativeGameInventories, ArrivalsLoseWhatTheyCarryForGood)
{
    Give(*Owner, Grenade);
    Give(*Owner, Shotgun);
    FLogCapture Capture;
    Devices::ClearOnArrival(*Owner);
    EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " arrives on the island without the 3 item(s) they carried."));
    EXPECT_EQ(Carrying(*Owner).size(), 3u);
    Devices::ClearOnArrival(*Owner);
    EXPECT_EQ(Capture.CountOf("arrives on the island"), 1u) << "nothing more to take";
}

TEST_F(CreativeGameInventories, ThePortalTakesWhatAnArrivalCarries)
{
    Give(*Owner, Grenade);
    FLogCapture Capture;
    Owner->Pawn->SetActorLocation(ZorvCreative::Plots()[1].PortalAt);
    Tick();
    EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " arrives on the island without the 2 item(s) they carried."));
    EXPECT_EQ(Carrying(*Owner), Sorted({Pickaxe, Wood, Ammo}));
}

class CreativeGameInventoriesKept : public CreativeGameInventories
{
protected:
    void SetUp() override
    {
        StartOn({{"CREATIVE_GAME_CLEAR_INVENTORY", "0"}, {"CREATIVE_ISLAND_CLEAR_INVENTORY", "0"}});
    }
};

TEST_F(CreativeGameInventoriesKept, WithTheIslandClearingOffThePortalTakesNothing)
{
    Owner->Pawn->SetActorLocation(ZorvCreative::Plots()[1].PortalAt);
    FLogCapture Capture;
    Tick();
    EXPECT_TRUE(Capture.Contains(" took portal ")) << "the arrival happened";
    EXPECT_EQ(Carrying(*Owner).size(), 4u);
}

TEST_F(CreativeGameInventoriesKept, WithTheClearingOffNothingIsTakenButDevicesStillGive)
{
    Device(OnPlot(0, 1000.0f), {{std::string(Grenade), 1}});
    Start();
    EXPECT_TRUE(World->GetSubsystem<Devices::FState>().Loadouts.empty());
    EXPECT_EQ(Carrying(*Owner).size(), 5u);
    EndGame();
    EXPECT_EQ(Carrying(*Owner).size(), 5u);
}

} // namespace game_inventory
} // namespace vorel::test
