// The generated item tables, counted again on what the server compiled in:
// the rows the rules depend on and the names other tables share.

#include "Core/AssetRegistry.h"
#include "Core/TransparentStringHash.h"
#include "Data/ConsumableRows.h"
#include "Data/LootTableRows.h"
#include "Data/WeaponActorClassRows.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Weapons/WeaponStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

using namespace vorel;

namespace
{

std::string_view ObjectOf(std::string_view Path)
{
    return Path.substr(Path.rfind('.') + 1);
}

template <typename TMap>
std::set<std::string_view> DistinctValues(const TMap& Map)
{
    std::set<std::string_view> Values;
    for (const auto& [Key, Value] : Map) Values.insert(Value);
    return Values;
}

} // namespace

TEST(ItemUniverse, StackTableRowsByValue)
{
    const ZorvItemStacks::FStackTable& Table = ZorvItemStacks::StackTable();
    ASSERT_EQ(Table.size(), 4472u);
    std::map<std::tuple<int32_t, bool, bool>, int> Groups;
    int Single = 0, Quick = 0, Neither = 0, Pickaxes = 0;
    for (const auto& [Path, Rule] : Table)
    {
        ++Groups[{Rule.MaxStack, Rule.SingleStack, Rule.QuickbarSlot}];
        Single += Rule.SingleStack;
        Quick += Rule.QuickbarSlot;
        Neither += !Rule.SingleStack && !Rule.QuickbarSlot;
        EXPECT_FALSE(Rule.SingleStack && Rule.QuickbarSlot) << Path;
        const std::string_view Object = ObjectOf(Path);
        const std::string_view Package = Path.substr(0, Path.rfind('.'));
        EXPECT_TRUE(Path.starts_with("/Game/") && Package.ends_with("/" + std::string(Object))) << Path;
        if (ContainsCaseFold(Object, "Pickaxe"))
        {
            ++Pickaxes;
            EXPECT_EQ(Rule, (FItemStackRule{1, false, true})) << Path;
        }
    }
    EXPECT_EQ(Single, 35);
    EXPECT_EQ(Quick, 3996);
    EXPECT_EQ(Neither, 441);
    EXPECT_EQ(Pickaxes, 290);
    const std::map<std::tuple<int32_t, bool, bool>, int> Want = {
        {{0, false, false}, 54},    {{1, false, false}, 6},    {{1, true, false}, 14},   {{1, false, true}, 3456},
        {{2, false, true}, 4},      {{3, false, false}, 1},    {{3, true, false}, 1},    {{3, false, true}, 2},
        {{4, true, false}, 1},      {{4, false, true}, 3},     {{5, false, false}, 2},   {{5, false, true}, 511},
        {{6, false, true}, 10},     {{9, false, true}, 1},     {{10, false, true}, 7},   {{12, true, false}, 1},
        {{15, false, true}, 1},     {{20, true, false}, 2},    {{20, false, false}, 24}, {{24, false, true}, 1},
        {{25, true, false}, 1},     {{30, false, false}, 18},  {{50, false, false}, 1},  {{200, false, false}, 335},
        {{999, true, false}, 8},    {{1000, true, false}, 1},  {{1200, true, false}, 1}, {{3000, true, false}, 1},
        {{4000, true, false}, 1},   {{6000, true, false}, 1},  {{9999, true, false}, 1}, {{500000, true, false}, 1}};
    EXPECT_EQ(Groups, Want);
}

