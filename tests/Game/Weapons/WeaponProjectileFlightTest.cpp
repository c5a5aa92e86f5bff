// Shots of projectile weapons on a match world: which reports are taken over,
// how many projectiles a report launches and where they fly, bullets and
// rockets arriving, grenades sensing pawns and the explosion broadcast.

#include "ThrownItemTestWorld.h"

#include "Abilities/GameplayAbilityTargetData.h"
#include "Core/AssetRegistry.h"
#include "Core/Log.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/Shots.h"
#include "Game/Weapons/WeaponProjectiles.h"
#include "Game/Weapons/WeaponStats.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/HitResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;
using P = ZorvWeaponProjectiles;

constexpr std::string_view Crossbow = "WID_Bow_Burst_Sable";
constexpr std::string_view Rocket = "WID_Launcher_Vorel_Rocket";
constexpr std::string_view QuadRocket = "WID_Launcher_Vorel_Quad";
constexpr std::string_view Launcher = "WID_Launcher_Vorel_Grenade";
constexpr std::string_view ProxLauncher = "WID_Launcher_Light_Bloom";
constexpr std::string_view Pistol = "WID_Pistol_Vorel_Common";

FHitResult HitAt(const FVector& From, const FVector& At, bool bBlocking = true, UObject* Actor = nullptr)
{
    FHitResult Hit;
    Hit.bBlockingHit = bBlocking;
    Hit.Actor = Actor;
    Hit.Location = Hit.ImpactPoint = At;
    Hit.ImpactNormal = FVector{0.0f, 0.0f, 1.0f};
    Hit.TraceStart = From;
    Hit.TraceEnd = At;
    return Hit;
}

FGameplayAbilityTargetDataHandle Report(const std::vector<FHitResult>& Hits)
{
    FGameplayAbilityTargetDataHandle Handle;
    for (const FHitResult& Hit : Hits) Handle.Data.emplace_back().HitResult = Hit;
    return Handle;
}

struct FFlightWorld : FThrownItemTestWorld
{
    explicit FFlightWorld(std::vector<FSettingPair> Settings = {}, uint32_t PlayerCount = 3)
        : FThrownItemTestWorld(std::move(Settings), PlayerCount)
    {
    }

    AZorvWeapon& Equip(size_t Index, std::string_view Name)
    {
        FZorvItemEntry Entry;
        Entry.ItemDefinition = UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/" + std::string(Name) + "." +
                                                           std::string(Name));
        Entry.LoadedAmmo = 10;
        Pawn(Index).EquipInventoryItem(Entry);
        return *Pawn(Index).CurrentWeapon;
    }
    // The muzzle of player Index: just above its pawn.
    FVector Muzzle(size_t Index) const
    {
        const FVector& At = Pawn(Index).Location;
        return FVector{At.X, At.Y, At.Z + 50.0f};
    }
    bool Fire(size_t Index, const std::vector<FHitResult>& Hits)
    {
        const FGameplayAbilityTargetDataHandle Data = Report(Hits);
        return P::Intercept(State(Index), Pawn(Index).CurrentWeapon->PrimaryAbilitySpecHandle, &Data);
    }
    std::vector<ZorvVehicleShots::FShot>& Shots() const { return ZorvVehicleShots::StateOf(*World).Shots; }
    std::vector<FTrackedGrenade>& Tracked() const { return P::StateOf(*World).TrackedGrenades; }
    AZorvProjectileBase& LastGrenade() const { return *Tracked().back().Projectile.Get(); }
    size_t Launched() const { return Shots().size() + Tracked().size(); }
};

