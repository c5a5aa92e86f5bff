#include "ThrownItemTestWorld.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Game/Gadgets/Airstrike.h"
#include "Game/Weapons/Deployables.h"
#include "Game/Weapons/GrenadeEffects.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Net/IpNetDriver.h"
#include "Physics/VectorMath.h"
#include "TestKit/BuildingSupportTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace vorel;
using namespace vorel::test;

namespace
{

using FSettings = std::vector<FSettingPair>;

constexpr std::string_view BaseClass =
    "/Game/Orvane/Items/Consumables/Grenade/B_Prj_Orvane_Grenade.B_Prj_Orvane_Grenade_C";

// Player 0 far away throws; player 1 stands at the origin.
struct FEffectWorld : FThrownItemTestWorld
{
    explicit FEffectWorld(FSettings Settings = {}) : FThrownItemTestWorld(std::move(Settings))
    {
        Pawn(0).SetActorLocation(FVector{8000.0f, 0.0f, 100.0f});
        Pawn(1).SetActorLocation(FVector{0.0f, 0.0f, 100.0f});
        SetVitals(0, 100.0f, 100.0f);
        SetVitals(1, 100.0f, 100.0f);
    }
    AZorvProjectileBase* Lying(std::string_view Item, const FVector& At)
    {
        AZorvProjectileBase* P =
            ZorvProjectileSystem::LaunchWeaponGrenade(Pawn(0), Item, BaseClass, At, FVector{}, nullptr, 100.0f);
        P->Velocity = FVector{};
        return P;
    }
    void Explode(AZorvProjectileBase& P)
    {
        P.bHasExploded = true;
        ZorvProjectileSystem::Explode(*World, P);
    }
    template <typename T>
    std::vector<T*> ActorsOf() const
    {
        std::vector<AActor*> All;
        World->NetDriver->GetNetworkObjects().Snapshot(All);
        std::vector<T*> Out;
        for (AActor* Actor : All)
            if (auto* Typed = Cast<T>(Actor); Typed != nullptr && !Actor->bActorIsBeingDestroyed) Out.push_back(Typed);
        return Out;
    }
};

bool HasCue(const APlayerState& PlayerState, std::string_view Tag)
{
    for (const FActiveGameplayCue& Cue : PlayerState.AbilitySystemComponent->ActiveGameplayCues.Items)
        if (Cue.CueTag == Tag) return true;
    return false;
}

constexpr std::string_view LowGravityCue = "GameplayCue.Orvane.ForagedItem.LowGravRock.Looping";

} // namespace

// ---- Grenade effects ------------------------------------------------------------------------

TEST(GrenadeEffects, SevenRowsByNameIgnoringCase)
{
    EXPECT_EQ(ZorvGrenadeEffects::For("orvane_driftorb")->Kind, EGrenadeEffect::Knockback);
    EXPECT_EQ(ZorvGrenadeEffects::For("Orvane_ClapGrenade")->SmashDistance, 1400.0f);
    EXPECT_FALSE(ZorvGrenadeEffects::For("Orvane_ClapGrenade")->KeepsFallDamage);
    EXPECT_EQ(ZorvGrenadeEffects::For("Orvane_BoomBox")->Kind, EGrenadeEffect::Dance);
    EXPECT_EQ(ZorvGrenadeEffects::For("Orvane_IceGrenade")->Kind, EGrenadeEffect::Chill);
    EXPECT_EQ(ZorvGrenadeEffects::For("Orvane_GasGrenade")->Radius, 512.0f);
    EXPECT_EQ(ZorvGrenadeEffects::For("Orvane_FogCan")->Kind, EGrenadeEffect::Smoke);
    EXPECT_TRUE(ZorvGrenadeEffects::For("Orvane_StickyGrenade")->DealsDamage);
    EXPECT_FALSE(ZorvGrenadeEffects::For("Orvane_Grenade").has_value());
    EXPECT_FALSE(ZorvGrenadeEffects::For(std::nullopt).has_value());
}

TEST(GrenadeEffects, LaunchVelocityIsAwayFromTheBlastAndNeverBelowFiveHundredUp)
{
    struct FCase
    {
        FVector To;
        float Speed;
        float Up;
        FVector Expected;
    };
    const FCase Cases[] = {
        {{100.0f, 0.0f, 0.0f}, 2500.0f, 50.0f, {2500.0f, 0.0f, 500.0f}},
        {{0.0f, 0.0f, 100.0f}, 2500.0f, 50.0f, {0.0f, 0.0f, 2550.0f}},
        {{0.0f, 0.0f, 0.0f}, 2500.0f, 50.0f, {0.0f, 0.0f, 500.0f}},
        {{0.0f, 0.0f, 0.0f}, 2500.0f, 900.0f, {0.0f, 0.0f, 900.0f}},
        {{0.0f, -300.0f, -400.0f}, 1000.0f, 0.0f, {0.0f, -600.0f, 500.0f}},
    };
    for (const FCase& Case : Cases)
    {
        const FVector V = ZorvGrenadeEffects::LaunchVelocityFor(FVector{}, Case.To, Case.Speed, Case.Up);
        EXPECT_NEAR(V.X, Case.Expected.X, 0.01f) << Case.To.ToString();
        EXPECT_NEAR(V.Y, Case.Expected.Y, 0.01f) << Case.To.ToString();
        EXPECT_NEAR(V.Z, Case.Expected.Z, 0.01f) << Case.To.ToString();
    }
}

