// Fiends and players hurting each other: the swing's reach, timing and
// damage, smashing builds, the ranged throw and its homing shot, the
// segment and capsule test, then hits, blasts, the stagger meter, death,
// loot, the killer's shield and the corpse's timers.

#include "FiendTestWorld.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/HitResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

constexpr std::string_view WoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";

float Vitals(FFiendWorld& Test, size_t Index) { return Test.Health(Index).Health + Test.Health(Index).Shield; }

ABuildingActor& PlaceWall(UWorld& World, const FVector& Pivot, float Yaw)
{
    UClass* Class = ABuildingActor::ClassForPath(WoodWall);
    auto* Piece = World.SpawnActor<ABuildingActor>(Class);
    Piece->InitializeFromClass(*Class);
    Piece->Location = Pivot;
    Piece->Rotation = FRotator{0.0f, Yaw, 0.0f};
    Piece->SetReplicates(true);
    World.GetSubsystem<BuildingStructuralSupportSystem>().Register(*Piece, false, true);
    return *Piece;
}

// ---- Swings --------------------------------------------------------------------------------

TEST(FiendAttacks, ASwingStartsWithinReachAndHitsWhatIsStillThere)
{
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        const FRaduriProfile* Kind;
        float Distance;
        float StepAwayTo; // where the target stands at the hit
        float HeightAtHit;
        bool bStarts;
        float Damage;
    } Cases[] = {
        {"a fiend 239 away", {}, &FRaduriProfile::Fiend, 239.0f, 239.0f, 0.0f, true, 5.0f},
        {"241 away", {}, &FRaduriProfile::Fiend, 241.0f, 241.0f, 0.0f, false, 0.0f},
        {"out of reach by the hit", {}, &FRaduriProfile::Fiend, 239.0f, 241.0f, 0.0f, true, 0.0f},
        {"199 higher at the hit", {}, &FRaduriProfile::Fiend, 200.0f, 200.0f, 199.0f, true, 5.0f},
        {"200 higher at the hit", {}, &FRaduriProfile::Fiend, 200.0f, 200.0f, 200.0f, true, 0.0f},
        {"a brute 259 away", {}, &FRaduriProfile::Brute, 259.0f, 259.0f, 0.0f, true, 20.0f},
        {"a brute of the brute setting", {{"RADURI_BRUTE_DAMAGE", "35"}}, &FRaduriProfile::Brute, 100.0f, 100.0f,
         0.0f, true, 35.0f},
        {"a fiend keeps 5 under it", {{"RADURI_BRUTE_DAMAGE", "35"}}, &FRaduriProfile::Ranged, 100.0f, 100.0f, 0.0f,
         true, 5.0f},
        {"RADURI_DAMAGE", {{"RADURI_DAMAGE", "12"}}, &FRaduriProfile::Fiend, 100.0f, 100.0f, 0.0f, true, 12.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test(Case.Settings);
        AZorvRaduriPawn& Fiend = Test.AddFiend(*Case.Kind, CX, CY);
        Test.Stand(0, CX + Case.Distance, CY);
        Fiend.Target = &Test.Pawn(0);
        const float Before = Vitals(Test, 0);
        const bool bToggle = Fiend.MontageSectionToggle;
        ZorvRaduri::Swing(*Test.World, Fiend, 10.0f);
        EXPECT_EQ(Fiend.AnimState == RaduriAnimState::Swing, Case.bStarts);
        if (!Case.bStarts) continue;
        EXPECT_NE(Fiend.MontageSectionToggle, bToggle);
        EXPECT_FLOAT_EQ(Fiend.SwingHitAt, 10.0f + Case.Kind->SwingHitDelay);
        Test.Pawn(0).SetActorLocation(FVector{CX + Case.StepAwayTo, CY, Fiend.Location.Z + Case.HeightAtHit});
        ZorvRaduri::Swing(*Test.World, Fiend, 10.0f + Case.Kind->SwingHitDelay - 0.01f);
        EXPECT_EQ(Vitals(Test, 0), Before);
        ZorvRaduri::Swing(*Test.World, Fiend, 10.0f + Case.Kind->SwingHitDelay);
        EXPECT_FLOAT_EQ(Before - Vitals(Test, 0), Case.Damage);
        ZorvRaduri::Swing(*Test.World, Fiend, 11.09f);
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Swing);
        ZorvRaduri::Swing(*Test.World, Fiend, 11.1f);
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Idle);
        EXPECT_FLOAT_EQ(Fiend.NextSwingAt, 11.3f);
        EXPECT_FLOAT_EQ(Before - Vitals(Test, 0), Case.Damage) << "one hit per swing";
    }
}

