// The four-point fall-off, on a rifle-like curve and its edges.

#include "Game/Weapons/WeaponStats.h"

#include <gtest/gtest.h>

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
}

} // namespace
} // namespace vorel