TEST(GrenadeEffects, TheShockGrenadeSparesFallDamageAndWatchesTheFlight)
{
    FEffectWorld World;
    World.Explode(*World.Lying("Orvane_ClapGrenade", FVector{100.0f, 0.0f, 100.0f}));
    APawn& Victim = World.Pawn(1);
    EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
    EXPECT_TRUE(Victim.bMovementModeCorrectionPending);
    EXPECT_GT(Victim.ShockwaveImmuneUntil, World.World->TimeSeconds);
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    EXPECT_EQ(World.Projectiles().ThrownFlights[0].Pawn.Get(), &Victim);
}

// The knock, shock and ice grenades throw the pawns they hit: only the
// shock grenade spares their fall and, unless SHOCKWAVE_FX=0, gives them the
// low-gravity aura; push momentum only with GRENADE_PUSH_MOMENTUM=1; each
// summary line says what the grenade did.
TEST(GrenadeEffects, ThrowingGrenadesLaunchTheirVictims)
{
    struct FCase
    {
        const char* Item;
        FSettings Settings;
        bool bImmune;
        bool bLowGravity;
        bool bPushMomentum;
        const char* Summary;
    };
    const FCase Cases[] = {
        {"Orvane_DriftOrb", {}, false, false, false,
         "ZorvProjectileSystem: Orvane_DriftOrb threw 1 pawn(s) at 2500 uu/s (+50 Z before normalising)."},
        {"Orvane_DriftOrb", {{"GRENADE_PUSH_MOMENTUM", "1"}}, false, false, true,
         "ZorvProjectileSystem: Orvane_DriftOrb threw 1 pawn(s) at 2500 uu/s (+50 Z before normalising)."},
        {"Orvane_ClapGrenade", {}, true, true, false,
         "ZorvProjectileSystem: Orvane_ClapGrenade threw 1 pawn(s) at 3800 uu/s (+50 Z before normalising) - and "
         "they land unhurt."},
        {"Orvane_ClapGrenade", {{"SHOCKWAVE_FX", "0"}, {"SHOCKWAVE_IMMUNITY_SECONDS", "3"}}, true, false, false,
         " - and they land unhurt."},
        {"Orvane_IceGrenade", {}, false, false, false,
         "ZorvProjectileSystem: Orvane_IceGrenade threw 1 pawn(s) at 1500 uu/s (+0 Z before normalising) - and icy "
         "feet (ZorvChill)."},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Item);
        FEffectWorld World(Case.Settings);
        APawn& Victim = World.Pawn(1);
        const float Now = World.World->TimeSeconds;
        // The victim as the explosion hands it on, 1000 away along x and
        // level with the grenade.
        const FGrenadeEffect Effect = *ZorvGrenadeEffects::For(Case.Item);
        AZorvProjectileBase* P = World.Lying(Case.Item, FVector{-1000.0f, 0.0f, 100.0f});
        FLogCapture Log;
        ZorvProjectileSystem::ApplyGrenadeEffect(*World.World, *P, P->FlightPosition, Effect, {&Victim});
        EXPECT_TRUE(Log.Contains(Case.Summary)) << Log.Text();
        ASSERT_TRUE(Victim.CorrectionVelocity.has_value());
        EXPECT_NEAR(Victim.CorrectionVelocity->X, Effect.LaunchSpeed, 0.5f);
        EXPECT_NEAR(Victim.CorrectionVelocity->Z, 500.0f, 0.01f) << "the floor of the upward speed";
        EXPECT_EQ(Victim.CorrectionMovementMode, APawn::MoveFalling);
        EXPECT_EQ(Victim.PushMomentum, Case.bPushMomentum ? *Victim.CorrectionVelocity : FVector{});
        if (Case.bImmune)
        {
            const float Seconds = Case.Settings.size() > 1 ? 3.0f : 8.0f;
            EXPECT_NEAR(Victim.ShockwaveImmuneUntil, Now + Seconds, 1e-3f);
        }
        else
        {
            EXPECT_LT(Victim.ShockwaveImmuneUntil, Now);
        }
        EXPECT_EQ(HasCue(World.State(1), LowGravityCue), Case.bLowGravity);
        ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
        EXPECT_EQ(World.Projectiles().ThrownFlights[0].LowGravity, Case.bLowGravity);
        EXPECT_EQ(World.Projectiles().ThrownFlights[0].ClearPushMomentum, Case.bPushMomentum);
    }
}