// A piece in the way of a hunting fiend is named, and swung at while the
// target is out of reach: RADURI_BUILD_DAMAGE truncated (a brute's own
// setting), never with RADURI_SMASH_BUILDS "0".
TEST(FiendAttacks, FiendsSmashTheBuildsInTheirWay)
{
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        const FRaduriProfile* Kind;
        int32_t Damage;
    } Cases[] = {
        {"a fiend", {}, &FRaduriProfile::Fiend, 47},
        {"47.9 truncated", {{"RADURI_BUILD_DAMAGE", "47.9"}}, &FRaduriProfile::Ranged, 47},
        {"a brute", {}, &FRaduriProfile::Brute, 50},
        {"no smashing", {{"RADURI_SMASH_BUILDS", "0"}}, &FRaduriProfile::Fiend, 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test(Case.Settings);
        AZorvRaduriPawn& Fiend = Test.AddFiend(*Case.Kind, CX, CY);
        ABuildingActor& Wall = PlaceWall(*Test.World, FVector{CX + 300.0f, CY, ZoneFloor}, 90.0f);
        Test.Stand(0, CX + 1200.0f, CY);
        Fiend.Target = &Test.Pawn(0);
        float Now = 1.0f;
        for (int Tick = 0; Tick < 120 && Fiend.SmashTarget.Get() == nullptr; ++Tick, Now += 1.0f / 60.0f)
            ZorvRaduri::Chase(*Test.World, Fiend, {&Test.Pawn(0)}, Test.Fiends(), 350.0f, 1.0f / 60.0f, Now);
        EXPECT_EQ(Fiend.SmashTarget.Get(), &Wall);
        const int32_t Before = Wall.Health;
        FLogCapture Log;
        ZorvRaduri::Swing(*Test.World, Fiend, Now);
        ZorvRaduri::Swing(*Test.World, Fiend, Now + Case.Kind->SwingHitDelay);
        EXPECT_EQ(Before - Wall.Health, Case.Damage);
        EXPECT_EQ(Fiend.bSwingAtBuilding, Case.Damage > 0);
        if (Case.Damage > 0)
        {
            EXPECT_TRUE(Log.Contains(Fiend.Name.ToString() + " smashes " + Wall.Name.ToString() + " for " +
                                     std::to_string(Case.Damage) + " - " + std::to_string(Wall.Health) + " left"));
        }
    }
}

// ---- Throws and shots ---------------------------------------------------------------------

TEST(FiendAttacks, RangedFiendsThrowFromMidRangeWithSight)
{
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        float Distance;
        bool bWall;
        bool bThrows;
    } Cases[] = {
        {"290 away", {}, 290.0f, false, false},
        {"300 away", {}, 300.0f, false, true},
        {"1500 away", {}, 1500.0f, false, true},
        {"1501 away", {}, 1501.0f, false, false},
        {"behind a wall", {}, 1000.0f, true, false},
        {"RADURI_RANGED_FIRE 0", {{"RADURI_RANGED_FIRE", "0"}}, 1000.0f, false, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendHulls Hulls;
        if (Case.bWall)
            Hulls.Box({CX + 500.0f, CY - 300.0f, ZoneFloor}, {CX + 550.0f, CY + 300.0f, ZoneFloor + 500.0f});
        Hulls.Load();
        FFiendWorld Test(Case.Settings);
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Ranged, CX, CY);
        Test.Stand(0, CX + Case.Distance, CY);
        Fiend.Target = &Test.Pawn(0);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, 10.0f);
        EXPECT_EQ(Fiend.AnimState == RaduriAnimState::Throw, Case.bThrows);
    }
    // A basic fiend never throws.
    FFiendWorld Test;
    AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX, CY);
    Test.Stand(0, CX + 1000.0f, CY);
    Fiend.Target = &Test.Pawn(0);
    ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, 10.0f);
    EXPECT_TRUE(std::isnan(Fiend.ThrowEndAt));
}