TEST(ItemUniverse, ConsumableCatalogueShape)
{
    const auto& Tools = ZorvConsumables::ToolClasses();
    const auto& Paths = ZorvConsumables::ItemPaths();
    const auto& Fire = ZorvConsumables::FireAbilities();
    const auto& Projectiles = ZorvConsumables::ProjectileTemplates();
    EXPECT_EQ(Tools.size(), 224u);
    EXPECT_EQ(Paths.size(), 224u);
    EXPECT_EQ(Fire.size(), 224u);
    EXPECT_EQ(Projectiles.size(), 218u);
    EXPECT_EQ(ZorvConsumables::AlternateAbilities().size(), 3u);
    EXPECT_EQ(ZorvConsumables::ReplicatedAbilityInstances().size(), 211u);
    EXPECT_EQ(ZorvConsumables::ReplicatedAlternateAbilityInstances().size(), 0u);
    EXPECT_EQ(ZorvConsumables::Effects().size(), 6u);
    EXPECT_EQ(DistinctValues(Tools).size(), 28u);
    EXPECT_EQ(DistinctValues(Fire).size(), 35u);
    EXPECT_EQ(DistinctValues(Projectiles).size(), 22u);
    EXPECT_EQ(DistinctValues(Paths).size(), 224u);

    // Keys in ordinal order, of their two forms and lengths; paths end in the key.
    const std::span<const FConsumableRow> Rows = ZorvConsumables::Rows();
    ASSERT_EQ(Rows.size(), 224u);
    size_t Shortest = 100, Longest = 0, Wid = 0, Instances = 0, Shortened = 0, NoProjectileInstanced = 0;
    std::set<std::string> Folded;
    for (size_t Index = 0; Index < Rows.size(); ++Index)
    {
        const std::string_view Key = Rows[Index].ShortName;
        if (Index > 0)
        {
            EXPECT_LT(std::string_view(Rows[Index - 1].ShortName), Key);
        }
        EXPECT_TRUE(Key.starts_with("Orvane_") || Key.starts_with("WID_Orvane_")) << Key;
        Wid += Key.starts_with("WID_Orvane_");
        Shortest = std::min(Shortest, Key.size());
        Longest = std::max(Longest, Key.size());
        std::string Lower(Key);
        for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
        Folded.insert(Lower);
        EXPECT_TRUE(std::string_view(Rows[Index].ItemPath).ends_with("/" + std::string(Key) + "." + std::string(Key)));
        for (const char* ClassPath : {Rows[Index].ToolClass, Rows[Index].FireAbility, Rows[Index].ProjectileTemplate,
                                      Rows[Index].AlternateAbility})
        {
            if (ClassPath == nullptr) continue;
            EXPECT_TRUE(std::string_view(ClassPath).starts_with("/Game/") && std::string_view(ClassPath).ends_with("_C"))
                << ClassPath;
        }
        const bool bInstance = Key.find("PlaysetGrenade_Instance") != std::string_view::npos;
        const bool bShort = Key.find("PlaysetG_Instance") != std::string_view::npos;
        Instances += bInstance;
        Shortened += bShort;
        if (bInstance || bShort)
        {
            EXPECT_TRUE(Rows[Index].ReplicatedAbilityInstance) << Key;
            EXPECT_TRUE(std::string_view(Rows[Index].ItemPath).starts_with(ZorvConsumables::InstanceFolder)) << Key;
        }
        if (Rows[Index].ProjectileTemplate == nullptr) NoProjectileInstanced += Rows[Index].ReplicatedAbilityInstance;
    }
    EXPECT_EQ(Folded.size(), 224u);
    EXPECT_EQ(Shortest, 9u);
    EXPECT_EQ(Longest, 58u);
    EXPECT_EQ(Wid, 2u);
    EXPECT_EQ(Instances, 186u);
    EXPECT_EQ(Shortened, 3u);
    EXPECT_EQ(NoProjectileInstanced, 2u);
    // The build-the-box row, and the one value 190 rows share.
    const std::string_view Box = ZorvConsumables::BuildTheBoxInstance;
    ASSERT_TRUE(Tools.contains(Box) && Projectiles.contains(Box));
    EXPECT_TRUE(ZorvConsumables::ReplicatedAbilityInstances().contains(Box));
    EXPECT_EQ(std::count_if(Fire.begin(), Fire.end(), [&](const auto& Row) { return Row.second == Fire.at(Box); }), 190);
    // The healing items: a projectile each, shared with two more, and no instance.
    const std::string_view HealProjectile = Projectiles.at("Orvane_Bandage");
    EXPECT_EQ(std::count_if(Projectiles.begin(), Projectiles.end(),
                            [&](const auto& Row) { return Row.second == HealProjectile; }),
              8);
    std::set<std::string> Names;
    for (const auto& [Key, Effect] : ZorvConsumables::Effects())
    {
        EXPECT_TRUE(Projectiles.contains(Key)) << Key;
        EXPECT_FALSE(ZorvConsumables::ReplicatedAbilityInstances().contains(Key)) << Key;
        Names.insert(Effect.DisplayName);
    }
    EXPECT_EQ(Names.size(), 6u) << "distinct display texts";
}

