#include "ThrownItemTestWorld.h"

#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Weapons/ProjectileStats.h"
#include "Game/Weapons/ThrowConsumables.h"
#include "Physics/VectorMath.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorel;
using namespace vorel::test;

TEST(ThrowConsumables, AxesFoldIntoPlusMinusHalfATurn)
{
    struct FCase
    {
        float In;
        float Out;
    };
    for (const FCase& Case : {FCase{0.0f, 0.0f}, FCase{190.0f, -170.0f}, FCase{-190.0f, 170.0f},
                              FCase{360.0f, 0.0f}, FCase{540.0f, 180.0f}, FCase{-45.0f, -45.0f},
                              FCase{720.5f, 0.5f}})
        EXPECT_NEAR(ZorvThrowConsumables::NormalizeAxis(Case.In), Case.Out, 1e-3f) << Case.In;
}

TEST(ThrowConsumables, RowsMatchTheItemNameExactly)
{
    ASSERT_NE(ZorvThrowConsumables::RowFor("Orvane_IceGrenade"), nullptr);
    ASSERT_NE(ZorvThrowConsumables::RowFor("Orvane_ChillBronco"), nullptr);
    ASSERT_NE(ZorvThrowConsumables::RowFor("WID_Orvane_ZavudUdavod"), nullptr);
    EXPECT_EQ(ZorvThrowConsumables::RowFor("orvane_icegrenade"), nullptr);
    EXPECT_EQ(ZorvThrowConsumables::RowFor("Orvane_Grenade"), nullptr);
    EXPECT_EQ(ZorvThrowConsumables::RowFor(""), nullptr);
    EXPECT_TRUE(ZorvThrowConsumables::ProjectileClassFor("Orvane_IceGrenade").has_value());
    EXPECT_FALSE(ZorvThrowConsumables::ProjectileClassFor("Orvane_Bandage").has_value());
}

TEST(ThrowSpeeds, NineAbilitiesHaveTheirOwnSpeedOthersTheDefault)
{
    EXPECT_FLOAT_EQ(ZorvThrowSpeeds::For("Orvane_Grenade", 1234.0f), 4000.0f);
    EXPECT_FLOAT_EQ(ZorvThrowSpeeds::For("Orvane_AppleSauce", 1234.0f), 3800.0f);
    EXPECT_FLOAT_EQ(ZorvThrowSpeeds::For("Orvane_BoomBox", 1234.0f), 1500.0f);
    EXPECT_FLOAT_EQ(ZorvThrowSpeeds::For("Orvane_DriftOrb", 1234.0f), 1234.0f);
    EXPECT_FLOAT_EQ(ZorvThrowSpeeds::For("Orvane_Bandage", 1234.0f), 1234.0f);
    EXPECT_FLOAT_EQ(ZorvThrowSpeeds::For(std::nullopt, 99.0f), 99.0f);
}

TEST(ProjectileStats, RowsByCanonicalNameIgnoringCase)
{
    EXPECT_EQ(ZorvProjectileStats::Count(), 224u);
    EXPECT_EQ(ZorvProjectileStats::For("Orvane_Grenade"), (ZorvProjectileStats::FStats{true, 100.0f, 375.0f}));
    EXPECT_EQ(ZorvProjectileStats::For("orvane_grenade"), (ZorvProjectileStats::FStats{true, 100.0f, 375.0f}));
    EXPECT_EQ(ZorvProjectileStats::For("Orvane_TNT"), (ZorvProjectileStats::FStats{true, 70.0f, 800.0f}));
    EXPECT_FALSE(ZorvProjectileStats::For("").Found);
    EXPECT_FALSE(ZorvProjectileStats::For(std::nullopt).Found);
    EXPECT_FALSE(ZorvProjectileStats::For("Orvane_NoSuchThing").Found);
}

TEST(ProjectileSpawn, AFragGrenadeFliesWithTheDefaultsAndConsumesOne)
{
    FThrownItemTestWorld World;
    AZorvWeapon* Weapon = World.Hold(0, "Orvane_Grenade", 3);
    const FVector Start = VectorMath::Add(World.Pawn(0).Location, FVector{50.0f, 0.0f, 40.0f});
    const float Now = World.World->TimeSeconds;
    AZorvProjectileBase* Projectile = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), Start, FRotator{}, false);
    ASSERT_NE(Projectile, nullptr);
    EXPECT_EQ(Projectile->ItemName, std::optional<std::string>("Orvane_Grenade"));
    EXPECT_EQ(Projectile->Location, Start);
    EXPECT_EQ(Projectile->FlightPosition, Start);
    EXPECT_NEAR(Projectile->Velocity.X, 4000.0f, 1e-2f);
    EXPECT_NEAR(Projectile->ExplodeAt - Now, 2.75f, 1e-4f);
    EXPECT_NEAR(Projectile->DestroyAt - Now, 15.0f, 1e-4f);
    EXPECT_EQ(Projectile->Instigator.Get(), &World.Pawn(0));
    EXPECT_EQ(Projectile->Role, ENetRole::Authority);
    EXPECT_TRUE(Projectile->ReplicatesMovement());
    EXPECT_EQ(Projectile->ReplicatedMovement.LocationScale, FRepMovement::WholeUnitPrecision.Scale);
    ASSERT_EQ(World.Projectiles().Flights.size(), 1u);
    EXPECT_EQ(World.Projectiles().Flights[0].Get(), Projectile);
    EXPECT_EQ(World.CountOf(0, Weapon), 2);
}