TEST(GrenadeEffects, AGasCloudHurtsInsideItsRadiusForItsDuration)
{
    struct FCase
    {
        float Distance;
        bool Hurt;
    };
    for (const FCase& Case : {FCase{511.0f, true}, FCase{513.0f, false}})
    {
        FEffectWorld World;
        World.Pawn(1).SetActorLocation(FVector{Case.Distance, 0.0f, 100.0f});
        AZorvProjectileBase* P = World.Lying("Orvane_GasGrenade", FVector{0.0f, 0.0f, 100.0f});
        World.Explode(*P);
        EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f) << "the blast itself deals nothing";
        ASSERT_EQ(World.Projectiles().GasClouds.size(), 1u);
        EXPECT_GE(P->DestroyAt, World.World->TimeSeconds + 9.0f - 1e-3f);
        World.Run(1.05f);
        if (Case.Hurt)
            EXPECT_LT(World.Vitals(1), 200.0f) << Case.Distance;
        else
            EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f) << Case.Distance;
        World.Run(9.0f);
        EXPECT_TRUE(World.Projectiles().GasClouds.empty());
    }
}

TEST(GrenadeEffects, TheDanceGrenadeMakesItsVictimsDanceForFiveSeconds)
{
    FEffectWorld World;
    World.Explode(*World.Lying("Orvane_BoomBox", FVector{100.0f, 0.0f, 100.0f}));
    APawn& Victim = World.Pawn(1);
    EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f);
    EXPECT_NE(Victim.RepAnimMontageInfo.AnimMontage, nullptr);
    EXPECT_FALSE(Victim.RepAnimMontageInfo.IsStopped);
    ASSERT_EQ(World.Projectiles().PendingAbilityEnds.size(), 1u);
    const ZorvProjectileSystem::FPendingAbilityEnd& End = World.Projectiles().PendingAbilityEnds[0];
    EXPECT_EQ(End.Pawn.Get(), &Victim);
    EXPECT_EQ(End.PredictionKey.Current, 1);
    EXPECT_TRUE(End.PredictionKey.ServerInitiated);
    EXPECT_EQ(World.Projectiles().NextDancePredictionKey, 2);
    World.Run(4.9f);
    EXPECT_FALSE(Victim.RepAnimMontageInfo.IsStopped);
    World.Run(0.2f);
    EXPECT_TRUE(Victim.RepAnimMontageInfo.IsStopped);
    EXPECT_EQ(Victim.RepAnimMontageInfo.AnimMontage, nullptr);
    EXPECT_TRUE(World.Projectiles().PendingAbilityEnds.empty());
}

TEST(GrenadeEffects, TwoDanceGrenadesGrantTwoDancesEachWithItsKeyAndEnd)
{
    FEffectWorld World;
    World.Explode(*World.Lying("Orvane_BoomBox", FVector{100.0f, 0.0f, 100.0f}));
    World.Run(1.0f);
    World.Explode(*World.Lying("Orvane_BoomBox", FVector{100.0f, 0.0f, 100.0f}));
    const auto& Ends = World.Projectiles().PendingAbilityEnds;
    ASSERT_EQ(Ends.size(), 2u);
    EXPECT_NE(Ends[0].SpecHandle, Ends[1].SpecHandle);
    EXPECT_EQ(Ends[0].PredictionKey.Current, 1);
    EXPECT_EQ(Ends[1].PredictionKey.Current, 2);
    EXPECT_NEAR(Ends[1].EndsAt - Ends[0].EndsAt, 1.0f, 1e-3f);
    // The first dance ends on its own time, the second a second later.
    World.Run(4.1f);
    ASSERT_EQ(World.Projectiles().PendingAbilityEnds.size(), 1u);
    EXPECT_EQ(World.Projectiles().PendingAbilityEnds[0].PredictionKey.Current, 2);
    World.Run(1.0f);
    EXPECT_TRUE(World.Projectiles().PendingAbilityEnds.empty());
}

TEST(GrenadeEffects, ArmingOnHitUsesTheItemsOwnDelay)
{
    struct FCase
    {
        const char* Item;
        bool Arms;
        float Delay;
    };
    for (const FCase& Case : {FCase{"Orvane_StickyGrenade", true, 2.5f}, FCase{"Orvane_DriftOrb", true, 0.5f},
                              FCase{"Orvane_DeepDish", true, 0.0f}, FCase{"Orvane_Grenade", false, 0.0f}})
    {
        FEffectWorld World;
        AZorvProjectileBase* P = World.Lying(Case.Item, FVector{});
        P->Velocity = FVector{10.0f, 0.0f, 0.0f};
        const float Now = World.World->TimeSeconds;
        EXPECT_EQ(ZorvProjectileSystem::ArmOnHitDelay(*World.World, *P), Case.Arms) << Case.Item;
        if (!Case.Arms) continue;
        EXPECT_EQ(P->Velocity, FVector{}) << Case.Item;
        EXPECT_NEAR(P->ExplodeAt - Now, Case.Delay, 1e-4f) << Case.Item;
        P->ExplodeAt = Now + 50.0f;
        EXPECT_TRUE(ZorvProjectileSystem::ArmOnHitDelay(*World.World, *P)) << Case.Item;
        EXPECT_NEAR(P->ExplodeAt - Now, 50.0f, 1e-4f) << "armed once: " << Case.Item;
    }
}

// ---- Pawn launches ---------------------------------------------------------------------------