TEST(WeaponProjectileFlight, OnlyTheHeldWeaponsFireOfAProjectileWeaponIsTakenOver)
{
    struct FCase
    {
        const char* What;
        std::vector<FSettingPair> Settings;
        std::string_view Weapon;
        int Handle; // 0 the fire grant, 1 another, 2 none
        bool bOnPawn;
        bool bTaken;
    };
    const std::vector<FCase> Cases{
        {"the fire grant of a rocket launcher", {}, Rocket, 0, false, true},
        {"WEAPON_PROJECTILES 0 turns the feature off", {{"WEAPON_PROJECTILES", "0"}}, Rocket, 0, false, false},
        {"any other value leaves it on", {{"WEAPON_PROJECTILES", "false"}}, Rocket, 0, false, true},
        {"an empty value leaves it on", {{"WEAPON_PROJECTILES", ""}}, Rocket, 0, false, true},
        {"a hit-scan weapon", {}, Pistol, 0, false, false},
        {"another grant of the player", {}, Rocket, 1, false, false},
        {"no handle", {}, Rocket, 2, false, false},
        {"a report on the pawn, not the player state", {}, Rocket, 0, true, false},
    };
    for (const FCase& Case : Cases)
    {
        FFlightWorld W(Case.Settings);
        const AZorvWeapon& Weapon = W.Equip(0, Case.Weapon);
        std::optional<int32_t> Handle;
        if (Case.Handle == 0) Handle = Weapon.PrimaryAbilitySpecHandle;
        if (Case.Handle == 1) Handle = Weapon.ReloadAbilitySpecHandle;
        const FGameplayAbilityTargetDataHandle Data = Report({HitAt(W.Muzzle(0), W.Pawn(1).Location)});
        AActor& Receiver = Case.bOnPawn ? static_cast<AActor&>(W.Pawn(0)) : static_cast<AActor&>(W.State(0));
        EXPECT_EQ(P::Intercept(Receiver, Handle, &Data), Case.bTaken) << Case.What;
        EXPECT_EQ(W.Launched(), Case.bTaken ? 1u : 0u) << Case.What;
    }
}

TEST(WeaponProjectileFlight, AReportWithoutHitsIsConsumedAndLaunchesNothing)
{
    FFlightWorld W;
    const AZorvWeapon& Weapon = W.Equip(0, Crossbow);
    const float Before = W.Vitals(1);
    EXPECT_TRUE(P::Intercept(W.State(0), Weapon.PrimaryAbilitySpecHandle, nullptr)) << "no target data";
    FGameplayAbilityTargetDataHandle NoHits;
    NoHits.Data.resize(2);
    EXPECT_TRUE(P::Intercept(W.State(0), Weapon.PrimaryAbilitySpecHandle, &NoHits)) << "entries without a hit";
    W.Run(1.0f);
    EXPECT_EQ(W.Launched(), 0u);
    EXPECT_EQ(W.Vitals(1), Before);
}

TEST(WeaponProjectileFlight, AReportLaunchesAtMostTheShotsTheWeaponFires)
{
    struct FCase
    {
        std::string_view Weapon;
        int Hits;
        size_t Launched;
    };
    ASSERT_EQ(ZorvWeaponStats::For(Rocket)->ShotCount, 1.0f);
    ASSERT_EQ(ZorvWeaponStats::For(QuadRocket)->ShotCount, 3.0f);
    for (const FCase& Case : {FCase{Rocket, 1, 1}, FCase{Rocket, 3, 1}, FCase{QuadRocket, 3, 3},
                              FCase{QuadRocket, 4, 3}, FCase{QuadRocket, 40, 3}})
    {
        FFlightWorld W;
        W.Equip(0, Case.Weapon);
        std::vector<FHitResult> Hits;
        for (int Index = 0; Index < Case.Hits; ++Index)
            Hits.push_back(HitAt(W.Muzzle(0), FVector{1000.0f, float(Index) * 10.0f, 100.0f}));
        FLogCapture Capture;
        EXPECT_TRUE(W.Fire(0, Hits));
        EXPECT_EQ(W.Shots().size(), Case.Launched) << Case.Weapon << " with " << Case.Hits << " hits";
        // One launch line per projectile, and one line for the hits left over.
        EXPECT_EQ(Capture.CountOf("ZorvWeaponProjectiles: " + W.Pawn(0).Name.ToString() + " fired " +
                                  std::string(Case.Weapon) + " - Rocket "),
                  Case.Launched)
            << Capture.Text();
        EXPECT_EQ(Capture.CountOf("the rest launch nothing."), size_t(Case.Hits) > Case.Launched ? 1u : 0u)
            << Capture.Text();
    }
    // The line in full: the kind, the class, the row's speed without decimals,
    // and both ends.
    FFlightWorld W;
    W.Equip(0, Rocket);
    FLogCapture Capture;
    const FVector To{1000.0f, 20.0f, 100.0f};
    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), To)}));
    EXPECT_TRUE(Capture.Contains("ZorvWeaponProjectiles: " + W.Pawn(0).Name.ToString() + " fired " +
                                 std::string(Rocket) + " - Rocket B_Prj_Vorel_Rocket_C at 2000 uu/s from " +
                                 W.Muzzle(0).ToString() + " toward " + To.ToString() + "."))
        << Capture.Text();
}

