// Counted grants into an inventory by the stack table's rules: topping up,
// single stacks, the quickbar limit (pickaxes never counted but refused on a
// full quickbar), dry runs, swap candidates and the two settings.

#include "TestKit/WorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Game/Items/ItemSettings.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

// Items of the generated tables, by the rule that matters here.
constexpr std::string_view Ammo999Single = "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium";
constexpr std::string_view Quick5 = "/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/"
                                    "Orvane_PlaysetGrenade_Instance_BuildTheBox.Orvane_PlaysetGrenade_Instance_BuildTheBox";
constexpr std::string_view Trap0 = "/Game/Orvane/Items/Traps/TID_Floor_Spikes_T03.TID_Floor_Spikes_T03";
constexpr std::string_view Pickaxe = "/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default";
constexpr std::string_view Unknown = "/Game/Test/Items/Nothing_Known.Nothing_Known";
constexpr std::string_view Guns[] = {
    "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common",
    "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Rare.WID_Assault_Vorel_Rare",
    "/Game/Orvane/Items/Weapons/WID_Shotgun_Vorel_Common.WID_Shotgun_Vorel_Common",
    "/Game/Orvane/Items/Weapons/WID_Shotgun_Vorel_Rare.WID_Shotgun_Vorel_Rare",
    "/Game/Orvane/Items/Weapons/WID_Sniper_Vorel_Bolt.WID_Sniper_Vorel_Bolt",
    "/Game/Orvane/Items/Weapons/WID_Pistol_Vorel_Common.WID_Pistol_Vorel_Common",
};

FZorvItemEntry Row(std::string_view Path, int32_t Count)
{
    FZorvItemEntry Entry;
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
    Entry.Count = Count;
    return Entry;
}

std::vector<std::pair<std::string, int32_t>> Contents(const AZorvInventory& Inventory)
{
    std::vector<std::pair<std::string, int32_t>> Rows;
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
        Rows.emplace_back(Entry.ItemDefinition->Name.ToString(), Entry.Count);
    return Rows;
}

std::string NameOf(std::string_view Path)
{
    return std::string(Path.substr(Path.rfind('.') + 1));
}

} // namespace

TEST(ItemStacks, GiveTopsUpThenStartsAtMostOneStack)
{
    using FRows = std::vector<std::pair<std::string_view, int32_t>>;
    struct FCase
    {
        const char* What;
        FRows Held;
        std::string_view Given;
        int32_t Count;
        int32_t Leftover;
        FRows After;
    };
    const FCase Cases[] = {
        {"nothing to give", {}, Quick5, 0, 0, {}},
        {"a negative count", {{Quick5, 1}}, Quick5, -4, 0, {{Quick5, 1}}},
        {"unknown items stack to one, a row each", {{Unknown, 1}}, Unknown, 3, 2, {{Unknown, 1}, {Unknown, 1}}},
        {"a single stack tops up and stops", {{Ammo999Single, 990}}, Ammo999Single, 30, 21, {{Ammo999Single, 999}}},
        {"a single stack starts once", {}, Ammo999Single, 30, 0, {{Ammo999Single, 30}}},
        {"a full single stack takes nothing", {{Ammo999Single, 999}}, Ammo999Single, 5, 5, {{Ammo999Single, 999}}},
        {"a stack of five tops up and starts one more", {{Quick5, 4}}, Quick5, 3, 0, {{Quick5, 5}, {Quick5, 2}}},
        {"one new stack per call", {}, Quick5, 12, 7, {{Quick5, 5}}},
        {"an over-full entry is left as it is", {{Quick5, 9}}, Quick5, 2, 0, {{Quick5, 9}, {Quick5, 2}}},
        {"a trap row of size 0 stacks to the trap size", {{Trap0, 990}}, Trap0, 20, 0, {{Trap0, 999}, {Trap0, 11}}},
        {"a full quickbar still tops up",
         {{Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Quick5, 3}},
         Quick5, 4, 2,
         {{Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Quick5, 5}}},
        {"a pickaxe held takes no slot",
         {{Pickaxe, 1}, {Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}},
         Guns[4], 1, 0,
         {{Pickaxe, 1}, {Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Guns[4], 1}}},
        {"a pickaxe is refused on a full quickbar",
         {{Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Guns[4], 1}},
         Pickaxe, 1, 1,
         {{Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Guns[4], 1}}},
        {"items without a slot fit a full quickbar",
         {{Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Guns[4], 1}},
         Ammo999Single, 40, 0,
         {{Guns[0], 1}, {Guns[1], 1}, {Guns[2], 1}, {Guns[3], 1}, {Guns[4], 1}, {Ammo999Single, 40}}},
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeWorldForTest();
        auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
        for (const auto& [Path, Count] : Case.Held) Inventory->Inventory.Add(Row(Path, Count));
        std::vector<int32_t> Keys;
        for (const FZorvItemEntry& Entry : Inventory->Inventory.Items) Keys.push_back(Entry.ReplicationKey);
        const int32_t ArrayKey = Inventory->Inventory.ArrayReplicationKey;
        const auto Before = Contents(*Inventory);
        const FZorvItemEntry Template = Row(Case.Given, 77); // its own count plays no part

        // The dry run decides as the real call does and changes nothing.
        EXPECT_EQ(ZorvItemStacks::Give(*Inventory, Template, Case.Count, true), Case.Leftover) << Case.What;
        EXPECT_EQ(Contents(*Inventory), Before) << Case.What;
        EXPECT_EQ(Inventory->Inventory.ArrayReplicationKey, ArrayKey) << Case.What;
        for (size_t Index = 0; Index < Keys.size(); ++Index)
            EXPECT_EQ(Inventory->Inventory.Items[Index].ReplicationKey, Keys[Index]) << Case.What;

        EXPECT_EQ(ZorvItemStacks::Give(*Inventory, Template, Case.Count, false), Case.Leftover) << Case.What;
        std::vector<std::pair<std::string, int32_t>> Want;
        for (const auto& [Path, Count] : Case.After) Want.emplace_back(NameOf(Path), Count);
        EXPECT_EQ(Contents(*Inventory), Want) << Case.What;
        EXPECT_EQ(Template.Count, 77);
        World->DisposeAsync().get();
    }
}

