// The loot tables as compiled in, and the weighted roll over them and over
// small tables of a test's own, with a scripted generator where the draws
// matter.

#include "Core/Log.h"
#include "Core/SubtractiveRandom.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Loot/LootTables.h"
#include "TestKit/QuietLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>

using namespace vorel;
using vorel::test::FQuietLog;

namespace
{

using L = ZorvLootTables;

// Hands out the draws a test scripts, in order; an unscripted draw fails the test.
struct FScriptedRandom
{
    std::deque<int32_t> Ints;
    std::deque<double> Doubles;
    int32_t IntCalls = 0;
    int32_t DoubleCalls = 0;

    int32_t NextInt(int32_t N)
    {
        ++IntCalls;
        EXPECT_FALSE(Ints.empty()) << "an integer draw nobody scripted";
        if (Ints.empty()) return 0;
        const int32_t Value = Ints.front();
        Ints.pop_front();
        EXPECT_GE(Value, 0);
        EXPECT_LT(Value, N);
        return Value;
    }
    double NextDouble()
    {
        ++DoubleCalls;
        EXPECT_FALSE(Doubles.empty()) << "a double draw nobody scripted";
        if (Doubles.empty()) return 0.0;
        const double Value = Doubles.front();
        Doubles.pop_front();
        return Value;
    }
};

constexpr int32_t NoCap[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

FLootTierRowData TierRow(std::string_view Group, float Weight, std::string_view Package, float Drops,
                         std::initializer_list<int32_t> Weights, std::initializer_list<int32_t> Min,
                         std::initializer_list<int32_t> Max = {})
{
    FLootTierRowData Row{Group, Weight, Package, Drops, {}, {}, {}};
    std::copy(Weights.begin(), Weights.end(), Row.CategoryWeights);
    std::copy(Min.begin(), Min.end(), Row.CategoryMin);
    std::copy(std::begin(NoCap), std::end(NoCap), Row.CategoryMax);
    std::copy(Max.begin(), Max.end(), Row.CategoryMax);
    return Row;
}

FLootPackageRowData Item(std::string_view Package, float Weight, int32_t Count, int32_t Category, std::string_view Path)
{
    return FLootPackageRowData{Package, Weight, Count, Category, "", Path};
}
FLootPackageRowData Call(std::string_view Package, float Weight, int32_t Category, std::string_view Called)
{
    return FLootPackageRowData{Package, Weight, 1, Category, Called, ""};
}

std::vector<std::string> Paths(const std::vector<L::FLootDrop>& Drops)
{
    std::vector<std::string> Out;
    for (const L::FLootDrop& Drop : Drops) Out.push_back(Drop.ItemPath);
    return Out;
}

// ---- The content -------------------------------------------------------------------------

TEST(LootTableContent, GroupsAndPackagesHaveTheirCounts)
{
    const L::FTables& T = L::Tables();
    const std::map<std::string, size_t> Groups{
        {"Loot_OrvaneTreasure", 15},       {"Loot_OrvaneFloorLoot", 19},      {"Loot_OrvaneAmmoLarge", 1},
        {"Loot_OrvaneAmmoSmall", 2},       {"Loot_OrvaneSupplyDrop", 10},     {"Loot_OrvaneLlama", 1},
        {"Loot_OrvaneDingo", 5},           {"Loot_OrvaneSleepy", 5},          {"Loot_DivoVerazoz_Raduri", 9},
        {"Loot_DivoVerazoz_Obelisk", 10},  {"Loot_OrvaneVending.T0", 6},      {"Loot_OrvaneVending.T1", 6},
        {"Loot_OrvaneVending.T2", 8},      {"Loot_OrvaneVending.T3", 9},      {"Loot_OrvaneVending.T4", 8}};
    EXPECT_EQ(T.TierGroups.size(), 15u);
    size_t TierRows = 0;
    size_t ZeroTierRows = 0;
    std::set<float> DropCounts;
    for (const auto& [Key, Rows] : T.TierGroups)
    {
        ASSERT_TRUE(Groups.contains(Key)) << Key;
        EXPECT_EQ(Rows.size(), Groups.at(Key)) << Key;
        TierRows += Rows.size();
        for (const L::FLootTierRow& Row : Rows)
        {
            ZeroTierRows += Row.Weight == 0.0f;
            DropCounts.insert(Row.NumLootPackageDrops);
            EXPECT_EQ(Row.CategoryWeights.size(), 11u);
            EXPECT_EQ(Row.CategoryMin.size(), 11u);
            EXPECT_EQ(Row.CategoryMax, std::vector<int32_t>(11, -1)) << Key;
            // 1 for the first few categories, 0 above.
            const auto FirstZero = std::find(Row.CategoryWeights.begin(), Row.CategoryWeights.end(), 0);
            EXPECT_TRUE(std::all_of(Row.CategoryWeights.begin(), FirstZero, [](int32_t W) { return W == 1; }));
            EXPECT_TRUE(std::all_of(FirstZero, Row.CategoryWeights.end(), [](int32_t W) { return W == 0; }));
            EXPECT_NE(T.FindPackage(Row.LootPackage), nullptr) << Row.LootPackage;
        }
    }
    EXPECT_EQ(TierRows, 114u);
    EXPECT_EQ(ZeroTierRows, 37u);
    EXPECT_EQ(DropCounts, (std::set<float>{1.0f, 1.6f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 13.0f, 49.0f}));

    EXPECT_EQ(T.Packages.size(), 175u);
    size_t PackageRows = 0;
    size_t ZeroRows = 0;
    size_t ZeroLists = 0;
    size_t Slots = 0;
    size_t Lists = 0;
    int32_t MaxCount = 0;
    std::vector<std::string> CountZeroLists;
    for (const auto& [Key, Package] : T.Packages)
    {
        PackageRows += Package.Rows.size();
        for (const L::FLootPackageRow& Row : Package.Rows) ZeroRows += Row.Weight == 0.0f;
        if (Key.starts_with("WorldPKG."))
        {
            ++Slots;
            for (const L::FLootPackageRow& Row : Package.Rows)
            {
                EXPECT_TRUE(Row.ItemPath.empty() && !Row.Call.empty()) << Key;
                // Calls lead only to item lists.
                EXPECT_TRUE(Row.Call.starts_with("WorldList.")) << Row.Call;
            }
            for (size_t Index = 0; Index < Package.Categories.size(); ++Index)
            {
                EXPECT_EQ(Package.Categories[Index], int32_t(Index)) << "slots number from 0: " << Key;
                EXPECT_GE(Package.RowsByCategory[Index].size(), 1u);
                EXPECT_LE(Package.RowsByCategory[Index].size(), 2u) << Key;
            }
        }
        else
        {
            ASSERT_TRUE(Key.starts_with("WorldList.")) << Key;
            ++Lists;
            EXPECT_GE(Package.Rows.size(), 1u);
            EXPECT_LE(Package.Rows.size(), 58u);
            bool bAllZero = true;
            for (const L::FLootPackageRow& Row : Package.Rows)
            {
                EXPECT_FALSE(Row.ItemPath.empty()) << Key;
                EXPECT_EQ(Row.Category, 0) << Key;
                EXPECT_GE(Row.Count, 0);
                MaxCount = std::max(MaxCount, Row.Count);
                bAllZero = bAllZero && Row.Weight == 0.0f;
                EXPECT_TRUE(ZorvItemStacks::StackTable().contains(Row.ItemPath)) << "not a stack-table key: "
                                                                                 << Row.ItemPath;
            }
            ZeroLists += bAllZero;
            if (Package.Rows.size() == 1 && Package.Rows[0].Count == 0) CountZeroLists.push_back(Key);
        }
    }
    EXPECT_EQ(Slots, 76u);
    EXPECT_EQ(Lists, 99u);
    EXPECT_EQ(PackageRows, 1006u);
    EXPECT_EQ(ZeroRows, 478u);
    EXPECT_EQ(ZeroLists, 17u);
    EXPECT_EQ(MaxCount, 350);
    ASSERT_EQ(CountZeroLists.size(), 1u);

    // The count-0 list: named directly by the floor-loot group and both fiend
    // groups, called by one slot package.
    std::set<std::string> NamedBy;
    for (const auto& [Key, Rows] : T.TierGroups)
        for (const L::FLootTierRow& Row : Rows)
            if (Row.LootPackage == CountZeroLists[0]) NamedBy.insert(Key);
    EXPECT_EQ(NamedBy, (std::set<std::string>{"Loot_OrvaneFloorLoot", "Loot_DivoVerazoz_Raduri",
                                               "Loot_DivoVerazoz_Obelisk"}));
    size_t Callers = 0;
    for (const auto& [Key, Package] : T.Packages)
        Callers += std::any_of(Package.Rows.begin(), Package.Rows.end(),
                               [&](const L::FLootPackageRow& Row) { return Row.Call == CountZeroLists[0]; });
    EXPECT_EQ(Callers, 1u);
}

TEST(LootTableContent, MinimumsMakeEveryDropButInSixRows)
{
    const L::FTables& T = L::Tables();
    std::vector<std::string> Odd;
    for (const auto& [Key, Rows] : T.TierGroups)
        for (const L::FLootTierRow& Row : Rows)
        {
            const L::FPackage& Package = *T.FindPackage(Row.LootPackage);
            int32_t Sum = 0;
            for (const int32_t Category : Package.Categories) Sum += Row.CategoryMin[size_t(Category)];
            const int32_t Rounded = std::max(1, int32_t(std::nearbyint(Row.NumLootPackageDrops)));
            if (Sum != Rounded) Odd.push_back(Key + " " + Row.LootPackage);
        }
    ASSERT_EQ(Odd.size(), 6u);
    size_t Floor = 0;
    size_t Fiends = 0;
    for (const std::string& Name : Odd)
    {
        Floor += Name.starts_with("Loot_OrvaneFloorLoot ");
        Fiends += Name.starts_with("Loot_DivoVerazoz_");
    }
    EXPECT_EQ(Floor, 1u);
    EXPECT_EQ(Fiends, 5u);
}

TEST(LootTableContent, TheFloorLootAmmoRowAndTheLlamaRow)
{
    const L::FTables& T = L::Tables();
    const std::vector<L::FLootTierRow>& Floor = *T.FindTierGroup("Loot_OrvaneFloorLoot");
    const auto Ammo = std::find_if(Floor.begin(), Floor.end(), [](const L::FLootTierRow& R) {
        return R.NumLootPackageDrops == 1.6f;
    });
    ASSERT_NE(Ammo, Floor.end());
    EXPECT_EQ(Ammo->Weight, 2.5f);
    EXPECT_EQ(Ammo->CategoryWeights, (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Ammo->CategoryMin, (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const L::FPackage& AmmoPackage = *T.FindPackage(Ammo->LootPackage);
    EXPECT_EQ(AmmoPackage.Categories, (std::vector<int32_t>{0, 1}));
    for (const uint32_t Index : AmmoPackage.RowsOf(0))
        for (const L::FLootPackageRow& Row : T.FindPackage(AmmoPackage.Rows[Index].Call)->Rows)
            EXPECT_NE(Row.ItemPath.find("/Ammo/"), std::string::npos) << "category 0 is an ammo list";

    const std::vector<L::FLootTierRow>& Llama = *T.FindTierGroup("Loot_OrvaneLlama");
    ASSERT_EQ(Llama.size(), 1u);
    EXPECT_EQ(Llama[0].NumLootPackageDrops, 49.0f);
    EXPECT_EQ(Llama[0].CategoryWeights, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(Llama[0].CategoryMin, (std::vector<int32_t>{10, 10, 10, 10, 0, 1, 1, 1, 3, 3, 0}));
    EXPECT_EQ(T.FindPackage(Llama[0].LootPackage)->Categories.size(), 10u);

    // Its roll: 49 drops, none from category 4.
    FSubtractiveRandom Random(7);
    const std::vector<L::FLootDrop> Drops = L::Roll("Loot_OrvaneLlama", Random);
    EXPECT_EQ(Drops.size(), 49u);
    // The ammo row alone: 2 drops, one guaranteed ammunition, then ammunition
    // or a consumable at even odds.
    L::FTables AmmoOnly = T;
    AmmoOnly.TierGroups.at("Loot_OrvaneFloorLoot") = {*Ammo};
    FSubtractiveRandom AmmoRandom(12);
    int32_t SecondIsAmmo = 0;
    constexpr int32_t Rolls = 400;
    for (int32_t Index = 0; Index < Rolls; ++Index)
    {
        const std::vector<L::FLootDrop> FloorDrops = L::Roll(AmmoOnly, "Loot_OrvaneFloorLoot", AmmoRandom);
        ASSERT_EQ(FloorDrops.size(), 2u);
        EXPECT_NE(FloorDrops[0].ItemPath.find("/Ammo/"), std::string::npos);
        SecondIsAmmo += FloorDrops[1].ItemPath.find("/Ammo/") != std::string::npos;
    }
    EXPECT_GT(SecondIsAmmo, Rolls * 2 / 5);
    EXPECT_LT(SecondIsAmmo, Rolls * 3 / 5);
}

TEST(LootTableContent, KeysIgnoreCaseAndMissingKeysLogAndGiveNothing)
{
    FQuietLog Quiet;
    FSubtractiveRandom Random(1);
    EXPECT_FALSE(L::Roll("loot_orvanefloorloot", Random).empty());
    EXPECT_FALSE(L::Roll("LOOT_ORVANEVENDING.T3", Random).empty());
    FLogCapture Capture;
    EXPECT_TRUE(L::Roll("Loot_NoSuchGroup", Random).empty());
    EXPECT_TRUE(Capture.Contains("ZorvLootTables: no tier group 'Loot_NoSuchGroup' - nothing to drop"));
}

TEST(LootTableContent, TheSameSeedRepeatsItsDrops)
{
    const auto Rolls = [] {
        FSubtractiveRandom Random(20191001);
        std::vector<std::string> All;
        for (const char* Group : {"Loot_OrvaneTreasure", "Loot_OrvaneFloorLoot", "Loot_OrvaneSupplyDrop",
                                  "Loot_OrvaneLlama", "Loot_OrvaneVending.T4"})
            for (const L::FLootDrop& Drop : L::Roll(Group, Random)) All.push_back(Drop.ToString());
        return All;
    };
    const std::vector<std::string> First = Rolls();
    EXPECT_GT(First.size(), 50u);
    EXPECT_EQ(First, Rolls());
}

// ---- The roll over a test's tables ---------------------------------------------------------

TEST(LootRoll, DropCountsRoundToEvenAndAreAtLeastOne)
{
    const struct
    {
        float Drops;
        size_t Expected;
    } Cases[] = {{1.6f, 2}, {2.5f, 2}, {3.5f, 4}, {0.5f, 1}, {0.0f, 1}, {-3.0f, 1}, {1.0f, 1}, {13.0f, 13}};
    for (const auto& Case : Cases)
    {
        const FLootTierRowData Tiers[] = {TierRow("G", 1.0f, "P", Case.Drops, {1}, {0})};
        const FLootPackageRowData Rows[] = {Item("P", 1.0f, 1, 0, "/Game/A.A")};
        const L::FTables T = L::FTables::Build(Tiers, Rows);
        FSubtractiveRandom Random(3);
        EXPECT_EQ(L::Roll(T, "G", Random).size(), Case.Expected) << Case.Drops;
    }
}

TEST(LootRoll, WeightsOfNothingDrawUniformlyAndADrawOfZeroTakesTheFirst)
{
    const FLootTierRowData Tiers[] = {TierRow("Zero", 0.0f, "A", 1, {1}, {1}), TierRow("Zero", -2.0f, "B", 1, {1}, {1}),
                                      TierRow("Zero", 0.0f, "C", 1, {1}, {1}),
                                      TierRow("First", 0.0f, "A", 1, {1}, {1}), TierRow("First", 5.0f, "B", 1, {1}, {1})};
    const FLootPackageRowData Rows[] = {Item("A", 1.0f, 1, 0, "/Game/A.A"), Item("B", 1.0f, 1, 0, "/Game/B.B"),
                                        Item("C", 0.0f, 4, 0, "/Game/C1.C1"), Item("C", 0.0f, 0, 0, "/Game/C2.C2")};
    const L::FTables T = L::FTables::Build(Tiers, Rows);
    {
        SCOPED_TRACE("every tier row weighs nothing: the index comes from the integer draw");
        FScriptedRandom Script;
        Script.Ints = {2, 1};
        const std::vector<L::FLootDrop> Drops = L::Roll(T, "Zero", Script);
        // Row C; its list weighs nothing too: row 1, count 0 raised to 1.
        EXPECT_EQ(Drops, (std::vector<L::FLootDrop>{{"/Game/C2.C2", 1}}));
        EXPECT_EQ(Script.DoubleCalls, 0);
    }
    {
        SCOPED_TRACE("a draw of exactly 0 returns the first row whatever it weighs");
        FScriptedRandom Script;
        Script.Doubles = {0.0, 0.5};
        EXPECT_EQ(Paths(L::Roll(T, "First", Script)), (std::vector<std::string>{"/Game/A.A"}));
    }
    {
        SCOPED_TRACE("just above 0 walks past the weightless row");
        FScriptedRandom Script;
        Script.Doubles = {1e-6, 0.5};
        EXPECT_EQ(Paths(L::Roll(T, "First", Script)), (std::vector<std::string>{"/Game/B.B"}));
    }
}

TEST(LootRoll, CategoriesComeFromThePackageNotFromTheArrays)
{
    const FLootTierRowData Tiers[] = {
        // Asks 1 and 1 of categories 0 and 1; the package has only 0.
        TierRow("Missing", 1.0f, "One", 2, {1, 1}, {1, 1}),
        // Category 12 lies beyond the arrays: no minimum, weight 0, no cap.
        TierRow("Beyond", 1.0f, "Far", 3, {1}, {1}, {1}),
        // Capped: 3 guaranteed, cap 2, so the weighted pass skips it.
        TierRow("Capped", 1.0f, "Two", 5, {1, 1}, {3, 0}, {2}),
        // Minimums above the count: the later category gets nothing.
        TierRow("Over", 1.0f, "Two", 3, {1, 1}, {2, 2}),
        // Every category capped: the roll ends short.
        TierRow("Full", 1.0f, "Two", 6, {1, 1}, {0, 0}, {1, 1}),
    };
    const FLootPackageRowData Rows[] = {
        Item("One", 1.0f, 1, 0, "/Game/Zero.Zero"),
        Item("Far", 1.0f, 1, 0, "/Game/Near.Near"), Item("Far", 1.0f, 1, 12, "/Game/Far.Far"),
        Item("Two", 1.0f, 1, 1, "/Game/One.One"), Item("Two", 1.0f, 1, 0, "/Game/Zero.Zero"),
    };
    const L::FTables T = L::FTables::Build(Tiers, Rows);
    FSubtractiveRandom Random(11);
    EXPECT_EQ(Paths(L::Roll(T, "Missing", Random)), (std::vector<std::string>{"/Game/Zero.Zero", "/Game/Zero.Zero"}));
    {
        // Category 0 is capped at 1 after its minimum, so only the weightless
        // category 12 stays eligible: drawn uniformly among the eligible.
        const std::vector<std::string> Far = Paths(L::Roll(T, "Beyond", Random));
        EXPECT_EQ(Far, (std::vector<std::string>{"/Game/Near.Near", "/Game/Far.Far", "/Game/Far.Far"}));
    }
    EXPECT_EQ(Paths(L::Roll(T, "Capped", Random)),
              (std::vector<std::string>{"/Game/Zero.Zero", "/Game/Zero.Zero", "/Game/Zero.Zero", "/Game/One.One",
                                        "/Game/One.One"}));
    EXPECT_EQ(Paths(L::Roll(T, "Over", Random)),
              (std::vector<std::string>{"/Game/Zero.Zero", "/Game/Zero.Zero", "/Game/One.One"}));
    EXPECT_EQ(L::Roll(T, "Full", Random).size(), 2u);
}

TEST(LootRoll, MinimumDropsComeFirstInCategoryOrderThenTheWeightedOnes)
{
    const FLootTierRowData Tiers[] = {TierRow("G", 1.0f, "P", 4, {0, 0, 1}, {0, 1, 1})};
    const FLootPackageRowData Rows[] = {Item("P", 1.0f, 1, 2, "/Game/Two.Two"), Item("P", 1.0f, 1, 1, "/Game/One.One"),
                                        Item("P", 1.0f, 1, 0, "/Game/Zero.Zero")};
    const L::FTables T = L::FTables::Build(Tiers, Rows);
    FSubtractiveRandom Random(5);
    // Minimums: category 1, then 2; weighted: only category 2 weighs.
    EXPECT_EQ(Paths(L::Roll(T, "G", Random)),
              (std::vector<std::string>{"/Game/One.One", "/Game/Two.Two", "/Game/Two.Two", "/Game/Two.Two"}));
}

TEST(LootRoll, EightCallsResolveAndANinthFails)
{
    // Chain Kn calls Kn+1; the last list holds the item.
    const auto Chain = [](int32_t Calls) {
        std::vector<std::string> Keys;
        for (int32_t Index = 0; Index <= Calls; ++Index) Keys.push_back("K" + std::to_string(Index));
        return Keys;
    };
    for (const int32_t Calls : {8, 9})
    {
        const std::vector<std::string> Keys = Chain(Calls);
        std::vector<FLootPackageRowData> Rows;
        for (int32_t Index = 0; Index < Calls; ++Index)
            Rows.push_back(Call(Keys[size_t(Index)], 1.0f, 0, Keys[size_t(Index) + 1]));
        Rows.push_back(Item(Keys.back(), 1.0f, 3, 0, "/Game/Deep.Deep"));
        const FLootTierRowData Tiers[] = {TierRow("G", 1.0f, "K0", 1, {1}, {1})};
        const L::FTables T = L::FTables::Build(Tiers, Rows);
        FSubtractiveRandom Random(9);
        const std::vector<L::FLootDrop> Drops = L::Roll(T, "G", Random);
        if (Calls == 8)
            EXPECT_EQ(Drops, (std::vector<L::FLootDrop>{{"/Game/Deep.Deep", 3}}));
        else
            EXPECT_TRUE(Drops.empty()) << "the ninth call fails the draw, and the weighted pass ends";
    }
}

TEST(LootRoll, FailedDrawsGiveUpTheirCategoryOrEndTheRoll)
{
    FQuietLog Quiet;
    const FLootTierRowData Tiers[] = {TierRow("Gap", 1.0f, "P", 3, {1, 0}, {2, 1}),
                                      TierRow("NoPackage", 1.0f, "Nowhere", 1, {1}, {1})};
    const FLootPackageRowData Rows[] = {
        Call("P", 1.0f, 0, "Nowhere"),      // a call to an absent package
        Item("P", 1.0f, 1, 1, "/Game/One.One"),
        FLootPackageRowData{"P", 0.0f, 1, 2, "", ""}, // neither item nor call
    };
    const L::FTables T = L::FTables::Build(Tiers, Rows);
    FSubtractiveRandom Random(2);
    // Category 0 fails at once (its minimum is given up), category 1 gives its
    // one; the weighted pass then draws category 0 again, fails, and ends.
    EXPECT_EQ(Paths(L::Roll(T, "Gap", Random)), (std::vector<std::string>{"/Game/One.One"}));
    FLogCapture Capture;
    EXPECT_TRUE(L::Roll(T, "NoPackage", Random).empty());
    EXPECT_TRUE(Capture.Contains("ZorvLootTables: tier row names package 'Nowhere' which is not in the table"));
}

TEST(LootRoll, AKeyGivenTwiceKeepsItsLaterRows)
{
    const FLootTierRowData Tiers[] = {TierRow("G", 1.0f, "P", 1, {1}, {1})};
    const FLootPackageRowData Rows[] = {Item("P", 1.0f, 1, 0, "/Game/Early.Early"), Item("Q", 1.0f, 1, 0, "/Game/Q.Q"),
                                        Item("p", 1.0f, 1, 0, "/Game/Late.Late")};
    const L::FTables T = L::FTables::Build(Tiers, Rows);
    FSubtractiveRandom Random(4);
    EXPECT_EQ(Paths(L::Roll(T, "g", Random)), (std::vector<std::string>{"/Game/Late.Late"}));
}

} // namespace