// A throw at t releases its shot at t + 0.665 and ends at t + 1.5; the next
// starts no sooner than t + 2.5. A stagger before the release keeps the shot.
TEST(FiendAttacks, AThrowReleasesItsShotOnTime)
{
    for (const bool bStaggered : {false, true})
    {
        SCOPED_TRACE(bStaggered ? "staggered before the release" : "a clean throw");
        FFiendWorld Test;
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Ranged, CX, CY);
        Test.Stand(0, CX + 1000.0f, CY);
        Fiend.Target = &Test.Pawn(0);
        const float T = 10.0f;
        Test.World->TimeSeconds = T;
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T + 0.66f);
        EXPECT_TRUE(Test.Fiends().Shots.empty());
        if (bStaggered) ZorvRaduri::HitReact(*Test.World, Fiend, 150.0f);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T + 0.665f);
        ASSERT_EQ(Test.Fiends().Shots.size(), bStaggered ? 0u : 1u);
        if (bStaggered) continue;
        const ZorvRaduri::FShot& Shot = Test.Fiends().Shots[0];
        const AZorvProjectileBase* Projectile = Shot.Projectile.Get();
        ASSERT_NE(Projectile, nullptr);
        // From 40 ahead, 30 right and 40 up of the fiend, at 1500 toward the target's chest.
        EXPECT_NEAR(Shot.Position.X, CX + 40.0f, 0.01f);
        EXPECT_NEAR(Shot.Position.Y, CY + 30.0f, 0.01f);
        EXPECT_NEAR(Shot.Position.Z, Fiend.Location.Z + 40.0f, 0.01f);
        EXPECT_NEAR(std::sqrt(Shot.Velocity.X * Shot.Velocity.X + Shot.Velocity.Y * Shot.Velocity.Y +
                              Shot.Velocity.Z * Shot.Velocity.Z),
                    1500.0f, 0.01f);
        EXPECT_EQ(Projectile->Instigator.Get(), &Fiend);
        EXPECT_TRUE(Projectile->bReplicates && Projectile->ReplicatesMovement() && Projectile->bExternalVelocity);
        EXPECT_EQ(Projectile->ReplicatedMovement.Location, Shot.Position);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T + 1.49f);
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Throw);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T + 1.5f);
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Idle);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T + 2.49f);
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Idle);
        ZorvRaduri::Throw(*Test.World, Test.Fiends(), Fiend, T + 2.5f);
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Throw);
    }
}