TEST(ProjectileSpawn, SettingsChangeFuseLifetimeSpeedAndPrecision)
{
    FThrownItemTestWorld World({{"PROJECTILE_FUSE", "1.5"},
                                {"PROJECTILE_LIFETIME", "4"},
                                {"PROJECTILE_SPEED", "1000"},
                                {"PROJECTILE_REP_SCALE", "100"}});
    World.Hold(0, "Orvane_DriftOrb");
    const float Now = World.World->TimeSeconds;
    AZorvProjectileBase* Projectile =
        ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false);
    ASSERT_NE(Projectile, nullptr);
    EXPECT_NEAR(Projectile->ExplodeAt - Now, 1.5f, 1e-4f);
    EXPECT_NEAR(Projectile->DestroyAt - Now, 4.0f, 1e-4f);
    EXPECT_NEAR(Projectile->Velocity.X, 1000.0f, 1e-2f);
    EXPECT_EQ(Projectile->ReplicatedMovement.LocationScale, FRepMovement::FinePrecision.Scale);
    EXPECT_EQ(Projectile->ReplicatedMovement.LocationBits, FRepMovement::FinePrecision.Bits);
}

TEST(ProjectileSpawn, AStartFartherThanTheReachStartsAtThePawn)
{
    struct FCase
    {
        const char* Reach;
        float Offset;
        bool AtPawn;
    };
    for (const FCase& Case : {FCase{nullptr, 299.0f, false}, FCase{nullptr, 301.0f, true}, FCase{nullptr, 1e6f, true},
                              FCase{"1000", 999.0f, false}, FCase{"1000", 1001.0f, true}})
    {
        std::vector<FSettingPair> Settings;
        if (Case.Reach != nullptr) Settings.push_back({"PROJECTILE_SPAWN_REACH", Case.Reach});
        FThrownItemTestWorld World(Settings);
        World.Hold(0, "Orvane_Grenade");
        const FVector Asked = VectorMath::Add(World.Pawn(0).Location, FVector{0.0f, Case.Offset, 0.0f});
        AZorvProjectileBase* Projectile = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), Asked, FRotator{}, false);
        ASSERT_NE(Projectile, nullptr);
        EXPECT_EQ(Projectile->FlightPosition, Case.AtPawn ? World.Pawn(0).Location : Asked) << Case.Offset;
    }
}

// The start is three raw floats from the client: one that is no number or
// infinite has no distance to compare, so it too starts at the pawn, and the
// flight that follows stays a number.
TEST(ProjectileSpawn, AStartThatIsNoNumberStartsAtThePawn)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    for (const FVector& Offset : {FVector{NaN, 0.0f, 0.0f}, FVector{0.0f, 0.0f, NaN}, FVector{NaN, NaN, NaN},
                                  FVector{Inf, 0.0f, 0.0f}, FVector{0.0f, -Inf, 0.0f}})
    {
        FThrownItemTestWorld World;
        World.Hold(0, "Orvane_Grenade");
        const FVector Asked = VectorMath::Add(World.Pawn(0).Location, Offset);
        AZorvProjectileBase* Projectile =
            ZorvProjectileSystem::SpawnFor(&World.Pawn(0), Asked, FRotator{10.0f, 0.0f, 0.0f}, false);
        ASSERT_NE(Projectile, nullptr);
        EXPECT_EQ(Projectile->FlightPosition, World.Pawn(0).Location) << Offset.ToString();
        EXPECT_EQ(Projectile->Location, World.Pawn(0).Location) << Offset.ToString();
        World.Run(0.5f);
        const FVector& At = Projectile->FlightPosition;
        EXPECT_TRUE(std::isfinite(At.X) && std::isfinite(At.Y) && std::isfinite(At.Z)) << Offset.ToString();
    }
}

TEST(ProjectileSpawn, NothingIdentifiableHeldSpawnsNothing)
{
    FThrownItemTestWorld World;
    EXPECT_EQ(ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false), nullptr);
    EXPECT_EQ(ZorvProjectileSystem::SpawnFor(nullptr, FVector{}, FRotator{}, false), nullptr);
    World.Hold(0, "Orvane_NoSuchThing");
    EXPECT_EQ(ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false), nullptr);
    EXPECT_TRUE(World.Projectiles().Flights.empty());
}

// A spawn request with nothing identifiable held is the client's doing and
// costs it nothing, so its line keeps to the peers' budget however often the
// client repeats it.
TEST(ProjectileSpawn, RequestsHoldingNothingKeepToThePeerBudget)
{
    FThrownItemTestWorld World;
    FLogCapture Capture;
    const int64_t SuppressedBefore = FPeerLog::SuppressedTotal();
    constexpr int32_t Requests = 3 * FPeerLog::PerSourceLines;
    for (int32_t Index = 0; Index < Requests; ++Index)
        EXPECT_EQ(ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false), nullptr);
    const size_t Lines = Capture.CountOf("Server_SpawnProjectile arrived but the pawn is holding nothing");
    EXPECT_GE(Lines, 1u);
    EXPECT_LT(Lines, size_t(Requests));
    EXPECT_GT(FPeerLog::SuppressedTotal(), SuppressedBefore);
}

