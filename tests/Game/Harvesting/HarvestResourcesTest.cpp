// The harvest tables and their lookups: stems, resolution by the last
// segment, the missing-stem report (once per stem, 40 stems at most), row
// splitting, the amount rules and their rounding, the generated tables'
// shape and their cover of the map's harvestable actors, and the three ways
// a grant ends.

#include "../../Net/AllocationCounter.h"
#include "TestKit/MatchTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Data/HarvestRows.h"
#include "Game/Building/MapProps.h"
#include "Game/Harvesting/HarvestResources.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace HarvestResourcesTests
{

using H = ZorvHarvestResources;

constexpr std::string_view WoodPath = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
constexpr std::string_view StonePath = "/Game/Items/ResourcePickups/StoneItemData.StoneItemData";

std::string Lower(std::string_view Text)
{
    std::string Out(Text);
    std::transform(Out.begin(), Out.end(), Out.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Out;
}

bool EndsInDigit(std::string_view Text) { return !Text.empty() && Text.back() >= '0' && Text.back() <= '9'; }

TEST(HarvestStem, CutsTheTrailingDigitsWithOneUnderscoreThenTrailingUnderscores)
{
    const std::pair<std::string_view, std::string_view> Cases[] = {
        {"Widget_12", "Widget"},   {"Widget12", "Widget"},    {"Widget13_4", "Widget13"}, {"Widget__7", "Widget"},
        {"Widget_12_", "Widget_12"}, {"Widget_C", "Widget_C"}, {"42", ""},                {"", ""},
        {"Widget13__4", "Widget13"}, {"Widget13_", "Widget13"}, {"___", ""},              {"_7", ""},
    };
    for (const auto& [Text, Stem] : Cases) EXPECT_EQ(H::Stem(Text), Stem) << Text;
}

TEST(HarvestResolve, OnlyTheLastSegmentsStemCounts)
{
    // A stone kit wall: every form of its name resolves alike.
    const H::FResolved Wall{StonePath, "Normal", "LDBuildingNormal"};
    struct FCase
    {
        std::string_view Name;
        std::optional<H::FResolved> Expected;
    };
    const FCase Cases[] = {
        {"/Game/Vorel/Maps/Towns/Ash.Ash:PersistentLevel.PBWA_S1_Solid_C_12", Wall},
        {"PBWA_S1_Solid_C_12", Wall},
        {"PBWA_S1_Solid_C", Wall},
        {"pbwa_s1_solid_c_3", Wall},
        {"PBWA_S1_Solid_C_12.", std::nullopt},
        {"", std::nullopt},
        {"Maps.42", std::nullopt},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(H::Resolve(Case.Name), Case.Expected) << Case.Name;
    EXPECT_EQ(H::ResolveHit("Level.PBWA_S1_Solid_C_12"), (H::FResolvedHit{StonePath, 10}));
    EXPECT_EQ(H::MaxHealthFor("Level.Level:PersistentLevel.PBWA_S1_Solid_C_12"), 300);
    EXPECT_EQ(H::MaxHealthFor("PBWA_S1_Solid_C_12."), std::nullopt);
}

TEST(HarvestResolve, AKeyEndingInDigitsIsReachedOnlyThroughAnUnderscoreAndDigits)
{
    // A generated row whose key ends in a digit and whose stem is no key.
    std::set<std::string> Keys;
    for (const FHarvestRowText& Row : HarvestRowData::Rows()) Keys.insert(Lower(Row.Stem));
    const FHarvestRowText* Found = nullptr;
    for (const FHarvestRowText& Row : HarvestRowData::Rows())
        if (EndsInDigit(Row.Stem) && !Keys.contains(Lower(H::Stem(Row.Stem))))
        {
            Found = &Row;
            break;
        }
    ASSERT_NE(Found, nullptr);
    const std::string Key(Found->Stem);
    EXPECT_EQ(H::Resolve(Key), std::nullopt) << Key << " is not its own stem";
    for (const std::string& Name : {Key + "_4", Key + "__4", Key + "_", "Level.Level:PersistentLevel." + Key + "_17"})
    {
        const std::optional<H::FResolved> Resolved = H::Resolve(Name);
        ASSERT_TRUE(Resolved.has_value()) << Name;
        EXPECT_EQ(Resolved->Curve, H::SplitRow(Found->Row).Curve) << Name;
    }
}

TEST(HarvestResolve, AMissingStemIsReportedOnceAndOnlyForTheFirstFortyOfTheProcess)
{
    // Stems no table has, fresh to this process. Other tests of the process
    // may have recorded missing stems before; the report's bound is the
    // process's, so the cases count from what is recorded already.
    const auto Missing = [](int Index) { return fmt::format("Unlisted_Harvest_Probe_{}x", Index); };
    const auto Line = [](std::string_view Stem) {
        return fmt::format("ZorvHarvestResources: '{}' yields no resource (not in the generated table)", Stem);
    };
    FLogCapture Capture;
    const size_t Before = H::WarnedStemCount();
    ASSERT_LE(Before, H::MissingStemsReported);
    const bool bRoomLeft = Before < H::MissingStemsReported;
    EXPECT_EQ(H::Resolve("Level.Level:PersistentLevel." + Missing(0) + "_3"), std::nullopt);
    EXPECT_EQ(Capture.CountOf(Line(Missing(0))), bRoomLeft ? 1u : 0u);
    // Again, in another case, and through the other lookups: no new line.
    EXPECT_EQ(H::Resolve(Lower(Missing(0))), std::nullopt);
    EXPECT_EQ(H::AmountForHit(Missing(0) + "_9", 50), std::nullopt);
    EXPECT_EQ(H::MaxHealthFor(Missing(0)), std::nullopt);
    EXPECT_EQ(Capture.CountOf("' yields no resource"), bRoomLeft ? 1u : 0u);
    // Up to the 40th distinct stem of the process each is reported once;
    // past it none is, and none is recorded.
    const int Remaining = int(H::MissingStemsReported - H::WarnedStemCount());
    for (int Index = 1; Index <= Remaining + 5; ++Index) H::Resolve(Missing(Index));
    const size_t Reported = size_t(bRoomLeft) + size_t(Remaining);
    EXPECT_EQ(Capture.CountOf("' yields no resource"), Reported);
    if (Remaining > 0)
    {
        EXPECT_TRUE(Capture.Contains(Line(Missing(Remaining))));
    }
    EXPECT_FALSE(Capture.Contains(Line(Missing(Remaining + 1))));
    EXPECT_EQ(H::WarnedStemCount(), H::MissingStemsReported);
    H::Resolve(Missing(Remaining + 1));
    H::Resolve(Missing(1));
    EXPECT_EQ(Capture.CountOf("' yields no resource"), Reported);
}

TEST(HarvestResolve, LookupsOfAHitAllocateNothing)
{
    const std::string Names[] = {"/Game/Vorel/Maps/Foliage/Region_3_4.Region_3_4:PersistentLevel.Tree_Pine_03_12",
                                 "/Game/Vorel/Maps/Towns/Ash.Ash:PersistentLevel.PBWA_M2_Floor_C_40", "Rock_Slab_7",
                                 "Level.Level:PersistentLevel.Prop_Car_3"};
    for (const std::string& Name : Names) ASSERT_TRUE(H::ResolveHit(Name).has_value()) << Name;
    FAllocationScope Scope;
    int64_t Sum = 0;
    for (const std::string& Name : Names)
    {
        Sum += H::Stem(Name).size();
        Sum += H::Resolve(Name)->Curve.size();
        Sum += H::ResolveHit(Name)->AmountPerHit;
        Sum += H::MaxHealthFor(Name).value_or(0);
        Sum += H::AmountForHit(Name, 30).value_or(0);
    }
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_GT(Sum, 0);
}

TEST(HarvestRows, ShortRowsTakeTheDefaultTierAndAnEmptyCurve)
{
    struct FCase
    {
        std::string_view Row;
        H::FResolved Parts;
    };
    const FCase Cases[] = {
        {"Stone|High|PropStoneHigh", {"Stone", "High", "PropStoneHigh"}},
        {"Wood", {"Wood", "Medium", ""}},
        {"Wood|Low", {"Wood", "Low", ""}},
        {"Metal|Low|Prop|Extra", {"Metal", "Low", "Prop|Extra"}},
        {"|Low|", {"", "Low", ""}},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(H::SplitRow(Case.Row), Case.Parts) << Case.Row;
}

TEST(HarvestAmounts, TheCurveRoundsToEvenAndAtLeastOneElseTheTierElseThree)
{
    struct FCase
    {
        std::string_view Tier;
        std::string_view Curve;
        int32_t Amount;
    };
    const FCase Cases[] = {
        {"Low", "ResourceNone", 1},       {"Normal", "LDBuildingThick", 22}, {"VeryHigh", "NoSuchCurve", 7},
        {"NoSuchTier", "NoSuchCurve", 3}, {"veryhigh", "", 7},               {"Low", "ldbuildingnormal", 10},
        {"Thick", "ResourceWoodVeryHigh", 107},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(H::AmountFor(Case.Tier, Case.Curve), Case.Amount) << Case.Tier << " " << Case.Curve;
    EXPECT_EQ(H::Resolve("Level.prop_car_3")->ItemDefinitionPath,
              "/Game/Items/ResourcePickups/MetalItemData.MetalItemData");
}

TEST(HarvestAmounts, AHitsShareOfTheMaxHealthRoundsToEvenAtLeastOne)
{
    // A stone kit wall: 10 per hit, 300 max health.
    const std::string Wall = "Level.Level:PersistentLevel.PBWA_S1_Solid_C_5";
    struct FCase
    {
        int32_t Damage;
        std::optional<int32_t> Amount;
    };
    const FCase Cases[] = {{75, 2},  {105, 4},           {20, 1},           {1, 1},
                           {300, 10}, {0, std::nullopt}, {-5, std::nullopt}, {2147483647, 71582792}};
    for (const FCase& Case : Cases) EXPECT_EQ(H::AmountForHit(Wall, Case.Damage), Case.Amount) << Case.Damage;
    // A frail prop whose per-hit amount passes its max health: the largest
    // hit's share passes int32 and saturates instead of overflowing.
    size_t Saturated = 0;
    for (const FMaxHealthRow& Row : HarvestRowData::MaxHealth())
    {
        const std::string Name = std::string(Row.Stem) + "_1";
        const std::optional<H::FResolved> Resolved = H::Resolve(Name);
        if (!Resolved || H::AmountFor("", Resolved->Curve) <= Row.MaxHealth) continue;
        EXPECT_EQ(H::AmountForHit(Name, 2147483647), 2147483647) << Name;
        ++Saturated;
    }
    EXPECT_GT(Saturated, 0u);
}

TEST(HarvestTables, TheGeneratedRowsHaveTheTablesShape)
{
    const std::span<const FHarvestRowText> Rows = HarvestRowData::Rows();
    const std::span<const FMaxHealthRow> Healths = HarvestRowData::MaxHealth();
    ASSERT_EQ(Rows.size(), 8621u);
    ASSERT_EQ(Healths.size(), 9473u);
    std::set<std::string> RowKeys;
    std::map<std::string, int> Resources;
    std::map<std::string, int> Tiers;
    std::set<std::string> Curves;
    int Cross = 0;
    int Digits = 0;
    for (const FHarvestRowText& Row : Rows)
    {
        EXPECT_TRUE(RowKeys.insert(Lower(Row.Stem)).second) << Row.Stem;
        EXPECT_GE(Row.Stem.size(), 4u);
        EXPECT_LE(Row.Stem.size(), 48u);
        EXPECT_EQ(Row.Stem.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
                  std::string_view::npos)
            << Row.Stem;
        EXPECT_NE(Row.Stem.back(), '_') << Row.Stem;
        Digits += EndsInDigit(Row.Stem);
        const H::FResolved Parts = H::SplitRow(Row.Row);
        EXPECT_EQ(std::count(Row.Row.begin(), Row.Row.end(), '|'), 2) << Row.Row;
        ++Resources[std::string(Parts.ItemDefinitionPath)];
        ++Tiers[std::string(Parts.Tier)];
        Curves.insert(std::string(Parts.Curve));
        for (const std::string_view Material : {"Wood", "Stone", "Metal"})
            Cross += Parts.Curve.find(Material) != std::string_view::npos && Parts.ItemDefinitionPath != Material;
    }
    EXPECT_EQ(Resources, (std::map<std::string, int>{{"Wood", 3390}, {"Metal", 2684}, {"Stone", 2547}}));
    EXPECT_EQ(Tiers, (std::map<std::string, int>{{"Normal", 3935}, {"Medium", 1842}, {"High", 1234}, {"Low", 1160},
                                                  {"Thick", 363}, {"VeryHigh", 87}}));
    EXPECT_EQ(Curves.size(), 27u);
    for (const char* Unused : {"ResourceHigh", "ResourceLow", "ResourceMedium", "ResourceSmall", "ResourceSuper"})
        EXPECT_FALSE(Curves.contains(Unused)) << Unused;
    for (const std::string& Curve : Curves) EXPECT_GE(H::AmountFor("", Curve), 1) << Curve;
    EXPECT_EQ(Cross, 98);
    EXPECT_EQ(Digits, 6680);

    std::set<std::string> HealthKeys;
    std::map<int32_t, int> Values;
    int HealthDigits = 0;
    int Both = 0;
    size_t Longest = 0;
    for (const FMaxHealthRow& Row : Healths)
    {
        EXPECT_TRUE(HealthKeys.insert(Lower(Row.Stem)).second) << Row.Stem;
        EXPECT_GE(Row.Stem.size(), 4u);
        Longest = std::max(Longest, Row.Stem.size());
        HealthDigits += EndsInDigit(Row.Stem);
        Both += RowKeys.contains(Lower(Row.Stem));
        ++Values[Row.MaxHealth];
        EXPECT_TRUE(Row.MaxHealth == 1 || Row.MaxHealth % 5 == 0) << Row.Stem << " " << Row.MaxHealth;
    }
    EXPECT_EQ(Longest, 56u);
    EXPECT_EQ(HealthDigits, 7353);
    EXPECT_EQ(Both, 8608);
    EXPECT_EQ(Rows.size() - size_t(Both), 13u);
    EXPECT_EQ(Healths.size() - size_t(Both), 865u);
    EXPECT_EQ(Values.size(), 39u);
    EXPECT_EQ(Values.begin()->first, 1);
    EXPECT_EQ(Values.begin()->second, 1);
    EXPECT_EQ(Values.rbegin()->first, 100000);
    EXPECT_EQ(Values.rbegin()->second, 49);
}

TEST(HarvestTables, EveryHarvestableActorOfTheMapHasARowAndAMaxHealth)
{
    ASSERT_GT(ZorvMapProps::Count(), 0);
    size_t Harvestable = 0;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        const std::string Path = Prop.CookedPath();
        // Every baked actor but the vending machine, whose hits cycle its
        // offer instead of reaching harvesting.
        const bool bHarvestable = !Prop.Name.starts_with("B_Orvane_VendingMachine");
        Harvestable += bHarvestable;
        EXPECT_EQ(H::ResolveHit(Path).has_value(), bHarvestable) << Path;
        EXPECT_EQ(H::MaxHealthFor(Path).has_value(), bHarvestable) << Path;
    }
    EXPECT_GT(Harvestable, 50u);
    // The floor and camp props of the stand-in's time, and the palms.
    for (const char* Name : {"FloorProp_Crate_3", "FloorProp_Barrel_1", "Camp_Crate_1", "Camp_Barrel_2",
                             "Prop_Coconut_Tree_C_7", "Prop_Coconut_Tree_4_C_1", "Tree_Pine_03_12", "Tree_Shrub_2",
                             "Balcony_Pillar_C_1", "Balcony_Floor_C_1", "Balcony_Wall_C_1", "Mesa_4",
                             "Prop_FireHydrant_2"})
    {
        EXPECT_TRUE(H::ResolveHit(Name).has_value()) << Name;
        EXPECT_TRUE(H::MaxHealthFor(Name).has_value()) << Name;
    }
}

class HarvestGrant : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = MakeMatchTestWorld();
        Player = AddMatchPlayer(*World, 0);
        ASSERT_NE(Player->WorldInventory.Get(), nullptr);
        ASSERT_NE(Player->Pawn.Get(), nullptr);
        Wood = UAssetRegistry::GetOrCreate(WoodPath);
        // Players start with wood: the cases hold what they say.
        auto& Items = Player->WorldInventory->Inventory.Items;
        std::erase_if(Items, [&](const FZorvItemEntry& Entry) { return Entry.ItemDefinition == Wood; });
        Player->WorldInventory->Inventory.MarkArrayDirty();
    }
    int32_t WoodHeld() const
    {
        int32_t Count = 0;
        for (const FZorvItemEntry& Entry : Player->WorldInventory->Inventory.Items)
            if (Entry.ItemDefinition == Wood) Count += Entry.Count;
        return Count;
    }
    std::vector<int32_t> WoodDropped() const
    {
        std::vector<int32_t> Counts;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->PrimaryPickupItemEntry &&
                    Pickup->PrimaryPickupItemEntry->ItemDefinition == Wood)
                    Counts.push_back(Pickup->PrimaryPickupItemEntry->Count);
        return Counts;
    }
    void Hold(int32_t Count)
    {
        if (Count == 0) return;
        FZorvItemEntry Entry;
        Entry.ItemDefinition = Wood;
        Entry.Count = Count;
        Player->WorldInventory->Inventory.Add(std::move(Entry));
    }

    std::unique_ptr<UWorld> World;
    APlayerController* Player = nullptr;
    UObject* Wood = nullptr;
};

TEST_F(HarvestGrant, WhatDoesNotFitDropsAsOnePickupAfterTheGrantedLine)
{
    struct FCase
    {
        const char* What;
        int32_t Held;
        int32_t Granted;
        int32_t Dropped;
    };
    // Wood stacks to 999 in one stack.
    for (const FCase& Case : {FCase{"all fits", 0, 30, 0}, FCase{"12 fit", 987, 12, 18}, FCase{"none fits", 999, 0, 30}})
    {
        SetUp();
        Hold(Case.Held);
        FLogCapture Capture;
        H::Grant(*Player, WoodPath, 30);
        EXPECT_EQ(WoodHeld(), Case.Held + Case.Granted) << Case.What;
        const std::string Said = Capture.Text();
        const std::string Granted = fmt::format("ZorvHarvestResources: granted {} x WoodItemData, ArrayReplicationKey={}",
                                                Case.Granted, Player->WorldInventory->Inventory.ArrayReplicationKey);
        const size_t GrantedAt = Said.find(Granted);
        EXPECT_NE(GrantedAt, std::string::npos) << Case.What << "\n" << Said;
        const std::string Overflow =
            fmt::format("ZorvHarvestResources: WoodItemData stack is full - dropped {} on the ground instead", Case.Dropped);
        if (Case.Dropped == 0)
        {
            EXPECT_TRUE(WoodDropped().empty()) << Case.What;
            EXPECT_EQ(Said.find("SpawnDroppedPickup"), std::string::npos) << Case.What;
            EXPECT_EQ(Said.find("stack is full"), std::string::npos) << Case.What;
            continue;
        }
        EXPECT_EQ(WoodDropped(), (std::vector<int32_t>{Case.Dropped})) << Case.What;
        const size_t PickupAt = Said.find(fmt::format("NativeRpcHandlers: SpawnDroppedPickup at "));
        const size_t OverflowAt = Said.find(Overflow);
        ASSERT_NE(PickupAt, std::string::npos) << Case.What << "\n" << Said;
        ASSERT_NE(OverflowAt, std::string::npos) << Case.What << "\n" << Said;
        EXPECT_TRUE(GrantedAt < PickupAt && PickupAt < OverflowAt) << Case.What << "\n" << Said;
        EXPECT_NE(Said.find(fmt::format("count={}", Case.Dropped), PickupAt), std::string::npos) << Said;
    }
}

TEST_F(HarvestGrant, NoInventoryGivesNothingAndNoCountDropsNothing)
{
    FLogCapture Capture;
    const TWeakObjectPtr<AZorvInventory> Inventory = Player->WorldInventory;
    Player->WorldInventory = nullptr;
    H::Grant(*Player, WoodPath, 30);
    Player->WorldInventory = Inventory;
    EXPECT_EQ(WoodHeld(), 0);
    H::DropOverflow(*Player, *Wood, 0);
    H::DropOverflow(*Player, *Wood, -3);
    EXPECT_TRUE(WoodDropped().empty());
    EXPECT_EQ(Capture.Text().find("ZorvHarvestResources"), std::string::npos) << Capture.Text();
}

} // namespace HarvestResourcesTests