// The shot homes on its target but hits whoever its path crosses first,
// stops at the world, and ends where it is after 4 s; an ended shot shows
// its explosion and goes 0.5 s later.
TEST(FiendAttacks, AShotHitsTheFirstBodyOnItsWayOrTheWorldOrRunsOut)
{
    const struct
    {
        const char* Name;
        float TargetX;
        std::optional<float> BystanderX;
        bool bWall;
        size_t Hurt; // which player loses 5; 2 none
    } Cases[] = {
        {"its target", 1000.0f, std::nullopt, false, 0},
        {"a player in the way", 1500.0f, 700.0f, false, 1},
        {"a wall in the way", 1000.0f, std::nullopt, true, 2},
        {"out of reach for 4 s", 7000.0f, std::nullopt, false, 2},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendHulls Hulls;
        if (Case.bWall)
            Hulls.Box({CX + 500.0f, CY - 300.0f, ZoneFloor}, {CX + 550.0f, CY + 300.0f, ZoneFloor + 500.0f});
        Hulls.Load();
        FFiendWorld Test({}, 2);
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Ranged, CX, CY);
        Test.Stand(0, CX + Case.TargetX, CY);
        Test.Stand(1, CX + Case.BystanderX.value_or(-3000.0f), CY + 30.0f);
        const float Before[2] = {Vitals(Test, 0), Vitals(Test, 1)};
        const float T = 10.0f;
        Test.World->TimeSeconds = T;
        ZorvRaduri::LaunchShot(*Test.World, Test.Fiends(), Fiend, Test.Pawn(0), T);
        ASSERT_EQ(Test.Fiends().Shots.size(), 1u);
        AZorvProjectileBase* Projectile = Test.Fiends().Shots[0].Projectile.Get();
        const std::vector<APawn*> Players{&Test.Pawn(0), &Test.Pawn(1)};
        float Now = T;
        while (!Test.Fiends().Shots.empty() && Now < T + 5.0f)
        {
            Now += 1.0f / 60.0f;
            ZorvRaduri::TickShots(*Test.World, Test.Fiends(), Players, Now, 1.0f / 60.0f);
        }
        EXPECT_TRUE(Test.Fiends().Shots.empty());
        for (size_t Index = 0; Index < 2; ++Index)
            EXPECT_FLOAT_EQ(Before[Index] - Vitals(Test, Index), Index == Case.Hurt ? 5.0f : 0.0f) << Index;
        ASSERT_EQ(Test.Fiends().SpentShots.size(), 1u);
        EXPECT_TRUE(Projectile->bHasExploded && Projectile->bIsBeingKilled);
        EXPECT_EQ(Projectile->Velocity, FVector{});
        if (Case.TargetX > 6000.0f)
        {
            EXPECT_NEAR(Now, T + 4.0f, 0.02f);
            EXPECT_NEAR(Projectile->Location.X - (CX + 40.0f), 4.0f * 1500.0f, 30.0f);
        }
        if (Case.bWall)
        {
            EXPECT_NEAR(Projectile->Location.X, CX + 496.0f, 1.0f);
        }
        ZorvRaduri::TickShots(*Test.World, Test.Fiends(), Players, Now + 0.49f, 1.0f / 60.0f);
        EXPECT_FALSE(Projectile->bActorIsBeingDestroyed);
        ZorvRaduri::TickShots(*Test.World, Test.Fiends(), Players, Now + 0.5f, 1.0f / 60.0f);
        EXPECT_TRUE(Projectile->bActorIsBeingDestroyed);
        EXPECT_TRUE(Test.Fiends().SpentShots.empty());
    }
}