TEST(ItemStacks, ANewStackCopiesTheTemplateAndIsMarkedForReplication)
{
    auto World = MakeWorldForTest();
    auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
    FZorvItemEntry Template = Row(Guns[0], 1);
    Template.Durability = 0.5f;
    Template.Level = 3;
    Template.LoadedAmmo = 17;
    Template.OrderIndex = 4;
    Template.GameplayAbilitySpecHandle = 9;
    EXPECT_EQ(ZorvItemStacks::Give(*Inventory, Template, 1, false), 0);
    ASSERT_EQ(Inventory->Inventory.Items.size(), 1u);
    const FZorvItemEntry& Made = Inventory->Inventory.Items.front();
    EXPECT_NE(Made.ItemGuid, Template.ItemGuid);
    EXPECT_EQ(Made.ItemDefinition, Template.ItemDefinition);
    EXPECT_EQ(Made.Durability, 0.5f);
    EXPECT_EQ(Made.Level, 3);
    EXPECT_EQ(Made.LoadedAmmo, 17);
    EXPECT_EQ(Made.OrderIndex, -1);
    EXPECT_EQ(Made.GameplayAbilitySpecHandle, -1);
    EXPECT_NE(Made.ReplicationId, -1);
    EXPECT_EQ(Made.ReplicationKey, 1);
    World->DisposeAsync().get();
}

TEST(ItemStacks, RulesOfOneDefinition)
{
    // Paths compare without regard to letter case.
    const UObject* Shouted = UAssetRegistry::GetOrCreate(
        "/GAME/ORVANE/ITEMS/AMMO/AMMODATABULLETSMEDIUM.AmmoDataBulletsMedium");
    ASSERT_TRUE(ZorvItemStacks::Rule(*Shouted));
    EXPECT_EQ(*ZorvItemStacks::Rule(*Shouted), (FItemStackRule{999, true, false}));
    // A row of size 0 answers the trap size with its own single-stack rule.
    EXPECT_EQ(ZorvItemStacks::StackRule(UAssetRegistry::GetOrCreate(Trap0)), (ZorvItemStacks::FStackRule{999, false}));
    EXPECT_EQ(ZorvItemStacks::StackRule(nullptr), (ZorvItemStacks::FStackRule{1, false}));
    // Without a row: one per stack, and a quickbar slot only with weapon stats.
    const UObject* Nothing = UAssetRegistry::GetOrCreate(Unknown);
    EXPECT_FALSE(ZorvItemStacks::Rule(*Nothing));
    EXPECT_EQ(ZorvItemStacks::StackRule(Nothing), (ZorvItemStacks::FStackRule{1, false}));
    EXPECT_FALSE(ZorvItemStacks::OccupiesQuickbarSlot(*Nothing));
    const UObject* Elsewhere = UAssetRegistry::GetOrCreate("/Game/Elsewhere/WID_Rifle_Auto_T03.WID_Rifle_Auto_T03");
    EXPECT_FALSE(ZorvItemStacks::Rule(*Elsewhere));
    EXPECT_TRUE(ZorvItemStacks::OccupiesQuickbarSlot(*Elsewhere));
    // An object the asset registry did not make has no path and no row.
    UObject Plain;
    EXPECT_FALSE(ZorvItemStacks::Rule(Plain));

    EXPECT_TRUE(ZorvItemStacks::IsPickaxe(*UAssetRegistry::GetOrCreate(Pickaxe)));
    EXPECT_TRUE(ZorvItemStacks::IsPickaxe(*UAssetRegistry::GetOrCreate("/Game/X/Gold_PICKAXE_2.Gold_PICKAXE_2")));
    EXPECT_FALSE(ZorvItemStacks::IsPickaxe(*UAssetRegistry::GetOrCreate(Guns[0])));
}