TEST(WeaponProjectileFlight, HitsTracedFromFarAwayAreNeitherLaunchedNorApplied)
{
    FFlightWorld W;
    const AZorvWeapon& Weapon = W.Equip(0, QuadRocket);
    const FVector Far{50000.0f, 0.0f, 100.0f};
    const FGameplayAbilityTargetDataHandle Data =
        Report({HitAt(W.Muzzle(0), FVector{1000.0f, 0.0f, 100.0f}), HitAt(Far, FVector{51000.0f, 0.0f, 100.0f}),
                HitAt(W.Muzzle(0), FVector{1000.0f, 50.0f, 100.0f})});
    ZorvShots::OnShotReported(W.State(0), Weapon.PrimaryAbilitySpecHandle, &Data, "ServerAbilityRPCBatch",
                                      nullptr);
    ASSERT_EQ(W.Shots().size(), 2u);
    for (const ZorvVehicleShots::FShot& Shot : W.Shots()) EXPECT_EQ(Shot.From, W.Muzzle(0));
}

TEST(WeaponProjectileFlight, ABlockingHitIsFlownToItsLocationAnOpenOneToItsTraceEnd)
{
    FFlightWorld W;
    W.Equip(0, Crossbow);
    FHitResult Blocking = HitAt(W.Muzzle(0), FVector{800.0f, 0.0f, 100.0f});
    Blocking.TraceEnd = FVector{5000.0f, 0.0f, 100.0f};
    FHitResult Open = HitAt(W.Muzzle(0), FVector{800.0f, 40.0f, 100.0f}, false);
    Open.TraceEnd = FVector{5000.0f, 40.0f, 100.0f};
    ASSERT_TRUE(W.Fire(0, {Blocking}));
    ASSERT_TRUE(W.Fire(0, {Open}));
    ASSERT_EQ(W.Shots().size(), 2u);
    EXPECT_EQ(W.Shots()[0].To, (FVector{800.0f, 0.0f, 100.0f}));
    EXPECT_EQ(W.Shots()[1].To, (FVector{5000.0f, 40.0f, 100.0f}));
}

TEST(WeaponProjectileFlight, ABoltAppliesItsHitWhenItArrives)
{
    FFlightWorld W;
    W.Equip(0, Crossbow);
    const float Before = W.Vitals(1);
    const FVector Target = W.Pawn(1).Location;
    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), Target, true, &W.Pawn(1))}));
    ASSERT_EQ(W.Shots().size(), 1u);
    const ZorvVehicleShots::FShot& Shot = W.Shots()[0];
    AZorvProjectileBase* Bolt = Shot.Projectile.Get();
    ASSERT_NE(Bolt, nullptr);
    // 2000 units at 15000 units per second.
    const float Distance = std::sqrt(P::Dist2(Shot.From, Target));
    EXPECT_FLOAT_EQ(Shot.ArrivesAt - Shot.StartedAt, Distance / 15000.0f);
    EXPECT_EQ(Bolt->Instigator.Get(), &W.Pawn(0));
    EXPECT_TRUE(Bolt->ReplicatesMovement());

    W.Tick(0.1f);
    EXPECT_EQ(W.Vitals(1), Before) << "in flight";
    EXPECT_FALSE(Bolt->bHasExploded);
    // Pulled down by 0.18 of the world's gravity on the way.
    const float T = 0.1f;
    EXPECT_NEAR(Bolt->Location.Z, W.Muzzle(0).Z + Shot.LaunchVelocity.Z * T - 0.18f * 2800.0f * T * T / 2.0f, 0.01f);

    W.Tick(0.1f);
    EXPECT_LT(W.Vitals(1), Before) << "arrived";
    EXPECT_TRUE(Bolt->bHasExploded && Bolt->bIsBeingKilled);
    EXPECT_EQ(Bolt->FlightPosition, Target);
    ASSERT_TRUE(Bolt->SimulationStoppingHit);
    EXPECT_EQ(Bolt->SimulationStoppingHit->Actor, &W.Pawn(1));
    EXPECT_TRUE(W.Shots().empty());
    const TWeakObjectPtr<AZorvProjectileBase> Weak(Bolt);
    W.Tick(0.3f);
    EXPECT_TRUE(Weak.IsValid()) << "kept for half a second";
    W.Tick(0.3f);
    EXPECT_FALSE(Weak.IsValid());
}