TEST(FiendAttacks, ASegmentMeetsACapsuleAtItsFirstSampleInside)
{
    const FVector Centre{0.0f, 0.0f, 0.0f};
    const struct
    {
        const char* Name;
        FVector Start;
        FVector Delta;
        std::optional<float> Fraction;
    } Cases[] = {
        {"a point inside", {10, 0, 50}, {0, 0, 0}, 0.0f},
        {"a point outside", {41, 0, 0}, {0, 0, 0}, std::nullopt},
        {"across, samples 10 apart", {-100, 0, 0}, {200, 0, 0}, 0.3f},
        {"over the top by 39", {-100, 0, 129}, {200, 0, 0}, 0.5f},
        {"over the top by 41", {-100, 0, 131}, {200, 0, 0}, std::nullopt},
        {"a long one, 65 samples", {-3200, 0, 0}, {6400, 0, 0}, 0.5f},
        {"slipping between samples 100 apart", {-3250, 35, 0}, {6400, 0, 0}, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::optional<float> Fraction = ZorvRaduri::SegmentMeetsCapsule(Case.Start, Case.Delta, Centre, 40.0f, 90.0f);
        ASSERT_EQ(Fraction.has_value(), Case.Fraction.has_value());
        if (Fraction)
        {
            EXPECT_FLOAT_EQ(*Fraction, *Case.Fraction);
        }
    }
    const FRotator Up = ZorvRaduri::FacingOf(0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(Up.Pitch, 45.0f);
    EXPECT_FLOAT_EQ(Up.Yaw, 90.0f);
    EXPECT_EQ(Up.Roll, 0.0f);
}

// A vehicle shot stops at the first living fiend its segment meets (the
// body 10 wider than the fiend's), passing corpses.
TEST(FiendAttacks, AShotSegmentStopsAtTheFirstLivingFiend)
{
    FFiendWorld Test;
    AZorvRaduriPawn& Near = Test.AddFiend(FRaduriProfile::Fiend, CX + 1000.0f, CY + 40.0f);
    AZorvRaduriPawn& Far = Test.AddFiend(FRaduriProfile::Brute, CX + 2000.0f, CY);
    const FVector From{CX, CY, Near.Location.Z};
    const FVector To{CX + 3000.0f, CY, Near.Location.Z};
    const std::optional<FVector> Hit = ZorvRaduri::FiendOnSegment(*Test.World, From, To);
    ASSERT_TRUE(Hit.has_value());
    EXPECT_NEAR(Hit->X, CX + 984.375f, 0.1f);
    ZorvRaduri::Die(*Test.World, Near, nullptr, true);
    const std::optional<FVector> Past = ZorvRaduri::FiendOnSegment(*Test.World, From, To);
    ASSERT_TRUE(Past.has_value());
    EXPECT_NEAR(Past->X, Far.Location.X - 31.25f, 0.1f);
    EXPECT_EQ(Near.Health, 0.0f);
}

// ---- Damage to fiends -------------------------------------------------------------------------

TEST(FiendDamage, HitsAndBlastsScaleWithTheirVulnerability)
{
    const struct
    {
        const char* Name;
        const FRaduriProfile* Kind;
        bool bBlast;
        bool bMelee;
        bool bCritical;
        float Damage;
        std::string Line;
        float HealthLeft;
    } Cases[] = {
        {"a swing of 20 kills a fiend", &FRaduriProfile::Fiend, false, true, false, 20.0f, " took 80 (melee) from ", 0.0f},
        {"a critical shot", &FRaduriProfile::Brute, false, false, true, 30.0f, " took 30 (crit) from ", 270.0f},
        {"a blast of 10 on a brute", &FRaduriProfile::Brute, true, false, false, 10.0f, " caught in a blast for 20 - 280/300", 280.0f},
        {"nothing for 0", &FRaduriProfile::Fiend, false, false, false, 0.0f, "", 50.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test;
        AZorvRaduriPawn& Fiend = Test.AddFiend(*Case.Kind, CX + 500.0f, CY);
        FLogCapture Log;
        FHitResult Hit;
        Hit.ImpactPoint = Fiend.Location;
        Hit.ImpactNormal = FVector{-1.0f, 0.0f, 0.0f};
        if (Case.bBlast)
            ZorvRaduri::TakeExplosion(Fiend, &Test.State(0), Case.Damage);
        else
            ZorvRaduri::TakeHit(Fiend, &Test.State(0), Hit, Case.bCritical, Case.bMelee, Case.Damage, 0.0f);
        EXPECT_FLOAT_EQ(Fiend.Health, Case.HealthLeft);
        EXPECT_EQ(Fiend.bDead, Case.HealthLeft <= 0.0f);
        EXPECT_EQ(Fiend.ReplicatedHealth(), int32_t(Case.HealthLeft));
        if (Case.Line.empty())
        {
            EXPECT_EQ(Test.CountCalls(0, "NetMulticast_Orvane_BatchedDamageCues"), 0u);
            continue;
        }
        EXPECT_TRUE(Log.Contains(Fiend.Name.ToString() + Case.Line)) << Log.Text();
        // The hit marker goes to what sees the attacker: its own client.
        EXPECT_EQ(Test.CountCalls(0, "NetMulticast_Orvane_BatchedDamageCues"), 1u);
        if (Case.bBlast)
        {
            EXPECT_TRUE(std::isfinite(Fiend.ControlResistance));
            EXPECT_FLOAT_EQ(Fiend.ControlResistance, 680.0f) << "the scaled damage drains the meter";
        }
        if (Case.bMelee)
        {
            EXPECT_TRUE(Log.Contains(" took 80 (melee) from " + Test.State(0).Name.ToString() + " - 0/50"));
        }
    }
}

// The stagger meter: full at the first hit, drained by impact, refilled at
// the kind's rate once 1.5 s passed, a full-body reaction at 0.
TEST(FiendDamage, TheStaggerMeterDrainsRefillsAndStaggers)
{
    struct FHitAt
    {
        float Time;
        float Impact;
        bool bStaggered; // a reaction ends later than before the hit
    };
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        const FRaduriProfile* Kind;
        std::vector<FHitAt> Hits;
        float MeterAfter;
    } Cases[] = {
        {"100 then 50 within 1.5 s", {}, &FRaduriProfile::Fiend, {{0.0f, 100.0f, false}, {1.0f, 50.0f, true}}, 150.0f},
        {"100, 3.5 s, 100", {}, &FRaduriProfile::Fiend, {{0.0f, 100.0f, false}, {3.5f, 100.0f, false}}, 40.0f},
        {"100, 2.5 s, 100", {}, &FRaduriProfile::Fiend, {{0.0f, 100.0f, false}, {2.5f, 100.0f, true}}, 150.0f},
        {"a fiend reeling is staggered again", {}, &FRaduriProfile::Fiend, {{0.0f, 150.0f, true}, {0.5f, 150.0f, true}}, 150.0f},
        {"a brute reeling takes no impact", {}, &FRaduriProfile::Brute, {{0.0f, 700.0f, true}, {0.5f, 700.0f, false}}, 700.0f},
        {"a brute refills 350 a second", {}, &FRaduriProfile::Brute, {{0.0f, 600.0f, false}, {2.5f, 449.0f, false}}, 1.0f},
        {"and staggers at 450", {}, &FRaduriProfile::Brute, {{0.0f, 600.0f, false}, {2.5f, 450.0f, true}}, 700.0f},
        {"impact 0 never staggers", {}, &FRaduriProfile::Fiend, {{0.0f, 0.0f, false}, {0.1f, 0.0f, false}}, NAN},
        {"RADURI_HIT_REACT 0", {{"RADURI_HIT_REACT", "0"}}, &FRaduriProfile::Fiend, {{0.0f, 500.0f, false}}, NAN},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test(Case.Settings);
        AZorvRaduriPawn& Fiend = Test.AddFiend(*Case.Kind, CX + 500.0f, CY);
        Fiend.Target = &Test.Pawn(0);
        ZorvRaduri::Swing(*Test.World, Fiend, 100.0f);
        for (const FHitAt& Hit : Case.Hits)
        {
            Test.World->TimeSeconds = 100.0f + Hit.Time;
            const float Before = std::isnan(Fiend.HitReactEndAt) ? -1.0f : Fiend.HitReactEndAt;
            ZorvRaduri::HitReact(*Test.World, Fiend, Hit.Impact);
            const float After = std::isnan(Fiend.HitReactEndAt) ? -1.0f : Fiend.HitReactEndAt;
            EXPECT_EQ(After > Before, Hit.bStaggered) << "at " << Hit.Time;
            if (Hit.bStaggered)
            {
                EXPECT_FLOAT_EQ(After, 100.0f + Hit.Time + Case.Kind->FullBodyHitLength);
                EXPECT_EQ(Fiend.AnimState, RaduriAnimState::HitReact);
                EXPECT_TRUE(std::isnan(Fiend.SwingEndAt) && std::isnan(Fiend.SwingHitAt)) << "the swing is cancelled";
            }
        }
        if (std::isnan(Case.MeterAfter))
        {
            EXPECT_TRUE(std::isnan(Fiend.ControlResistance));
        }
        else
        {
            EXPECT_NEAR(Fiend.ControlResistance, Case.MeterAfter, 0.01f);
        }
        if (!std::isnan(Fiend.HitReactEndAt))
        {
            const float End = Fiend.HitReactEndAt;
            ZorvRaduri::EndHitReact(Fiend, End - 0.01f);
            EXPECT_EQ(Fiend.AnimState, RaduriAnimState::HitReact);
            ZorvRaduri::EndHitReact(Fiend, End);
            EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Idle);
            EXPECT_FLOAT_EQ(Fiend.NextSwingAt, End + 0.2f);
        }
    }
}

// The seed of the invasion's generator whose next fiend loot roll gives Count drops.
std::optional<int32_t> SeedGiving(size_t Count)
{
    for (int32_t Seed = 1; Seed < 5000; ++Seed)
    {
        FSubtractiveRandom Random(Seed);
        if (ZorvLootTables::Roll(ZorvRaduri::FiendLootGroup, Random).size() == Count) return Seed;
    }
    return std::nullopt;
}

// A dying fiend's drops lie at its feet (one) or spread evenly on a circle
// of 50 (the fiends' loot group drops at most two), floor-loot height above
// its feet.
TEST(FiendDamage, LootFallsAroundTheFiendsFeet)
{
    FQuietLog Quiet;
    for (const size_t Count : {size_t(1), size_t(2)})
    {
        SCOPED_TRACE(Count);
        const std::optional<int32_t> Seed = SeedGiving(Count);
        ASSERT_TRUE(Seed.has_value());
        FFiendWorld Test;
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Ranged, CX + 500.0f, CY);
        std::set<const AActor*> Before;
        Test.World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) { Before.insert(&Actor); });
        Test.Fiends().Random = FSubtractiveRandom(*Seed);
        ZorvRaduri::Die(*Test.World, Fiend, nullptr, false);
        std::vector<FVector> Drops;
        Test.World->NetDriver->GetNetworkObjects().ForEach([&](AActor& Actor) {
            if (dynamic_cast<AZorvPickup*>(&Actor) != nullptr && !Before.contains(&Actor)) Drops.push_back(Actor.Location);
        });
        ASSERT_EQ(Drops.size(), Count);
        const float Feet = Fiend.Location.Z - FRaduriProfile::Ranged.HalfHeight;
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const float Angle = 2.0f * std::numbers::pi_v<float> * float(Index) / float(Count);
            const float Out = Count < 2 ? 0.0f : 50.0f;
            const FVector Expected{Fiend.Location.X + std::cos(Angle) * Out, Fiend.Location.Y + std::sin(Angle) * Out,
                                   Feet + 40.0f};
            EXPECT_TRUE(std::any_of(Drops.begin(), Drops.end(), [&](const FVector& Drop) {
                return FVector::DistSquared(Drop, Expected) < 0.01f;
            })) << "no drop at " << Expected.ToString();
        }
    }
}