TEST(PawnLaunches, ATrapLaunchIsWatchedUntilThePawnLands)
{
    FEffectWorld World;
    APawn& Pawn = World.Pawn(1);
    const FVector Launch{0.0f, 0.0f, 1500.0f};
    ZorvProjectileSystem::LaunchByTrap(*World.World, Pawn, Launch, true, false, APawn::MoveFalling);
    EXPECT_EQ(Pawn.PushMomentum, Launch);
    EXPECT_TRUE(Pawn.bMovementModeCorrectionPending);
    EXPECT_GT(Pawn.ShockwaveImmuneUntil, World.World->TimeSeconds);
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    // A second launch merges into the same watch.
    ZorvProjectileSystem::LaunchByTrap(*World.World, Pawn, Launch, true, false, APawn::MoveFalling);
    EXPECT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    // Not landed before it was seen falling.
    Pawn.LastClientMovementMode = uint8_t(1);
    World.Run(0.2f);
    EXPECT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    Pawn.LastClientMovementMode = APawn::MoveFalling;
    World.Run(0.2f);
    EXPECT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    Pawn.LastClientMovementMode = uint8_t(1);
    World.Run(0.2f);
    EXPECT_TRUE(World.Projectiles().ThrownFlights.empty());
    EXPECT_EQ(Pawn.PushMomentum, FVector{});
}

TEST(PawnLaunches, AWatchTimesOutAfterTheMomentumLimit)
{
    for (const char* Limit : {"12", "2"})
    {
        FEffectWorld World(FSettings{{"PUSH_MOMENTUM_MAX_SECONDS", Limit}});
        ZorvProjectileSystem::LaunchByTrap(*World.World, World.Pawn(1), FVector{0.0f, 0.0f, 900.0f}, true, false,
                                           APawn::MoveFalling);
        const float Seconds = std::stof(Limit);
        World.Run(Seconds - 0.3f);
        EXPECT_EQ(World.Projectiles().ThrownFlights.size(), 1u) << Limit;
        World.Run(0.5f);
        EXPECT_TRUE(World.Projectiles().ThrownFlights.empty()) << Limit;
    }
}

TEST(PawnLaunches, ACannonLaunchHoldsItsEffectUntilLanding)
{
    FEffectWorld World;
    APawn& Pawn = World.Pawn(1);
    ZorvProjectileSystem::LaunchFromCannon(*World.World, Pawn, FVector{3000.0f, 0.0f, 1000.0f});
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    const ZorvProjectileSystem::FThrownFlight Watch = World.Projectiles().ThrownFlights[0];
    ASSERT_TRUE(Watch.CannonEffect.has_value());
    EXPECT_TRUE(Watch.GrantCannonAbility);
    Pawn.LastClientMovementMode = APawn::MoveFalling;
    World.Run(0.2f);
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    EXPECT_TRUE(World.Projectiles().ThrownFlights[0].CannonAbilityGranted);
    Pawn.LastClientMovementMode = uint8_t(1);
    World.Run(0.2f);
    EXPECT_TRUE(World.Projectiles().ThrownFlights.empty());
    EXPECT_EQ(Pawn.PushMomentum, FVector{});
}

// A cannon launch from start to landing: the looping cue is added and told
// on every channel of the pawn, the launched effect held with no end, the
// launched ability granted on the first tick after the client reports
// falling (announced with key 4096 only with VEHICLE_CANNON_ACTIVATE=1), and
// on landing everything is undone, the impact cue told to everyone.
TEST(PawnLaunches, ACannonLaunchFromStartToLanding)
{
    constexpr std::string_view Looping = "GameplayCue.Vehicle.ShipCannon.PlayerLaunched.Looping";
    for (const bool bActivate : {false, true})
    {
        SCOPED_TRACE(bActivate ? "VEHICLE_CANNON_ACTIVATE=1" : "defaults");
        FEffectWorld World(bActivate ? FSettings{{"VEHICLE_CANNON_ACTIVATE", "1"}} : FSettings{});
        APawn& Pawn = World.Pawn(1);
        World.OpenEverywhere(&Pawn);
        UZorvAbilitySystemComponent& Abilities = *World.State(1).AbilitySystemComponent;
        const size_t Effects = Abilities.ActiveGameplayEffects.Items.size();
        const size_t Specs = Abilities.ActivatableAbilities.Items.size();
        World.ClearCalls();
        ZorvProjectileSystem::LaunchFromCannon(*World.World, Pawn, FVector{3000.0f, 0.0f, 1000.0f});
        EXPECT_TRUE(HasCue(World.State(1), Looping));
        for (size_t Index : {0u, 1u})
            EXPECT_EQ(World.CountCalls(Index, "NetMulticast_InvokeGameplayCueAdded_WithParams"), 1u) << Index;
        EXPECT_EQ(Abilities.ActiveGameplayEffects.Items.size(), Effects + 1);
        EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Specs) << "not granted before the pawn falls";
        World.Run(0.2f);
        EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Specs) << "standing is not falling";
        Pawn.LastClientMovementMode = APawn::MoveFalling;
        World.Tick(0.1f);
        EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Specs + 1);
        EXPECT_EQ(World.Projectiles().NextCannonPredictionKey, bActivate ? 4097 : 4096);
        FLogCapture Log;
        Pawn.LastClientMovementMode = uint8_t(1);
        World.Tick(0.1f);
        EXPECT_TRUE(World.Projectiles().ThrownFlights.empty());
        EXPECT_TRUE(Log.Contains(Pawn.Name.ToString() + " is out of the cannon's flight (landed).")) << Log.Text();
        EXPECT_EQ(Abilities.ActiveGameplayEffects.Items.size(), Effects);
        EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Specs);
        EXPECT_FALSE(HasCue(World.State(1), Looping));
        for (size_t Index : {0u, 1u})
            EXPECT_EQ(World.CountCalls(Index, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), 1u) << Index;
        EXPECT_EQ(Pawn.PushMomentum, FVector{});
    }
}