TEST(WeaponProjectileFlight, ABulletThatCannotFlyLandsItsHitAtOnce)
{
    struct FCase
    {
        const char* What;
        FVector Offset;
        std::string ClassPath;
    };
    const std::string BoltClass = "/Game/P/B_Prj_Vorel_Crossbow_Bolt.B_Prj_Vorel_Crossbow_Bolt_C";
    for (const FCase& Case : {FCase{"point-blank", FVector{0.5f, 0.0f, 0.0f}, BoltClass},
                              FCase{"a class that will not spawn", FVector{500.0f, 0.0f, 0.0f}, "NoPackage"}})
    {
        FFlightWorld W;
        W.Equip(0, Crossbow);
        const float Before = W.Vitals(1);
        const FVector& Target = W.Pawn(1).Location;
        const FVector From{Target.X - Case.Offset.X, Target.Y, Target.Z};
        P::Launch(*W.World, W.Pawn(0), W.State(0), Crossbow, Case.ClassPath,
                  *P::ProfileFor("B_Prj_Vorel_Crossbow_Bolt_C"), *ZorvWeaponStats::For(Crossbow),
                  HitAt(From, Target, true, &W.Pawn(1)));
        EXPECT_TRUE(W.Shots().empty()) << Case.What;
        EXPECT_LT(W.Vitals(1), Before) << Case.What;
    }
}

TEST(WeaponProjectileFlight, ARocketBlastsWhereItArrivesAndFliesAtMostThirtyThousandUnits)
{
    FFlightWorld W;
    W.Equip(0, Rocket);
    const float Before = W.Vitals(1);
    const FVector Target{W.Pawn(1).Location.X - 100.0f, 0.0f, W.Pawn(1).Location.Z};
    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), Target)}));
    ASSERT_EQ(W.Shots().size(), 1u);
    const ZorvVehicleShots::FShot& Shot = W.Shots()[0];
    ASSERT_TRUE(Shot.Explosion);
    EXPECT_EQ(Shot.Explosion->Radius, 512.0f);
    EXPECT_EQ(Shot.Explosion->PlayerDamage, ZorvWeaponStats::For(Rocket)->Damage[0]);
    EXPECT_EQ(Shot.Explosion->EnvironmentDamage, ZorvWeaponStats::For(Rocket)->EnvironmentDamage[0]);
    EXPECT_FALSE(Shot.DeferredShooter.IsValid()) << "the hit itself is not applied";
    EXPECT_EQ(Shot.Gravity, 0.0f);
    AZorvProjectileBase* Shell = Shot.Projectile.Get();
    W.Run(0.9f);
    EXPECT_EQ(W.Vitals(1), Before);
    W.Run(0.1f);
    EXPECT_TRUE(Shell->bHasExploded);
    EXPECT_LT(W.Vitals(1), Before);

    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), FVector{W.Muzzle(0).X + 90000.0f, 0.0f, W.Muzzle(0).Z})}));
    ASSERT_EQ(W.Shots().size(), 1u);
    EXPECT_EQ(W.Shots()[0].To, (FVector{W.Muzzle(0).X + 30000.0f, 0.0f, W.Muzzle(0).Z}));
}