// The killer's shield grows by the kind's reward up to its maximum (100
// when it has none); a full shield gets nothing and no cue.
TEST(FiendDamage, TheKillerGetsShieldUpToItsMaximum)
{
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        const FRaduriProfile* Kind;
        float Shield;
        float MaxShield;
        bool bEliminated;
        float Given;
    } Cases[] = {
        {"95 of 100", {}, &FRaduriProfile::Fiend, 95.0f, 100.0f, false, 3.0f},
        {"99 of 100", {}, &FRaduriProfile::Fiend, 99.0f, 100.0f, false, 1.0f},
        {"100 of 100", {}, &FRaduriProfile::Fiend, 100.0f, 100.0f, false, 0.0f},
        {"no maximum caps at 100", {}, &FRaduriProfile::Ranged, 98.0f, 0.0f, false, 2.0f},
        {"a brute", {}, &FRaduriProfile::Brute, 50.0f, 100.0f, false, 10.0f},
        {"RADURI_KILL_SHIELD", {{"RADURI_KILL_SHIELD", "7"}}, &FRaduriProfile::Fiend, 50.0f, 100.0f, false, 7.0f},
        {"RADURI_BRUTE_KILL_SHIELD", {{"RADURI_BRUTE_KILL_SHIELD", "4"}}, &FRaduriProfile::Brute, 50.0f, 100.0f, false,
         4.0f},
        {"an eliminated killer", {}, &FRaduriProfile::Fiend, 50.0f, 100.0f, true, 0.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test(Case.Settings);
        Test.OpenEverywhere(&Test.State(0));
        UZorvHealthSet::Set(Test.Health(0), UZorvHealthSet::EAttribute::MaxShield, Case.MaxShield);
        UZorvHealthSet::Set(Test.Health(0), UZorvHealthSet::EAttribute::Shield, Case.Shield);
        Test.State(0).bEliminated = Case.bEliminated;
        AZorvRaduriPawn& Fiend = Test.AddFiend(*Case.Kind, CX + 500.0f, CY);
        FLogCapture Log;
        ZorvRaduri::Die(*Test.World, Fiend, &Test.State(0), false);
        EXPECT_FLOAT_EQ(Test.Health(0).Shield, Case.Shield + Case.Given);
        EXPECT_EQ(Test.CountCalls(0, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), Case.Given > 0.0f ? 1u : 0u);
        EXPECT_TRUE(Log.Contains(Fiend.Name.ToString() + " is down (" + Test.State(0).Name.ToString() + ", +" +
                                 FormatFixed(Case.Given, 0) + " shield) - "));
    }
}

