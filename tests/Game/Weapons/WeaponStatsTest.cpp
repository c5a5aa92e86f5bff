// The four-point fall-off, on a rifle-like curve and its edges, the lookup,
// and the shape of the generated rows.

#include "Game/Weapons/WeaponStats.h"

#include "Data/WeaponStatsRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace vorel
{
namespace
{

TEST(WeaponStatsFallOff, FollowsTheFourPointCurve)
{
    FWeaponStats Rifle;
    Rifle.Range = {5000.0f, 7500.0f, 10000.0f, 27500.0f};
    Rifle.Damage = {30.0f, 24.0f, 20.25f, 20.25f};

    struct FCase
    {
        float Distance;
        float Expected;
    };
    for (const FCase Case : {FCase{0.0f, 30.0f}, FCase{4000.0f, 30.0f}, FCase{5000.0f, 30.0f},
                             FCase{6250.0f, 27.0f}, FCase{7500.0f, 24.0f}, FCase{8750.0f, 22.125f},
                             FCase{20000.0f, 20.25f}, FCase{30000.0f, 20.25f}})
        EXPECT_EQ(Rifle.DamageAt(Case.Distance), Case.Expected) << "at " << Case.Distance;
}

TEST(WeaponStatsFallOff, FlatAndDegenerateCurves)
{
    FWeaponStats Tool;
    Tool.Damage = {20.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Tool.DamageAt(1.0e6f), 20.0f) << "all four distances 0 is flat";

    FWeaponStats Stepped;
    Stepped.Range = {1.0f, 1.0f, 1.0f, 27500.0f};
    Stepped.EnvironmentDamage = {50.0f, 50.0f, 50.0f, 50.0f};
    for (const float Distance : {0.0f, 1.0f, 2.0f, 27500.0f, 40000.0f})
        EXPECT_EQ(Stepped.EnvironmentDamageAt(Distance), 50.0f) << "at " << Distance;

    EXPECT_EQ(FWeaponStats::Lerp(3.0f, 2.0f, 2.0f, 7.0f, 9.0f), 9.0f) << "an empty segment gives its end value";
    EXPECT_EQ(FWeaponStats::Lerp(3.0f, 4.0f, 2.0f, 7.0f, 9.0f), 9.0f) << "a backward segment too";
}

TEST(WeaponStatsFallOff, EdgesOfTheRange)
{
    const std::array<float, 4> Values{30.0f, 24.0f, 20.0f, 10.0f};
    struct FCase
    {
        const char* What;
        std::array<float, 4> Range;
        float Distance;
        float Expected;
    };
    for (const FCase& Case : {
             FCase{"at the first point", {100.0f, 200.0f, 300.0f, 400.0f}, 100.0f, 30.0f},
             FCase{"before it, even negative", {100.0f, 200.0f, 300.0f, 400.0f}, -50.0f, 30.0f},
             FCase{"at an inner point, the segment below", {100.0f, 200.0f, 300.0f, 400.0f}, 200.0f, 24.0f},
             FCase{"at the third point", {100.0f, 200.0f, 300.0f, 400.0f}, 300.0f, 20.0f},
             FCase{"in the last segment", {100.0f, 200.0f, 300.0f, 400.0f}, 350.0f, 15.0f},
             FCase{"at the last point", {100.0f, 200.0f, 300.0f, 400.0f}, 400.0f, 10.0f},
             FCase{"beyond it", {100.0f, 200.0f, 300.0f, 400.0f}, 1.0e9f, 10.0f},
             FCase{"last distance 0: flat", {100.0f, 200.0f, 300.0f, 0.0f}, 250.0f, 30.0f},
             FCase{"last distance negative: flat", {0.0f, 0.0f, 0.0f, -5.0f}, 1.0e6f, 30.0f},
             FCase{"equal inner points are never interpolated", {100.0f, 200.0f, 200.0f, 400.0f}, 200.0f, 24.0f},
         })
        EXPECT_EQ(FWeaponStats::Interpolate(Case.Distance, Case.Range, Values), Case.Expected) << Case.What;
}

TEST(WeaponStatsLookup, CaseFallbackAndMisses)
{
    const FWeaponStats* Rifle = ZorvWeaponStats::For("WID_Rifle_Auto_T03");
    ASSERT_NE(Rifle, nullptr);
    EXPECT_EQ(ZorvWeaponStats::For("wid_RIFLE_auto_t03"), Rifle) << "the shared row, whatever the case";
    EXPECT_EQ(Rifle->DamageAt(4000.0f), 30.0f);
    EXPECT_EQ(Rifle->DamageAt(20000.0f), 20.25f);
    EXPECT_EQ(Rifle->DamageAt(30000.0f), 20.25f);
    const FWeaponStats* Sword = ZorvWeaponStats::For("d_sword");
    ASSERT_NE(Sword, nullptr);
    EXPECT_EQ(Sword->WeakSpot, 1.0f);
    EXPECT_EQ(Sword->EnvironmentDamageAt(-1.0f), 10050.0f);
    // A harvesting tool's row is flat: the same at the muzzle, behind it and
    // far off.
    const FWeaponStats* Pickaxe = ZorvWeaponStats::For("WID_Harvest_Pickaxe_Default");
    ASSERT_NE(Pickaxe, nullptr);
    for (const float Distance : {0.0f, -250.0f, 1.0f, 27500.0f, 1.0e6f})
    {
        EXPECT_EQ(Pickaxe->DamageAt(Distance), 20.0f) << "at " << Distance;
        EXPECT_EQ(Pickaxe->EnvironmentDamageAt(Distance), 50.0f) << "at " << Distance;
    }
    EXPECT_EQ(ZorvWeaponStats::For("WID_Rifle_Auto_T0"), nullptr);
    EXPECT_EQ(ZorvWeaponStats::For(""), nullptr);
    EXPECT_EQ(ZorvWeaponStats::For(std::nullopt), nullptr);
}

TEST(WeaponStatsRows, CountsTheTablesPromise)
{
    ASSERT_EQ(GWeaponStatsMainRowsCount, 417u);
    ASSERT_EQ(GWeaponStatsFallbackRowsCount, 1u);
    int Harvesting = 0;
    int WithProjectile = 0;
    int ShellByShell = 0;
    int Extra = 0;
    int Huge = 0;
    std::set<std::string> Classes;
    for (size_t Index = 0; Index < GWeaponStatsMainRowsCount; ++Index)
    {
        const FWeaponStatsRow& Row = GWeaponStatsMainRows[Index];
        EXPECT_TRUE(std::is_sorted(Row.Range.begin(), Row.Range.end())) << Row.Name;
        const bool bTool = Row.Range == std::array<float, 4>{} && Row.Damage == std::array<float, 4>{20, 20, 20, 20} &&
                           Row.EnvironmentDamage == std::array<float, 4>{50, 50, 50, 50} && Row.CritMultiplier == 1 &&
                           Row.WeakSpot == 10 && Row.AmmoCost == 0 && Row.ShotCount == 0 && Row.ReloadTime == 0 &&
                           Row.MagazineSize == 0 && Row.ShellByShell == 0 && Row.ShellsPerInsert == 0 &&
                           Row.ExtraFlag == 0 && Row.Impact == std::array<float, 4>{} && Row.ProjectileClass == nullptr;
        Harvesting += bTool;
        if (!bTool)
        {
            EXPECT_EQ(Row.WeakSpot, 0.0f) << Row.Name;
            EXPECT_EQ(Row.AmmoCost, 1.0f) << Row.Name;
            EXPECT_GE(Row.CritMultiplier, 1.0f) << Row.Name;
            EXPECT_LE(Row.CritMultiplier, 2.5f) << Row.Name;
        }
        if (Row.ProjectileClass != nullptr)
        {
            ++WithProjectile;
            const std::string Path = Row.ProjectileClass;
            ASSERT_NE(Path.rfind('.'), std::string::npos) << Path;
            const std::string Short = Path.substr(Path.rfind('.') + 1);
            EXPECT_TRUE(Short.ends_with("_C")) << Path;
            Classes.insert(Short);
        }
        ShellByShell += Row.ShellByShell > 0;
        if (Row.ShellByShell > 0)
        {
            EXPECT_TRUE(Row.ShellsPerInsert == 1 || Row.ShellsPerInsert == 2) << Row.Name;
        }
        Extra += Row.ExtraFlag > 0;
        Huge += Row.MagazineSize == 1000000.0f;
    }
    EXPECT_EQ(Harvesting, 281);
    EXPECT_EQ(WithProjectile, 42);
    EXPECT_EQ(Classes.size(), 14u);
    EXPECT_TRUE(Classes.contains("B_Prj_Arrow_ExplodeOnImpact_Orvane_C"));
    EXPECT_TRUE(Classes.contains("B_Prj_BadgerGrape_Orvane_C"));
    EXPECT_EQ(ShellByShell, 14);
    EXPECT_EQ(Extra, 20);
    EXPECT_EQ(Huge, 7);
    EXPECT_EQ(std::string(GWeaponStatsFallbackRows[0].Name), "D_Sword");
}

} // namespace
} // namespace vorel