TEST(WeaponProjectileFlight, GrenadesLeaveAtLaunchSpeedWithTheirKindsValues)
{
    struct FCase
    {
        std::string_view Weapon;
        FVector Offset;
        FVector Velocity;
    };
    const float Fast = 3200.0f;
    for (const FCase& Case : {
             FCase{Launcher, FVector{300.0f, 400.0f, 0.0f}, FVector{0.6f * 2750.0f, 0.8f * 2750.0f, 0.0f}},
             FCase{ProxLauncher, FVector{0.0f, 0.0f, -20.0f}, FVector{0.0f, 0.0f, -Fast}},
             // Less than a unit away: divided by 1, not by the length.
             FCase{ProxLauncher, FVector{0.5f, 0.0f, 0.0f}, FVector{0.5f * Fast, 0.0f, 0.0f}},
             FCase{Launcher, FVector{}, FVector{}},
         })
    {
        FFlightWorld W;
        W.Equip(0, Case.Weapon);
        const FVector From = W.Muzzle(0);
        const FVector To{From.X + Case.Offset.X, From.Y + Case.Offset.Y, From.Z + Case.Offset.Z};
        ASSERT_TRUE(W.Fire(0, {HitAt(From, To)}));
        ASSERT_EQ(W.Tracked().size(), 1u) << Case.Weapon;
        const FTrackedGrenade& Entry = W.Tracked()[0];
        const AZorvProjectileBase& Grenade = W.LastGrenade();
        EXPECT_NEAR(Grenade.Velocity.X, Case.Velocity.X, 0.01f);
        EXPECT_NEAR(Grenade.Velocity.Y, Case.Velocity.Y, 0.01f);
        EXPECT_NEAR(Grenade.Velocity.Z, Case.Velocity.Z, 0.01f);
        EXPECT_EQ(Grenade.FlightPosition, From);
        EXPECT_EQ(Grenade.ItemName, std::optional<std::string>(std::string(Case.Weapon)));
        const FWeaponStats& Stats = *ZorvWeaponStats::For(Case.Weapon);
        EXPECT_EQ(Grenade.PlayerDamageOverride, std::optional<float>(Stats.Damage[0]));
        EXPECT_EQ(Grenade.EnvironmentDamageOverride, std::optional<float>(Stats.EnvironmentDamage[0]));
        EXPECT_FALSE(Grenade.CheckDeployableLanding);
        EXPECT_EQ(Grenade.BounceFrictionOverride, std::optional<float>(0.45f));
        const float Now = W.World->TimeSeconds;
        EXPECT_EQ(Entry.Shooter.Get(), &W.Pawn(0));
        if (Case.Weapon == Launcher)
        {
            EXPECT_FLOAT_EQ(Grenade.ExplodeAt, Now + 2.75f);
            EXPECT_EQ(Grenade.GravityScaleOverride, std::optional<float>(0.3f));
            EXPECT_EQ(Grenade.GravityScalePerBounce, 0.0f);
            EXPECT_EQ(Grenade.BouncinessOverride, std::optional<float>(0.4f));
            EXPECT_EQ(Grenade.FuseAfterFirstBounce, 2.0f);
            EXPECT_EQ(Grenade.ExplosionRadiusOverride, std::optional<float>(512.0f));
            EXPECT_EQ(Entry, (FTrackedGrenade{Entry.Projectile, Entry.Shooter, 70.0f, 0.0f, false}));
        }
        else
        {
            EXPECT_FLOAT_EQ(Grenade.ExplodeAt, Now + 10.0f);
            EXPECT_EQ(Grenade.GravityScaleOverride, std::optional<float>(0.05f));
            EXPECT_EQ(Grenade.GravityScalePerBounce, 0.2f);
            EXPECT_EQ(Grenade.BouncinessOverride, std::optional<float>(0.6f));
            EXPECT_EQ(Grenade.FuseAfterFirstBounce, -1.0f);
            EXPECT_EQ(Grenade.ExplosionRadiusOverride, std::optional<float>(300.0f));
            EXPECT_EQ(Entry, (FTrackedGrenade{Entry.Projectile, Entry.Shooter, 250.0f, Now + 0.05f, true}));
        }
    }
}