TEST(ItemStacks, SettingValues)
{
    struct FCase
    {
        const char* Value;
        int32_t Trap;
        int32_t Slots;
    };
    const FCase Cases[] = {{nullptr, 999, 5}, {"50", 50, 50}, {" 7 ", 7, 7}, {"+7", 7, 7},   {"0", 999, 5},
                           {"-3", 999, 5},    {"7.5", 999, 5}, {"word", 999, 5}, {"", 999, 5}};
    for (const FCase& Case : Cases)
    {
        const std::string Text = Case.Value != nullptr ? Case.Value : "";
        const std::string* Given = Case.Value != nullptr ? &Text : nullptr;
        EXPECT_EQ(ItemSettings::TrapStackSize.Parse(Given), Case.Trap) << Text;

        auto World = Case.Value != nullptr ? MakeWorldForTest({{"INVENTORY_SLOTS", Case.Value}}) : MakeWorldForTest();
        auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
        EXPECT_EQ(ZorvItemStacks::SlotLimitFor(*Inventory), Case.Slots) << Text;
        World->DisposeAsync().get();
    }
    // The test process sets no TRAP_STACK_SIZE; an inventory in no world has five slots.
    EXPECT_EQ(ZorvItemStacks::TrapStackSize(), 999);
    AZorvInventory Loose;
    EXPECT_EQ(ZorvItemStacks::SlotLimitFor(Loose), 5);
}

TEST(ItemStacks, SevenSlotsTakeSevenGuns)
{
    auto World = MakeWorldForTest({{"INVENTORY_SLOTS", "7"}});
    auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
    for (std::string_view Gun : Guns) EXPECT_EQ(ZorvItemStacks::Give(*Inventory, Row(Gun, 1), 1, false), 0);
    EXPECT_EQ(ZorvItemStacks::Give(*Inventory, Row(Quick5, 1), 5, false), 0);
    EXPECT_EQ(ZorvItemStacks::OccupiedSlots(*Inventory), 7);
    EXPECT_EQ(ZorvItemStacks::Give(*Inventory, Row(Pickaxe, 1), 1, false), 1);
    World->DisposeAsync().get();
}

TEST(ItemStacks, SwapCandidateIsTheHeldQuickbarEntry)
{
    auto World = MakeWorldForTest();
    auto* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
    auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    auto* Weapon = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
    Inventory->Inventory.Add(Row(Guns[0], 1));
    Inventory->Inventory.Add(Row(Pickaxe, 1));
    Inventory->Inventory.Add(Row(Ammo999Single, 60));
    const UObject& Collected = *UAssetRegistry::GetOrCreate(Guns[1]);

    // Nobody holds anything.
    EXPECT_EQ(ZorvItemStacks::SwapCandidate(*Inventory, *Pawn, Collected), nullptr);
    Pawn->CurrentWeapon = Weapon;
    struct FCase
    {
        int HeldRow; // -1: a GUID no entry has
        const UObject* Collected;
        bool bCandidate;
    };
    const UObject* Ammo = UAssetRegistry::GetOrCreate(Ammo999Single);
    const FCase Cases[] = {{0, &Collected, true}, {0, Ammo, false}, {1, &Collected, false},
                           {2, &Collected, false}, {-1, &Collected, false}};
    for (const FCase& Case : Cases)
    {
        Weapon->ItemEntryGuid = Case.HeldRow >= 0 ? Inventory->Inventory.Items[size_t(Case.HeldRow)].ItemGuid : FGuid{};
        FZorvItemEntry* Candidate = ZorvItemStacks::SwapCandidate(*Inventory, *Pawn, *Case.Collected);
        if (Case.bCandidate)
            EXPECT_EQ(Candidate, &Inventory->Inventory.Items[size_t(Case.HeldRow)]) << Case.HeldRow;
        else
            EXPECT_EQ(Candidate, nullptr) << Case.HeldRow;
    }
    World->DisposeAsync().get();
}