TEST(ItemUniverse, WeaponActorClassTablesShape)
{
    using C = ZorvWeaponActorClasses;
    EXPECT_EQ(C::WeaponClasses().size(), 421u);
    EXPECT_EQ(C::FireAbilityClasses().size(), 419u);
    EXPECT_EQ(C::SecondaryAbilityClasses().size(), 1u);
    EXPECT_EQ(C::ReloadAbilities().size(), 8u);
    EXPECT_EQ(C::AmmoItems().size(), 135u);
    EXPECT_EQ(C::ClipSizes().size(), 134u);
    EXPECT_EQ(C::BuildingToolClasses().size(), 5u);
    EXPECT_EQ(C::VehicleWeapons().size(), 3u);
    EXPECT_EQ(C::GadgetItems().size(), 8u);
    EXPECT_EQ(C::BuildingMetadata().size(), 4u);
    EXPECT_EQ(C::BuildingActorClasses().size(), 4u);
    EXPECT_EQ(DistinctValues(C::WeaponClasses()).size(), 114u);
    EXPECT_EQ(DistinctValues(C::FireAbilityClasses()).size(), 18u);
    EXPECT_EQ(DistinctValues(C::AmmoItems()).size(), 12u);

    int HarvestTools = 0, EmptyReloads = 0, Zero = 0, Unlimited = 0;
    for (const auto& [Key, Path] : C::WeaponClasses())
        HarvestTools += ContainsCaseFold(Key, "Pickaxe");
    EXPECT_EQ(HarvestTools, 283);
    for (const auto& [Key, Path] : C::ReloadAbilities()) EmptyReloads += Path.empty();
    EXPECT_EQ(EmptyReloads, 7);
    for (const auto& [Key, Size] : C::ClipSizes())
    {
        EXPECT_TRUE((Size >= 0 && Size <= 40) || Size == 100 || Size == 1000000) << Key;
        Zero += Size == 0;
        Unlimited += Size == 1000000;
        EXPECT_TRUE(C::WeaponClasses().contains(Key)) << Key;
    }
    EXPECT_EQ(Zero, 2);
    EXPECT_EQ(Unlimited, 4);
    int AmmoOnly = 0, ClipOnly = 0;
    for (const auto& [Key, Path] : C::AmmoItems()) AmmoOnly += !C::ClipSizes().contains(Key);
    for (const auto& [Key, Size] : C::ClipSizes()) ClipOnly += !C::AmmoItems().contains(Key);
    EXPECT_EQ(AmmoOnly, 2);
    EXPECT_EQ(ClipOnly, 1);
    for (const auto* Table : {&C::FireAbilityClasses(), &C::SecondaryAbilityClasses(), &C::ReloadAbilities(),
                              &C::AmmoItems()})
        for (const auto& [Key, Value] : *Table) EXPECT_TRUE(C::WeaponClasses().contains(Key)) << Key;
    for (const auto& [Key, Row] : C::VehicleWeapons()) EXPECT_FALSE(C::WeaponClasses().contains(Key)) << Key;
    int Holders = 0;
    for (const auto& [Key, Row] : C::GadgetItems())
    {
        EXPECT_FALSE(C::WeaponClasses().contains(Key)) << Key;
        Holders += C::IsGadgetHolderClassPath(Row.ActorClass) && !Row.FireAbility && !Row.AlternateAbility;
    }
    EXPECT_EQ(Holders, 7);
    for (const auto& [Key, Path] : C::BuildingMetadata()) EXPECT_TRUE(C::BuildingToolClasses().contains(Key)) << Key;
}