TEST(WeaponProjectileFlight, GrenadesSenseTheirShapesOnlyOnceArmedAndNeverTheirShooter)
{
    struct FCase
    {
        std::string_view Weapon;
        FVector Offset;
        bool bSensed;
    };
    const std::vector<FCase> Cases{
        {ProxLauncher, {249.0f, 0.0f, 0.0f}, true},    {ProxLauncher, {0.0f, 0.0f, 250.0f}, true},
        {ProxLauncher, {251.0f, 0.0f, 0.0f}, false},   {ProxLauncher, {0.0f, 0.0f, -251.0f}, false},
        {ProxLauncher, {176.0f, 176.0f, 0.0f}, true},  {ProxLauncher, {177.0f, 177.0f, 0.0f}, false},
        {Launcher, {70.0f, 0.0f, 0.0f}, true},         {Launcher, {71.0f, 0.0f, 0.0f}, false},
        {Launcher, {0.0f, 0.0f, 100.0f}, true},        {Launcher, {0.0f, 0.0f, -100.0f}, true},
        {Launcher, {0.0f, 0.0f, 101.0f}, false},       {Launcher, {49.0f, 49.0f, -100.0f}, true},
        {Launcher, {50.0f, 50.0f, 0.0f}, false},
    };
    for (const FCase& Case : Cases)
    {
        FFlightWorld W;
        W.Equip(0, Case.Weapon);
        ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), FVector{500.0f, 0.0f, 150.0f})}));
        AZorvProjectileBase& Grenade = W.LastGrenade();
        W.OpenEverywhere(&Grenade);
        const float Fuse = Grenade.ExplodeAt;
        const std::string What = std::string(Case.Weapon) + " at " + Case.Offset.ToString();
        // Right on its shooter: never.
        Grenade.FlightPosition = W.Pawn(0).Location;
        W.World->TimeSeconds += 0.05f;
        P::Tick(*W.World);
        ASSERT_EQ(W.Tracked().size(), 1u) << What;

        const FVector& Victim = W.Pawn(1).Location;
        Grenade.FlightPosition = FVector{Victim.X - Case.Offset.X, Victim.Y - Case.Offset.Y, Victim.Z - Case.Offset.Z};
        FLogCapture Capture;
        P::Tick(*W.World);
        EXPECT_EQ(W.Tracked().empty(), Case.bSensed) << What;
        const std::string Line = "ZorvWeaponProjectiles: " + Grenade.Name.ToString() + " " +
                                 (Case.Weapon == ProxLauncher ? "sensed " + W.Pawn(1).Name.ToString() + " within 250"
                                                              : "hit " + W.Pawn(1).Name.ToString() + " directly") +
                                 " - detonating.";
        EXPECT_EQ(Capture.Contains(Line), Case.bSensed) << What << "\n" << Capture.Text();
        EXPECT_EQ(Grenade.ExplodeAt, Case.bSensed ? W.World->TimeSeconds : Fuse) << What;
        const size_t Broadcasts = Case.bSensed && Case.Weapon == ProxLauncher ? 1 : 0;
        for (size_t Index = 0; Index < 3; ++Index)
            EXPECT_EQ(W.CountCalls(Index, "BroadcastExplosion"), Broadcasts) << What << ", connection " << Index;
    }
}

TEST(WeaponProjectileFlight, AProximityGrenadeWaitsItsFirstTwentiethOfASecond)
{
    FFlightWorld W;
    W.Equip(0, ProxLauncher);
    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), FVector{500.0f, 0.0f, 150.0f})}));
    AZorvProjectileBase& Grenade = W.LastGrenade();
    Grenade.FlightPosition = W.Pawn(1).Location;
    const float Launched = W.World->TimeSeconds;
    const float ArmedAt = W.Tracked()[0].ArmedAt;
    EXPECT_FLOAT_EQ(ArmedAt, Launched + 0.05f);
    W.World->TimeSeconds = Launched + 0.04f;
    P::Tick(*W.World);
    EXPECT_EQ(W.Tracked().size(), 1u) << "not armed";
    W.World->TimeSeconds = ArmedAt;
    P::Tick(*W.World);
    EXPECT_TRUE(W.Tracked().empty()) << "armed at launch + 0.05 s";
}