// A second cannon launch while flying keeps one watch: the effect it held is
// replaced without a line, and an ability already granted is cleared and
// granted again once the pawn is seen falling anew.
TEST(PawnLaunches, ASecondCannonLaunchWhileFlyingStartsTheWatchOver)
{
    FEffectWorld World;
    APawn& Pawn = World.Pawn(1);
    UZorvAbilitySystemComponent& Abilities = *World.State(1).AbilitySystemComponent;
    const size_t Effects = Abilities.ActiveGameplayEffects.Items.size();
    const size_t Specs = Abilities.ActivatableAbilities.Items.size();
    ZorvProjectileSystem::LaunchFromCannon(*World.World, Pawn, FVector{3000.0f, 0.0f, 1000.0f});
    Pawn.LastClientMovementMode = APawn::MoveFalling;
    World.Tick(0.1f);
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    const int32_t FirstGrant = World.Projectiles().ThrownFlights[0].CannonAbilityHandle;
    FLogCapture Log;
    ZorvProjectileSystem::LaunchFromCannon(*World.World, Pawn, FVector{0.0f, 3000.0f, 1000.0f});
    EXPECT_FALSE(Log.Contains("is out of the cannon's flight")) << Log.Text();
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    const ZorvProjectileSystem::FThrownFlight& Watch = World.Projectiles().ThrownFlights[0];
    EXPECT_FALSE(Watch.SeenFalling);
    EXPECT_FALSE(Watch.CannonAbilityGranted);
    EXPECT_TRUE(Watch.GrantCannonAbility);
    EXPECT_EQ(Abilities.ActiveGameplayEffects.Items.size(), Effects + 1) << "one effect held";
    EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Specs) << "the first grant cleared";
    World.Tick(0.1f);
    ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
    EXPECT_TRUE(World.Projectiles().ThrownFlights[0].CannonAbilityGranted);
    EXPECT_NE(World.Projectiles().ThrownFlights[0].CannonAbilityHandle, FirstGrant);
    EXPECT_EQ(Abilities.ActivatableAbilities.Items.size(), Specs + 1);
}