TEST(ProjectileSpawn, DynamiteFumbledThrownAndCooked)
{
    struct FCase
    {
        const char* Name;
        bool Involuntary;
        // Negative: not lit.
        float CookedFor;
        float Fuse;
        float Speed;
    };
    for (const FCase& Case : {FCase{"fumbled", true, -1.0f, 0.067f, 500.0f},
                              FCase{"thrown unlit", false, -1.0f, 5.0f, 2500.0f},
                              FCase{"cooked 1.5 s", false, 1.5f, 3.5f, 2500.0f},
                              FCase{"cooked 4.95 s", false, 4.95f, 0.067f, 2500.0f},
                              FCase{"cooked past 5.5 s", false, 5.7f, 5.0f, 2500.0f}})
    {
        FThrownItemTestWorld World;
        AZorvWeapon* Weapon = World.Hold(0, "Orvane_TNT");
        Weapon->PrimaryAbilitySpecHandle = 11;
        if (Case.CookedFor >= 0.0f)
        {
            ZorvProjectileSystem::OnThrowAbilityActivated(World.State(0), &World.Pawn(0), 11);
            ASSERT_EQ(World.Projectiles().TntCooks.size(), 1u) << Case.Name;
            World.Run(Case.CookedFor, 0.05f);
        }
        const float Now = World.World->TimeSeconds;
        AZorvProjectileBase* Projectile =
            ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, Case.Involuntary);
        ASSERT_NE(Projectile, nullptr) << Case.Name;
        EXPECT_TRUE(Projectile->IsTnt()) << Case.Name;
        EXPECT_NEAR(Projectile->ExplodeAt - Now, Case.Fuse, 0.06f) << Case.Name;
        EXPECT_NEAR(Projectile->Velocity.X, Case.Speed, 0.1f) << Case.Name;
        EXPECT_EQ(Projectile->ExplosionRadiusOverride, std::optional<float>(800.0f)) << Case.Name;
        EXPECT_FALSE(Projectile->CheckDeployableLanding) << Case.Name;
        EXPECT_TRUE(World.Projectiles().TntCooks.empty()) << Case.Name;
    }
}

TEST(ProjectileSpawn, ANotLitStickIsNotCookedByAnotherAbility)
{
    FThrownItemTestWorld World;
    AZorvWeapon* Weapon = World.Hold(0, "Orvane_TNT");
    Weapon->PrimaryAbilitySpecHandle = 11;
    ZorvProjectileSystem::OnThrowAbilityActivated(World.State(0), &World.Pawn(0), 12);
    EXPECT_TRUE(World.Projectiles().TntCooks.empty());
    ZorvProjectileSystem::OnThrowAbilityActivated(World.State(0), &World.Pawn(0), 11);
    EXPECT_EQ(World.Projectiles().TntCooks.size(), 1u);
    ZorvProjectileSystem::OnAbilityEnded(World.State(0), 12);
    EXPECT_EQ(World.Projectiles().TntCooks.size(), 1u);
    ZorvProjectileSystem::OnAbilityEnded(World.State(0), 11);
    EXPECT_TRUE(World.Projectiles().TntCooks.empty());
}

TEST(ProjectileTick, TheFuseExplodesAndTheKillDelayDestroys)
{
    FThrownItemTestWorld World(std::vector<FSettingPair>{{"PROJECTILE_FUSE", "0.5"}});
    World.Hold(0, "Orvane_Grenade");
    AZorvProjectileBase* Projectile = ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location,
                                                                     FRotator{90.0f, 0.0f, 0.0f}, false);
    ASSERT_NE(Projectile, nullptr);
    const TWeakObjectPtr<AZorvProjectileBase> Weak(Projectile);
    World.Run(0.4f);
    EXPECT_FALSE(Projectile->bHasExploded);
    World.Run(0.2f);
    EXPECT_TRUE(Projectile->bHasExploded);
    World.Run(0.8f);
    EXPECT_TRUE(Weak.IsValid());
    World.Run(0.4f);
    EXPECT_FALSE(Weak.IsValid() && !Weak.Get()->bActorIsBeingDestroyed);
    EXPECT_TRUE(World.Projectiles().Flights.empty());
}

TEST(ProjectileTick, AFlightOfADestroyedProjectileIsDropped)
{
    FThrownItemTestWorld World;
    World.Hold(0, "Orvane_Grenade");
    AZorvProjectileBase* Projectile =
        ZorvProjectileSystem::SpawnFor(&World.Pawn(0), World.Pawn(0).Location, FRotator{}, false);
    ASSERT_NE(Projectile, nullptr);
    Projectile->Destroy();
    World.Tick();
    EXPECT_TRUE(World.Projectiles().Flights.empty());
}
