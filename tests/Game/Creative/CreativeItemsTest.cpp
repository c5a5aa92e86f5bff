// The creative inventory: only the table's items, only in island editing,
// always in the table's count, built from the table's own path, and what
// does not fit is not given.

#include "Game/Creative/CreativeItems.h"

#include "Game/Creative/CreativeWorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"

#include <gtest/gtest.h>

#include <map>

namespace vorel::test
{
namespace
{

constexpr std::string_view Wood = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";

TEST(CreativeItemTable, HoldsItsCategoriesCountsAndTellingRows)
{
    EXPECT_EQ(ZorvCreativeItems::Count(), 638u);
    std::map<std::string_view, int> Categories;
    std::map<int32_t, int> Counts;
    int Grenades = 0;
    for (const FCreativeItemRow& Row : GCreativeItemRows)
    {
        ++Categories[Row.Category];
        ++Counts[Row.Count];
        Grenades += Row.Path.find("/PlaysetGrenadeInstances/") != std::string_view::npos;
    }
    EXPECT_EQ(Categories, (std::map<std::string_view, int>{
                              {"Consumables", 45}, {"Devices", 68}, {"Gallery", 237}, {"Prefabs", 167}, {"Weapons", 121}}));
    EXPECT_EQ(Counts[1], 582);
    EXPECT_EQ(Counts[5], 42);
    EXPECT_EQ(Counts[500], 3);
    EXPECT_EQ(Counts[100], 3);
    EXPECT_EQ(Counts[20], 1);
    EXPECT_EQ(Grenades, 441);
    const std::tuple<std::string_view, std::string_view, int32_t> Telling[] = {
        {Wood, "Consumables", 500},
        {"/Game/Orvane/Items/Ammo/OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight", "Consumables", 100},
        {"/Game/Orvane/Items/Traps/TID_Floor_Player_Launch_Pad_Orvane.TID_Floor_Player_Launch_Pad_Orvane", "Devices", 5},
        {"/Game/Orvane/Items/Consumables/PlaysetGrenade/PlaysetGrenadeInstances/"
         "Creative_PlaysetGrenade_Instance_CP_Devices_RoundSettings.Creative_PlaysetGrenade_Instance_CP_Devices_RoundSettings",
         "Devices", 1},
    };
    for (const auto& [Path, Category, Count] : Telling)
    {
        const ZorvCreativeItems::FItem* Item = ZorvCreativeItems::Find(Path);
        ASSERT_NE(Item, nullptr) << Path;
        EXPECT_EQ(Item->Category, Category);
        EXPECT_EQ(Item->Count, Count);
    }
}

// Every trap the creative inventory grants is a trap of the trap table: held
// with its trap tool, and placed as the table says.
TEST(CreativeItemTable, EveryTrapItGrantsIsHeldWithItsTrapTool)
{
    int Traps = 0;
    for (const FCreativeItemRow& Row : GCreativeItemRows)
    {
        if (!Row.Path.starts_with("/Game/Orvane/Items/Traps/")) continue;
        ++Traps;
        EXPECT_EQ(Row.Category, "Devices") << Row.Path;
        UObject* Item = UAssetRegistry::GetOrCreate(Row.Path);
        const FTrapDef* Def = ZorvTraps::For(Item);
        ASSERT_NE(Def, nullptr) << Row.Path;
        EXPECT_EQ(Def->ItemPath, Row.Path);
        ASSERT_TRUE(Def->ToolClass.has_value()) << Row.Path;
        UClass* Class = ZorvWeaponActorClasses::ClassFor(Item);
        ASSERT_NE(Class, nullptr) << Row.Path;
        EXPECT_EQ(*Class->ClassPath, *Def->ToolClass);
        EXPECT_LE(Row.Count, ZorvItemStacks::StackRule(Item).MaxStack) << Row.Path;
    }
    EXPECT_EQ(Traps, 31);
}

class CreativeItems : public FCreativeWorldTest
{
protected:
    void StartEditing()
    {
        FPeerLog::Reset();
        StartWithOwner();
        Owner->bIsCreativeModeEnabled = true;
        // The login's building materials out of the way.
        std::erase_if(Inventory().Inventory.Items, [](const FZorvItemEntry& Entry) {
            return Entry.ItemDefinition == UAssetRegistry::GetOrCreate(Wood);
        });
    }
    AZorvInventory& Inventory() { return *Owner->WorldInventory.Get(); }
    int32_t WoodHeld()
    {
        int32_t Count = 0;
        for (const FZorvItemEntry& Entry : Inventory().Inventory.Items)
            if (Entry.ItemDefinition == UAssetRegistry::GetOrCreate(Wood)) Count += Entry.Count;
        return Count;
    }
    void Hold(int32_t Count)
    {
        ZorvItemStacks::Give(Inventory(), ZorvWeaponActorClasses::WorldLootEntry(Wood, Count), Count, false);
    }
};

TEST_F(CreativeItems, TheTablesCountIsGivenWhateverTheClientAsks)
{
    StartEditing();
    FLogCapture Log;
    // Another spelling of the path is the table's item, built from the table's path.
    ZorvCreativeItems::Give(*Owner, std::string("/game/items/resourcepickups/wooditemdata.WOODITEMDATA"), 999);
    EXPECT_EQ(WoodHeld(), 500);
    EXPECT_TRUE(Log.Contains("took 500/500 x " + std::string(Wood) + " (Consumables; the client asked for 999)."));
}

TEST_F(CreativeItems, WhatDoesNotFitIsNotGiven)
{
    StartEditing();
    Hold(799);
    FLogCapture Log;
    const int32_t Before = Inventory().NetUpdateCounter;
    ZorvCreativeItems::Give(*Owner, std::string(Wood), 1);
    EXPECT_EQ(WoodHeld(), 999);
    EXPECT_TRUE(Log.Contains("took 200/500 x " + std::string(Wood) + " (Consumables; the client asked for 1) - the rest did not fit."));
    EXPECT_GT(Inventory().NetUpdateCounter, Before) << "what went in is sent at once";
    const int32_t Full = Inventory().NetUpdateCounter;
    ZorvCreativeItems::Give(*Owner, std::string(Wood), 1);
    EXPECT_TRUE(Log.Contains("took 0/500 x"));
    EXPECT_EQ(Inventory().NetUpdateCounter, Full) << "nothing changed, nothing flushed";
}

TEST_F(CreativeItems, RefusalsNameWhatWasAskedFor)
{
    StartEditing();
    FLogCapture Log;
    ZorvCreativeItems::Give(*Owner, std::nullopt, 3);
    EXPECT_TRUE(Log.Contains(Owner->Name.ToString() + " asked for an item the server could not name - ignored."));
    ZorvCreativeItems::Give(*Owner, std::string("/Game/Not/Listed.Listed"), 1);
    EXPECT_TRUE(Log.Contains("asked for /Game/Not/Listed.Listed, which CreativeItemDefList does not list - refused."));
    // On the island but not editing it.
    Owner->bIsCreativeModeEnabled = false;
    Owner->Pawn->SetActorLocation(OnPlot(0));
    ZorvCreativeItems::Give(*Owner, std::string(Wood), 1);
    EXPECT_TRUE(Log.Contains("asked for " + std::string(Wood) + " outside their own island - refused."));
    EXPECT_EQ(WoodHeld(), 0);
}

} // namespace
} // namespace vorel::test