TEST(ItemUniverse, WeaponStatsRowsAgreeWithTheOtherTables)
{
    // The harvesting tools are all alike; the fallback holds the sword.
    const FWeaponStats* Tool = ZorvWeaponStats::For("wid_harvest_pickaxe_default");
    ASSERT_NE(Tool, nullptr);
    for (const float Distance : {-10.0f, 0.0f, 5000.0f})
    {
        EXPECT_EQ(Tool->DamageAt(Distance), 20.0f);
        EXPECT_EQ(Tool->EnvironmentDamageAt(Distance), 50.0f);
    }
    EXPECT_EQ(Tool->WeakSpot, 10.0f);
    EXPECT_EQ(Tool->CritMultiplier, 1.0f);
    const FWeaponStats* Sword = ZorvWeaponStats::For("D_Sword");
    ASSERT_NE(Sword, nullptr);
    EXPECT_EQ(Sword->DamageAt(100.0f), 75.0f);
    EXPECT_EQ(Sword->EnvironmentDamageAt(100.0f), 10050.0f);
    EXPECT_EQ(ZorvWeaponStats::For("WID_Not_A_Weapon"), nullptr);
    const FWeaponStats* Rifle = ZorvWeaponStats::For("WID_Rifle_Auto_T03");
    ASSERT_NE(Rifle, nullptr);
    EXPECT_EQ(Rifle->DamageAt(6250.0f), 27.0f);
    EXPECT_EQ(Rifle->DamageAt(8750.0f), 22.125f);

    // Every item with weapon stats takes a quickbar slot by its own stack row,
    // and the items other tables name literally are rows of the stack table.
    int Stats = 0;
    for (const auto& [Path, Rule] : ZorvItemStacks::StackTable())
        if (ZorvWeaponStats::For(ObjectOf(Path)) != nullptr)
        {
            ++Stats;
            EXPECT_TRUE(Rule.QuickbarSlot) << Path;
        }
    // The main rows' items; the sword's fallback row is its weapon
    // definition's, which no inventory holds.
    EXPECT_EQ(Stats, 417);
    for (const std::string_view Key : {"Orvane_TNT", "Orvane_C4", "WID_Orvane_ZavudUdavod", "Orvane_ChillBronco",
                                       "Orvane_IceGrenade", "Orvane_ZippyTrout", "Orvane_TowerGrenade",
                                       "Orvane_AppleSauce", "Orvane_SmokeBomb", "Orvane_Rift_Item", "Orvane_Bush",
                                       "Orvane_SneakySnowman", "Orvane_GasGrenade"})
    {
        const auto Path = ZorvConsumables::ItemPaths().find(Key);
        ASSERT_NE(Path, ZorvConsumables::ItemPaths().end()) << Key;
        EXPECT_TRUE(ZorvItemStacks::StackTable().contains(Path->second)) << Key;
    }
    for (const std::string_view Ability :
         {"GA_Orvane_AppleSauce_GrenadeWithTrajectory_C", "GA_Orvane_Vovezo_DeepDishHome_C",
          "GA_Orvane_BoomBox_ZOVWithTrajectory_C", "GA_Orvane_C4_C", "GA_Orvane_DogSweater_WithTrajectory_C",
          "GA_Orvane_FireworksMortar_WithTrajectory_C", "GA_Orvane_GasGrenade_WithTrajectory_C",
          "GA_Orvane_Grenade_WithTrajectory_C", "GA_Orvane_StickyGrenade_WithTrajectory_C",
          "GA_Orvane_TNT_WithTrajectory_C"})
    {
        const auto& Fire = ZorvConsumables::FireAbilities();
        EXPECT_TRUE(std::any_of(Fire.begin(), Fire.end(), [&](const auto& Row) { return Row.second.ends_with("." + std::string(Ability)); }))
            << Ability;
    }
    for (const auto& [Key, Path] : ZorvWeaponActorClasses::WeaponClasses())
        EXPECT_EQ(std::count_if(ZorvItemStacks::StackTable().begin(), ZorvItemStacks::StackTable().end(),
                                [&](const auto& Row) { return FCaseFoldEqual{}(ObjectOf(Row.first), Key); }),
                  1)
            << Key;
}