TEST(WeaponProjectileFlight, TwoPawnsInReachSetTheGrenadeOffOnce)
{
    FFlightWorld W;
    W.Equip(0, ProxLauncher);
    W.Pawn(2).SetActorLocation(FVector{W.Pawn(1).Location.X + 100.0f, 0.0f, W.Pawn(1).Location.Z});
    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), FVector{500.0f, 0.0f, 150.0f})}));
    AZorvProjectileBase& Grenade = W.LastGrenade();
    // Only the shooter's and the first victim's clients have the grenade.
    W.Channels.Open(W.Connection(0), &Grenade);
    W.Channels.Open(W.Connection(1), &Grenade);
    Grenade.FlightPosition = FVector{W.Pawn(1).Location.X + 50.0f, 0.0f, W.Pawn(1).Location.Z};
    W.World->TimeSeconds += 0.1f;
    for (int Pass = 0; Pass < 3; ++Pass) P::Tick(*W.World);
    EXPECT_TRUE(W.Tracked().empty());
    EXPECT_EQ(W.CountCalls(0, "BroadcastExplosion"), 1u);
    EXPECT_EQ(W.CountCalls(1, "BroadcastExplosion"), 1u);
    EXPECT_EQ(W.CountCalls(2, "BroadcastExplosion"), 0u) << "no channel for it";
}

TEST(WeaponProjectileFlight, AnUnsensedProximityGrenadeIsBroadcastWhenItsFuseEndsALauncherGrenadeNever)
{
    struct FCase
    {
        std::string_view Weapon;
        float Seconds;
        size_t Broadcasts;
    };
    for (const FCase& Case : {FCase{ProxLauncher, 10.5f, 1}, FCase{Launcher, 3.5f, 0}})
    {
        FFlightWorld W;
        W.Equip(0, Case.Weapon);
        // Straight up, far from every pawn.
        ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), FVector{W.Muzzle(0).X, 0.0f, W.Muzzle(0).Z + 500.0f})}));
        AZorvProjectileBase& Grenade = W.LastGrenade();
        W.OpenEverywhere(&Grenade);
        W.Pawn(1).SetActorLocation(FVector{90000.0f, 0.0f, 100.0f});
        W.Pawn(2).SetActorLocation(FVector{-90000.0f, 0.0f, 100.0f});
        W.Run(Case.Seconds);
        EXPECT_TRUE(Grenade.bHasExploded) << Case.Weapon;
        EXPECT_TRUE(W.Tracked().empty()) << Case.Weapon;
        EXPECT_EQ(W.CountCalls(1, "BroadcastExplosion"), Case.Broadcasts) << Case.Weapon;
    }
}

TEST(WeaponProjectileFlight, TheBroadcastCarriesTheGrenadesPlaceAsABlockingHit)
{
    FFlightWorld W;
    W.Equip(0, ProxLauncher);
    ASSERT_TRUE(W.Fire(0, {HitAt(W.Muzzle(0), FVector{500.0f, 0.0f, 150.0f})}));
    AZorvProjectileBase& Grenade = W.LastGrenade();
    W.Channels.Open(W.Connection(2), &Grenade);
    P::BroadcastExplosion(*W.World, Grenade);
    EXPECT_EQ(W.CountCalls(0, "BroadcastExplosion"), 0u);
    EXPECT_EQ(W.CountCalls(2, "BroadcastExplosion"), 1u);
    EXPECT_FLOAT_EQ(P::Dist2(FVector{1.0f, 2.0f, 3.0f}, FVector{4.0f, -2.0f, 3.0f}), 25.0f);
}

TEST(WeaponProjectileFlight, SeatWeaponsDeferTheirHitsExceptTheTowHook)
{
    struct FCase
    {
        std::string_view Name;
        bool bDefers;
    };
    for (const FCase& Case : {FCase{"Ferret_Weapon", true}, FCase{"shipcannon_weapon", true},
                              FCase{"ShipCannon_Weapon_InCannon", true}, FCase{"WID_Octopus_Weapon", false},
                              FCase{"WID_Launcher_Vorel_Rocket", false}, FCase{"", false}})
        EXPECT_EQ(ZorvVehicleShots::DefersHit(Case.Name), Case.bDefers) << Case.Name;
}

} // namespace
} // namespace vorel