// Dead, a fiend is a corpse: it takes no more damage, dissolves 0.8 s later
// (not with RADURI_DISSOLVE "0") and goes after RADURI_CORPSE_SECONDS.
TEST(FiendDamage, ACorpseDissolvesAndGoes)
{
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        bool bDissolves;
        float Gone;
    } Cases[] = {
        {"the defaults", {}, true, 3.0f},
        {"no dissolve", {{"RADURI_DISSOLVE", "0"}}, false, 3.0f},
        {"five seconds", {{"RADURI_CORPSE_SECONDS", "5"}}, true, 5.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test(Case.Settings);
        Test.Stand(0, CX, CY, APawn::MoveFalling);
        Test.TickUntil(1.0f, 0.25f);
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX + 500.0f, CY);
        Test.OpenEverywhere(&Fiend);
        const float Died = Test.World->TimeSeconds;
        ZorvRaduri::Die(*Test.World, Fiend, nullptr, false);
        ZorvRaduri::TakeHit(Fiend, &Test.State(0), FHitResult{}, false, true, 100.0f, 100.0f);
        EXPECT_TRUE(std::isnan(Fiend.HitReactEndAt));
        EXPECT_EQ(Fiend.AnimState, RaduriAnimState::Dead);
        EXPECT_EQ(Fiend.ReplicatedHealth(), 0);
        Test.TickUntil(Died + 0.79f, 0.01f);
        EXPECT_EQ(Test.CountCalls(0, "AnimateDeathMaterial"), 0u);
        Test.TickUntil(Died + 0.81f, 0.01f);
        EXPECT_EQ(Test.CountCalls(0, "AnimateDeathMaterial"), Case.bDissolves ? 1u : 0u);
        Test.TickUntil(Died + Case.Gone - 0.02f, 0.01f);
        EXPECT_FALSE(Fiend.bActorIsBeingDestroyed);
        Test.TickUntil(Died + Case.Gone + 0.02f, 0.01f);
        EXPECT_EQ(Test.LiveFiends(), 0u);
        EXPECT_EQ(Test.CountCalls(0, "AnimateDeathMaterial"), Case.bDissolves ? 1u : 0u);
    }
}

} // namespace
} // namespace vorel