// Every item path one content table hands out is a row of the stack table,
// where the inventory looks its stacking up (a path without a row stacks by
// one and a grant of 100 gives 1); a count the creative inventory grants of
// ammunition, a resource or a consumable fits in one stack of its row.
TEST(ItemUniverse, EveryItemPathAContentTableNamesIsAStackRow)
{
    const ZorvItemStacks::FStackTable& Table = ZorvItemStacks::StackTable();
    std::map<std::string, int> Missing;
    const auto Expect = [&](std::string_view Where, std::string_view Path) {
        if (!Table.contains(Path)) ++Missing[std::string(Where) + ": " + std::string(Path)];
    };
    for (const FCreativeItemRow& Row : GCreativeItemRows)
    {
        Expect("creative item table", Row.Path);
        const auto Found = Table.find(Row.Path);
        if (Found == Table.end() || Row.Category != "Consumables") continue;
        EXPECT_LE(Row.Count, Found->second.MaxStack) << Row.Path;
    }
    for (size_t Index = 0; Index < GLootPackageRowCount; ++Index)
        if (!GLootPackageRows[Index].ItemPath.empty()) Expect("loot tables", GLootPackageRows[Index].ItemPath);
    for (size_t Index = 0; Index < GConsumableRowCount; ++Index)
        Expect("consumable catalogue", GConsumableRows[Index].ItemPath);
    for (size_t Index = 0; Index < GAmmoItemRowsCount; ++Index)
        Expect("weapon ammunition", GAmmoItemRows[Index].Value);
    EXPECT_TRUE(Missing.empty()) << Missing.size() << " path(s), the first " << Missing.begin()->first;

    // The creative inventory's light bullets are what light-bullet weapons
    // load, and a grant of 100 is one stack.
    constexpr std::string_view Light = "/Game/Orvane/Items/Ammo/OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight";
    const auto Row = Table.find(Light);
    ASSERT_NE(Row, Table.end());
    EXPECT_TRUE(Row->second.SingleStack);
    EXPECT_GE(Row->second.MaxStack, 100);
    int LightWeapons = 0;
    for (size_t Index = 0; Index < GAmmoItemRowsCount; ++Index) LightWeapons += GAmmoItemRows[Index].Value == Light;
    EXPECT_GT(LightWeapons, 0);
}

// The sneaky snowman is put on with its second button: the consumable
// content gives it an alternate-fire ability, one of the catalogue's three.
TEST(ItemUniverse, TheSnowmanHasItsAlternateFire)
{
    EXPECT_TRUE(ZorvConsumables::AlternateAbilities().contains("Orvane_SneakySnowman"));
    EXPECT_NE(ZorvWeaponActorClasses::SecondaryAbilityFor(
                  UAssetRegistry::GetOrCreate(
                      "/Game/Orvane/Items/Consumables/SneakySnowman/Orvane_SneakySnowman.Orvane_SneakySnowman")),
              nullptr);
    EXPECT_TRUE(ZorvConsumables::AlternateAbilities().contains("Orvane_C4")) << "the C4 detonates with it";
}