// Which launches leave a watch, and how long a watch lasts: a low-gravity
// watch is held up to the larger of the two limits, a plain one only to the
// momentum limit; SHOCKWAVE_FX=0 leaves no aura and no watch of its own.
TEST(PawnLaunches, WatchesAndTheirLimits)
{
    struct FCase
    {
        const char* What;
        FSettings Settings;
        bool bPushMomentum;
        bool bLowGravity;
        // Seconds the watch lasts for a pawn never seen falling; 0: no watch.
        float Lasts;
    };
    const FCase Cases[] = {
        {"neither", {}, false, false, 0.0f},
        {"push momentum", {}, true, false, 12.0f},
        {"push momentum, longer low gravity", {{"SHOCKWAVE_LOWGRAV_MAX_SECONDS", "20"}}, true, false, 12.0f},
        {"low gravity", {}, false, true, 12.0f},
        {"low gravity, longer", {{"SHOCKWAVE_LOWGRAV_MAX_SECONDS", "20"}}, false, true, 20.0f},
        {"low gravity, shorter", {{"SHOCKWAVE_LOWGRAV_MAX_SECONDS", "3"}}, false, true, 12.0f},
        {"low gravity turned off", {{"SHOCKWAVE_FX", "0"}}, false, true, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FEffectWorld World(Case.Settings);
        APawn& Pawn = World.Pawn(1);
        World.OpenEverywhere(&Pawn);
        World.ClearCalls();
        ZorvProjectileSystem::LaunchByTrap(*World.World, Pawn, FVector{0.0f, 0.0f, 900.0f}, Case.bPushMomentum,
                                           Case.bLowGravity, APawn::MoveFalling);
        const bool bAura = Case.bLowGravity && Case.Lasts > 0.0f;
        EXPECT_EQ(HasCue(World.State(1), LowGravityCue), bAura);
        EXPECT_EQ(World.CountCalls(0, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), bAura ? 1u : 0u)
            << "the liftoff cue";
        if (Case.Lasts == 0.0f)
        {
            EXPECT_TRUE(World.Projectiles().ThrownFlights.empty());
            continue;
        }
        ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
        World.Run(Case.Lasts - 0.3f);
        EXPECT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
        World.Run(0.5f);
        EXPECT_TRUE(World.Projectiles().ThrownFlights.empty());
        EXPECT_FALSE(HasCue(World.State(1), LowGravityCue));
    }
}

TEST(PawnLaunches, ACueForEveryoneGoesOnlyWhereTheActorHasAChannel)
{
    FEffectWorld World;
    World.OpenEverywhere(&World.Pawn(1));
    World.ClearCalls();
    AZorvProjectileBase* Unseen = World.Lying("Orvane_Grenade", FVector{});
    ZorvProjectileSystem::SendCueToEveryone(*World.World, *Unseen, "GameplayCue.Orvane.ForagedItem.LowGravRock.Land");
    EXPECT_EQ(World.CountCalls(0, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), 0u);
    EXPECT_EQ(World.CountCalls(1, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), 0u);
    ZorvProjectileSystem::SendCueToEveryone(*World.World, World.Pawn(1),
                                            "GameplayCue.Orvane.ForagedItem.LowGravRock.Land");
    EXPECT_EQ(World.CountCalls(0, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), 1u);
    EXPECT_EQ(World.CountCalls(1, "NetMulticast_InvokeGameplayCueExecuted_WithParams"), 1u);
}

TEST(PawnLaunches, ServerKeysComeFromThreeRanges)
{
    FEffectWorld World;
    auto& State = World.Projectiles();
    EXPECT_EQ(ZorvProjectileSystem::FProjectileState::NextKey(State.NextDancePredictionKey).Current, 1);
    EXPECT_EQ(ZorvProjectileSystem::FProjectileState::NextKey(State.NextCannonPredictionKey).Current, 4096);
    EXPECT_EQ(ZorvProjectileSystem::FProjectileState::NextKey(State.NextCannonPredictionKey).Current, 4097);
    const FPredictionKey Held = ZorvProjectileSystem::FProjectileState::NextKey(State.NextHeldPredictionKey);
    EXPECT_EQ(Held.Current, 8192);
    EXPECT_TRUE(Held.ServerInitiated);
    EXPECT_TRUE(Held.IsValid);
}

// ---- Deployables -----------------------------------------------------------------------------

TEST(Deployables, FivePiecesAndOneRule)
{
    EXPECT_EQ(ZorvDeployables::For("Orvane_SneakySnowman").size(), 1u);
    EXPECT_EQ(ZorvDeployables::For("orvane_deepdish").size(), 2u);
    EXPECT_EQ(ZorvDeployables::For("Orvane_FireworksMortar").size(), 1u);
    EXPECT_EQ(ZorvDeployables::For("Orvane_AppleSauce").size(), 1u);
    EXPECT_TRUE(ZorvDeployables::For("Orvane_Grenade").empty());
    EXPECT_TRUE(ZorvDeployables::For(std::nullopt).empty());
    EXPECT_EQ(ZorvDeployables::RuleFor("Orvane_SneakySnowman"), (FDeployRule{0.65f, -90.0f}));
    EXPECT_FALSE(ZorvDeployables::RuleFor("Orvane_DeepDish").has_value());
    EXPECT_TRUE(ZorvDeployables::For("Orvane_DeepDish")[1].GoesWithFirst);
    EXPECT_FLOAT_EQ(ZorvDeployables::For("Orvane_DeepDish")[0].Scale, 0.4f);
}

TEST(Deployables, TheTwoPieceItemGoesTogetherAndExpires)
{
    FEffectWorld World;
    World.Explode(*World.Lying("Orvane_DeepDish", FVector{100.0f, 0.0f, 100.0f}));
    EXPECT_FLOAT_EQ(World.Vitals(1), 200.0f) << "a deployable deals no damage";
    const std::vector<AZorvDeployedActor*> Pieces = World.ActorsOf<AZorvDeployedActor>();
    ASSERT_EQ(Pieces.size(), 2u);
    AZorvDeployedActor* Core = Pieces[0]->AttachedPieces.empty() ? Pieces[1] : Pieces[0];
    AZorvDeployedActor* Main = Core == Pieces[0] ? Pieces[1] : Pieces[0];
    ASSERT_EQ(Core->AttachedPieces.size(), 1u);
    EXPECT_EQ(Core->AttachedPieces[0].Get(), Main);
    EXPECT_TRUE(Main->Indestructible);
    EXPECT_EQ(Main->ClassPath, ZorvDeployables::For("Orvane_DeepDish")[1].ClassPath);
    EXPECT_FLOAT_EQ(Core->Scale3D.X, 0.4f);
    EXPECT_EQ(World.Projectiles().Deployed.size(), 2u);
    Core->Destroy();
    EXPECT_TRUE(World.ActorsOf<AZorvDeployedActor>().empty());
    World.Run(30.2f);
    EXPECT_TRUE(World.Projectiles().Deployed.empty());
}

TEST(Deployables, LifespansReapThePieces)
{
    FEffectWorld World;
    World.Explode(*World.Lying("Orvane_FireworksMortar", FVector{100.0f, 0.0f, 100.0f}));
    ASSERT_EQ(World.ActorsOf<AZorvDeployedActor>().size(), 1u);
    EXPECT_NEAR(World.ActorsOf<AZorvDeployedActor>()[0]->Location.Z, 105.0f, 1e-3f);
    EXPECT_TRUE(World.Projectiles().Deployed.empty()) << "kept: no lifespan";

    // No foraged items: they are deployed actors too, and would grow as it
    // runs. No strike either: the marker's lifespan alone is looked at.
    FEffectWorld Marker(FSettings{{"FORAGED_ITEMS", "0"}, {"AIRSTRIKE", "0"}});
    Marker.Explode(*Marker.Lying("Orvane_AppleSauce", FVector{100.0f, 0.0f, 100.0f}));
    ASSERT_EQ(Marker.ActorsOf<AZorvDeployedActor>().size(), 1u);
    Marker.Run(19.8f);
    EXPECT_EQ(Marker.ActorsOf<AZorvDeployedActor>().size(), 1u);
    Marker.Run(0.4f);
    EXPECT_TRUE(Marker.ActorsOf<AZorvDeployedActor>().empty());
}

// The strike's first rockets land on the marker (every wave aims at the
// centre cell, within one blast of it); the marker stands through them and
// through the rest of the strike, and goes only when its lifespan ends. It
// is no indestructible piece: only its own strike spares it.
TEST(Deployables, TheAirstrikeMarkerStandsThroughItsOwnRockets)
{
    FEffectWorld Marker(FSettings{{"FORAGED_ITEMS", "0"}});
    FLogCapture Log;
    Marker.Explode(*Marker.Lying("Orvane_AppleSauce", FVector{100.0f, 0.0f, 100.0f}));
    ASSERT_EQ(Marker.ActorsOf<AZorvDeployedActor>().size(), 1u);
    AZorvDeployedActor* Spawner = Marker.ActorsOf<AZorvDeployedActor>()[0];
    EXPECT_TRUE(Log.Contains("B_AppleSauce_RocketSpawner_C' at"));
    EXPECT_TRUE(Log.Contains(", 20s)."));
    EXPECT_FALSE(Spawner->Indestructible);
    const int32_t Full = Spawner->Health;
    ASSERT_GT(Full, 0);

    Marker.Run(2.5f);
    EXPECT_TRUE(Log.Contains("ZorvAirstrike: first rocket '")) << "the first rockets have landed";
    ASSERT_EQ(Marker.ActorsOf<AZorvDeployedActor>().size(), 1u);
    EXPECT_EQ(Marker.ActorsOf<AZorvDeployedActor>()[0], Spawner);
    EXPECT_EQ(Spawner->Health, Full);

    Marker.Run(9.0f);
    EXPECT_TRUE(ZorvAirstrike::StateOf(*Marker.World).Impacts.empty()) << "the whole strike has landed";
    ASSERT_EQ(Marker.ActorsOf<AZorvDeployedActor>().size(), 1u);
    EXPECT_FALSE(Spawner->bActorIsBeingDestroyed);
    EXPECT_EQ(Spawner->Health, Full);

    Marker.Run(8.7f);
    EXPECT_TRUE(Marker.ActorsOf<AZorvDeployedActor>().empty()) << "gone at the end of its 20 s";
}

// Blasts that are not its own strike's break the marker: a second strike's
// rockets on it, or any other blast over it.
TEST(Deployables, OnlyItsOwnStrikeSparesTheAirstrikeMarker)
{
    const struct
    {
        const char* What;
        bool bSecondStrike;
    } Cases[] = {{"a blast of another kind", false}, {"the rockets of a second strike", true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FEffectWorld Marker(FSettings{{"FORAGED_ITEMS", "0"}});
        Marker.Explode(*Marker.Lying("Orvane_AppleSauce", FVector{100.0f, 0.0f, 100.0f}));
        ASSERT_EQ(Marker.ActorsOf<AZorvDeployedActor>().size(), 1u);
        AZorvDeployedActor* Spawner = Marker.ActorsOf<AZorvDeployedActor>()[0];
        const TWeakObjectPtr<AZorvDeployedActor> Kept(Spawner);
        const int32_t Full = Spawner->Health;
        if (Case.bSecondStrike)
            ZorvAirstrike::Begin(*Marker.World, Spawner->Location, &Marker.Pawn(0));
        else
            ZorvProjectileSystem::Blast(*Marker.World, Spawner->Location, &Marker.Pawn(0), nullptr, false, 400.0f, 75.0f,
                                        200.0f);
        Marker.Run(2.5f);
        EXPECT_TRUE(!Kept.IsValid() || Kept->bDestroyed || Kept->Health < Full) << "the marker took nothing";
    }
}

TEST(Deployables, TheSnowmanFacesItsFlightTurnedAQuarter)
{
    FEffectWorld World;
    AZorvProjectileBase* P = World.Lying("Orvane_SneakySnowman", FVector{100.0f, 0.0f, 100.0f});
    P->FlightYaw = 30.0f;
    World.Explode(*P);
    const std::vector<ABuildingActor*> Pieces = World.ActorsOf<ABuildingActor>();
    ASSERT_EQ(Pieces.size(), 1u);
    EXPECT_NEAR(Pieces[0]->Rotation.Yaw, -60.0f, 1e-3f);
}

TEST(Deployables, TurnedOffNothingIsDeployed)
{
    FEffectWorld World(FSettings{{"DEPLOYABLES", "0"}});
    World.Explode(*World.Lying("Orvane_DeepDish", FVector{100.0f, 0.0f, 100.0f}));
    EXPECT_TRUE(World.ActorsOf<AZorvDeployedActor>().empty());
}

// ---- Smash-through ---------------------------------------------------------------------------

TEST(SmashThrough, DistanceToASegment)
{
    struct FCase
    {
        FVector P;
        FVector A;
        FVector B;
        float Distance;
    };
    const FCase Cases[] = {
        {{50.0f, 60.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 60.0f},
        {{-30.0f, 40.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 50.0f},
        {{130.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 50.0f},
        {{3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 5.0f},
    };
    for (const FCase& Case : Cases)
        EXPECT_NEAR(ZorvProjectileSystem::DistanceToSegment(Case.P, Case.A, Case.B), Case.Distance, 1e-3f);
}

TEST(SmashThrough, PiecesAlongTheFlightAreDestroyedOthersMissed)
{
    FEffectWorld World;
    FLogCapture Log;
    ABuildingActor* OnPath = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{700.0f, 0.0f, 0.0f});
    ABuildingActor* Aside = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{700.0f, 3000.0f, 0.0f});
    OnPath->SetActorLocation(OnPath->Location);
    Aside->SetActorLocation(Aside->Location);
    ZorvProjectileSystem::SmashThroughBuildings(*World.World, FVector{-100.0f, 0.0f, 100.0f}, World.Pawn(1), 1400.0f);
    EXPECT_TRUE(OnPath->bDestroyed || OnPath->Health <= 0);
    EXPECT_FALSE(Aside->bDestroyed);
    EXPECT_EQ(Aside->Health, Aside->MaxHealth);
    EXPECT_TRUE(Log.Contains("was thrown through 1 building(s)"));

    ZorvProjectileSystem::SmashThroughBuildings(*World.World, FVector{-100.0f, 3000.0f, 1000.0f}, World.Pawn(1),
                                                100.0f);
    EXPECT_TRUE(Log.Contains("...missed"));
    EXPECT_EQ(Aside->Health, Aside->MaxHealth);
}

// With the log silenced the walk passes over far pieces on their pivots
// alone; it destroys what the logged walk does, in a crowd of far pieces.
TEST(SmashThrough, ASilencedLogDestroysTheSamePieces)
{
    for (const bool bSilenced : {false, true})
    {
        SCOPED_TRACE(bSilenced ? "silenced" : "logged");
        FEffectWorld World;
        std::optional<FLogCapture> Log;
        if (!bSilenced) Log.emplace();  // the world keeps the log silenced otherwise
        ASSERT_EQ(Log::IsSilenced(), bSilenced);
        std::vector<ABuildingActor*> Far;
        for (int32_t Index = 0; Index < 40; ++Index)
            Far.push_back(PlacePiece(*World.World, PiecePath("W", 1, "Floor"),
                                     FVector{float(Index % 8) * 1200.0f - 4000.0f, 1500.0f + float(Index / 8) * 900.0f,
                                             0.0f}));
        ABuildingActor* OnPath = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{700.0f, 0.0f, 0.0f});
        ABuildingActor* Beyond = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{1800.0f, 0.0f, 0.0f});
        ABuildingActor* Turned =
            PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{1500.0f, 300.0f, 0.0f}, 90.0f);
        for (ABuildingActor* Piece : Far) Piece->SetActorLocation(Piece->Location);
        for (ABuildingActor* Piece : {OnPath, Beyond, Turned}) Piece->SetActorLocation(Piece->Location);
        ZorvProjectileSystem::SmashThroughBuildings(*World.World, FVector{-100.0f, 0.0f, 100.0f}, World.Pawn(1),
                                                    1400.0f);
        EXPECT_TRUE(OnPath->bDestroyed || OnPath->Health <= 0);
        EXPECT_TRUE(Turned->bDestroyed || Turned->Health <= 0);
        EXPECT_EQ(Beyond->Health, Beyond->MaxHealth);
        for (const ABuildingActor* Piece : Far) EXPECT_EQ(Piece->Health, Piece->MaxHealth);
        if (Log)
        {
            EXPECT_TRUE(Log->Contains("was thrown through 2 building(s)")) << Log->Text();
        }
    }
}

TEST(SmashThrough, NothingToDestroyAndTurnedOff)
{
    {
        FEffectWorld World;
        FLogCapture Log;
        ZorvProjectileSystem::SmashThroughBuildings(*World.World, FVector{-100.0f, 0.0f, 100.0f}, World.Pawn(1),
                                                    1400.0f);
        EXPECT_TRUE(Log.Contains("...nothing to destroy"));
        // The line crosses open ground: the prop bake has nothing on it.
        EXPECT_TRUE(Log.Contains("...0 map prop(s) touched the line")) << Log.Text();
    }
    {
        FEffectWorld World(FSettings{{"SHOCKWAVE_DESTRUCTION", "0"}});
        ABuildingActor* OnPath = PlacePiece(*World.World, PiecePath("W", 1, "Floor"), FVector{700.0f, 0.0f, 0.0f});
        OnPath->SetActorLocation(OnPath->Location);
        ZorvProjectileSystem::SmashThroughBuildings(*World.World, FVector{-100.0f, 0.0f, 100.0f}, World.Pawn(1),
                                                    1400.0f);
        EXPECT_FALSE(OnPath->bDestroyed);
        EXPECT_EQ(OnPath->Health, OnPath->MaxHealth);
    }
}
