// The projectile profiles of the weapon stats rows' classes, and which
// weapons are grappling hooks.

#include "Game/Weapons/WeaponProjectiles.h"

#include "Data/WeaponStatsRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vorel
{
namespace
{

using P = ZorvWeaponProjectiles;

TEST(WeaponProjectiles, EveryProjectileClassOfTheStatsRowsHasItsProfile)
{
    EXPECT_EQ(P::ProfileCount(), 14u);
    std::set<std::string> Named;
    for (size_t Index = 0; Index < GWeaponStatsMainRowsCount; ++Index)
        if (const char* Path = GWeaponStatsMainRows[Index].ProjectileClass)
        {
            const std::string Text = Path;
            const std::string Short = Text.substr(Text.rfind('.') + 1);
            EXPECT_NE(P::ProfileFor(Short), nullptr) << Path;
            Named.insert(Short);
        }
    EXPECT_EQ(Named.size(), P::ProfileCount()) << "every profile is some weapon's";

    struct FCase
    {
        const char* Class;
        P::FProfile Expected;
    };
    for (const FCase& Case : {
             FCase{"B_Prj_Arrow_ExplodeOnImpact_Orvane_C", {P::EKind::StickyArrow, 25000.0f, 0.5f, 3000.0f, 0.5f}},
             FCase{"b_prj_badgergrape_orvane_c", {P::EKind::Hook, 7500.0f, 0.0f, 7500.0f, 3.0f}},
             FCase{"B_Prj_GrenadeLauncher_Prox_Orvane_C", {P::EKind::ProxGrenade, 3200.0f, 0.05f, 3000.0f, 0.5f}},
             FCase{"B_Prj_Vorel_Sniper_Auto_Suppressed_Bullet_C", {P::EKind::Bullet, 50000.0f, 0.12f, 3000.0f, 0.5f}},
         })
    {
        const P::FProfile* Got = P::ProfileFor(Case.Class);
        ASSERT_NE(Got, nullptr) << Case.Class;
        EXPECT_EQ(*Got, Case.Expected) << Got->ToString();
    }
    EXPECT_EQ(P::ProfileFor("B_Prj_Vorel_Unknown_C"), nullptr);
    EXPECT_EQ(P::KindName(P::EKind::ProxGrenade), "ProxGrenade");
}

TEST(WeaponProjectiles, GrapplersGoByTheirNamesStart)
{
    struct FCase
    {
        std::optional<std::string_view> Name;
        bool bGrappler;
    };
    for (const FCase& Case : {FCase{"WID_Hook_Gun_Vorel", true}, FCase{"wid_hook_gun", true},
                              FCase{"WID_BADGER_GRAPE_Vorel", true}, FCase{"WID_Hook_Grappler_T01", false},
                              FCase{"WID_Special_Vorel_Grappler", false}, FCase{"WID_Hook_Gu", false},
                              FCase{std::nullopt, false}})
        EXPECT_EQ(P::IsGrappler(Case.Name), Case.bGrappler) << Case.Name.value_or("(none)");
}

} // namespace
} // namespace vorel
