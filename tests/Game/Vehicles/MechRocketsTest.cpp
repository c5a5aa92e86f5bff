// The mech gunner's launcher and rockets: the salvo's count and spacing, the
// cooldown and a request during it, a new salvo replacing the old, the gate
// on the requests, the aim line's nearest actor, the flown
// shots' clamp and the cannon's arc, and the rockets' speed curve, climb,
// pass-through of their own mech and riders, time-out and standstill.

#include "MechTestWorld.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/MechRockets.h"
#include "Game/Vehicles/VehicleShots.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/HitResult.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcHandlerCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

namespace vorel::test
{
namespace
{

using MechShots = ZorvVehicleShots;
using MechRocketry = ZorvMechRockets;

constexpr float Dt = 1.0f / 30.0f;
// High above the map: nothing for a rocket to meet.
constexpr FVector Sky{0.0f, 0.0f, 60000.0f};

class MechRockets : public FMechWorld
{
protected:
    AZorvMechVehicle* Walker = nullptr;
    AZorvWeapon* Launcher = nullptr;

    void Begin(const std::vector<FSettingPair>& Settings = {})
    {
        Start(Settings);
        SetTime(1.0f);
        World->DeltaSeconds = Dt;
        Walker = Mech();
        ASSERT_NE(Walker, nullptr);
        Walker->SetActorLocation(Sky);
        Launcher = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
        Launcher->MountedWeaponInfoRepped.HostVehicleCachedActor = Walker;
    }
    // The shots tick at the world's time plus one tick.
    void Step()
    {
        SetTime(World->TimeSeconds + Dt);
        MechShots::Tick(*World);
    }
    MechRocketry::FState& Rockets() { return World->GetSubsystem<MechRocketry::FState>(); }
};

TEST_F(MechRockets, ASalvoFliesOneToSixRocketsSpacedFromTheTickEachLeft)
{
    const struct
    {
        int32_t Asked;
        size_t Flown;
    } Cases[] = {{0, 1}, {-3, 1}, {4, 4}, {10, 6}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Asked);
        Begin();
        MechShots::BeginRocketSalvo(*Launcher, *Walker, Case.Asked);
        std::vector<float> Launches;
        std::unordered_set<const AActor*> Seen;
        for (int32_t Tick = 0; Tick < 90; ++Tick)
        {
            Step();
            for (const MechRocketry::FRocket& Rocket : Rockets().Rockets)
                if (Seen.insert(Rocket.Projectile.Get()).second) Launches.push_back(World->TimeSeconds);
        }
        ASSERT_EQ(Launches.size(), Case.Flown);
        EXPECT_NEAR(Launches[0], 1.0f + Dt, 1e-4f) << "the first leaves on the next tick";
        for (size_t Index = 1; Index < Launches.size(); ++Index)
        {
            // The first tick at or after the one before plus 1/3.5 s.
            const float Due = Launches[Index - 1] + MechShots::RocketSpacing;
            EXPECT_GE(Launches[Index], Due - 1e-4f);
            EXPECT_LT(Launches[Index], Due + Dt);
        }
        EXPECT_TRUE(MechShots::StateOf(*World).Salvos.empty());
    }
}

TEST_F(MechRockets, TheCooldownRunsItsLengthAndARequestDuringItStartsItAgain)
{
    Begin();
    FLogCapture Capture;
    MechShots::BeginRocketCooldown(*Launcher, 10);
    EXPECT_TRUE(Launcher->bRocketsOnCooldown);
    ASSERT_EQ(MechShots::StateOf(*World).Cooldowns.size(), 1u);
    EXPECT_NEAR(MechShots::StateOf(*World).Cooldowns[0].second - 1.0f, 10.0f / 3.5f + 3.0f, 1e-4f);
    EXPECT_TRUE(Capture.Contains("'s launcher is on cooldown for 5.86s (10 rocket(s) at 3.5/s, then 3s)"));

    // A new salvo's cooldown replaces the running one: one rocket from 2 s.
    SetTime(2.0f);
    MechShots::BeginRocketCooldown(*Launcher, 1);
    ASSERT_EQ(MechShots::StateOf(*World).Cooldowns.size(), 1u);
    EXPECT_NEAR(MechShots::StateOf(*World).Cooldowns[0].second, 2.0f + 1.0f / 3.5f + 3.0f, 1e-4f);
    EXPECT_TRUE(Capture.Contains("'s launcher is on cooldown for 3.29s (1 rocket(s) at 3.5/s, then 3s)"));
    SetTime(5.25f);
    MechShots::Tick(*World);
    EXPECT_TRUE(Launcher->bRocketsOnCooldown);
    SetTime(5.3f);
    MechShots::Tick(*World);
    EXPECT_FALSE(Launcher->bRocketsOnCooldown);
    EXPECT_TRUE(MechShots::StateOf(*World).Cooldowns.empty());
    EXPECT_TRUE(Capture.Contains("'s launcher is ready again - its salvo and cooldown are done."));
}

// The gunner's request, as its client sends it: a new salvo replaces the one
// before, whether that one is still flying or done and the launcher still
// cooling down, and the cooldown starts again from the new request.
TEST_F(MechRockets, ANewSalvoReplacesTheOld)
{
    const struct
    {
        const char* What;
        int32_t First;
        int32_t TicksBetween;
        int32_t Second;
        size_t Flown;
    } Cases[] = {
        {"in the same tick: the first flies nothing", 6, 0, 1, 1},
        {"after its first rocket", 6, 1, 2, 3},
        {"after its second rocket", 6, 12, 4, 6},
        {"a salvo of ten (six) after its first", 10, 1, 10, 7},
        {"done, during its cooldown", 2, 45, 3, 5},
        {"none asked, during the cooldown", 3, 60, 0, 4},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Begin();
        std::unordered_set<const AActor*> Seen;
        const auto Run = [&](int32_t Ticks) {
            for (int32_t Tick = 0; Tick < Ticks; ++Tick)
            {
                Step();
                for (const MechRocketry::FRocket& Rocket : Rockets().Rockets) Seen.insert(Rocket.Projectile.Get());
            }
        };
        CallRpc(NativeRpcHandlers::WeaponRpcs(), "ServerSetFiringRockets", *Launcher, {true, Case.First});
        Run(Case.TicksBetween);
        ASSERT_TRUE(Launcher->bRocketsOnCooldown) << "the second request comes during the first's cooldown";
        const float Asked = World->TimeSeconds;
        CallRpc(NativeRpcHandlers::WeaponRpcs(), "ServerSetFiringRockets", *Launcher, {true, Case.Second});
        const auto& Salvos = MechShots::StateOf(*World).Salvos;
        ASSERT_EQ(Salvos.size(), 1u);
        EXPECT_EQ(Salvos[0].Remaining, std::clamp(Case.Second, 1, MechShots::LargestFlownSalvo));
        EXPECT_FLOAT_EQ(Salvos[0].NextAt, Asked) << "its first rocket leaves on the next tick";
        ASSERT_EQ(MechShots::StateOf(*World).Cooldowns.size(), 1u);
        EXPECT_NEAR(MechShots::StateOf(*World).Cooldowns[0].second,
                    Asked + float(std::max(Case.Second, 1)) / 3.5f + 3.0f, 1e-4f);
        Run(90);
        EXPECT_EQ(Seen.size(), Case.Flown);
        EXPECT_TRUE(Salvos.empty());
    }
}

// A client asking every tick is held to the rate a salvo flies; one asking
// about as often as a rocket leaves, or less, is never refused.
TEST_F(MechRockets, SalvoRequestsAreHeldToTheRateASalvoFlies)
{
    const struct
    {
        int32_t TicksApart;
        bool bRefused;
    } Cases[] = {{1, true}, {3, true}, {9, false}, {30, false}};
    constexpr int32_t Ticks = 90; // 3 s
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.TicksApart);
        Begin();
        int32_t Asked = 0;
        int32_t Taken = 0;
        std::unordered_set<const AActor*> Seen;
        const auto& Salvos = MechShots::StateOf(*World).Salvos;
        for (int32_t Tick = 0; Tick < Ticks; ++Tick)
        {
            if (Tick % Case.TicksApart == 0)
            {
                CallRpc(NativeRpcHandlers::WeaponRpcs(), "ServerSetFiringRockets", *Launcher, {true, int32_t(6)});
                ++Asked;
                // A salvo taken now is whole and due now; any older one has
                // fired since the last tick.
                if (!Salvos.empty() && Salvos[0].NextAt == World->TimeSeconds && Salvos[0].Remaining == 6) ++Taken;
            }
            Step();
            for (const MechRocketry::FRocket& Rocket : Rockets().Rockets) Seen.insert(Rocket.Projectile.Get());
        }
        EXPECT_EQ(Taken < Asked, Case.bRefused) << Taken << " of " << Asked;
        const float Bound = MechShots::SalvoRequestBurst + MechShots::SalvoRequestsPerSecond * float(Ticks) * Dt;
        EXPECT_LE(float(Taken), Bound + 1.0f);
        EXPECT_LE(float(Seen.size()), Bound + 1.0f) << "rockets flown";
        EXPECT_LE(MechShots::StateOf(*World).SalvoRequests.size(), 1u);
    }
}

TEST_F(MechRockets, WithoutACooldownASecondRequestReplacesTheSalvo)
{
    const struct
    {
        const char* Value;
    } Cases[] = {{"0"}, {"-2"}, {"soon"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Value);
        Begin({{"MECH_ROCKET_COOLDOWN", Case.Value}});
        FLogCapture Capture;
        MechShots::BeginRocketCooldown(*Launcher, 6);
        EXPECT_FALSE(Launcher->bRocketsOnCooldown) << "set and cleared in one call";
        EXPECT_TRUE(Capture.Contains("'s launcher is ready again - MECH_ROCKET_COOLDOWN=0."));
        MechShots::BeginRocketSalvo(*Launcher, *Walker, 6);
        Step();
        MechShots::BeginRocketCooldown(*Launcher, 2);
        MechShots::BeginRocketSalvo(*Launcher, *Walker, 2);
        ASSERT_EQ(MechShots::StateOf(*World).Salvos.size(), 1u);
        EXPECT_EQ(MechShots::StateOf(*World).Salvos[0].Remaining, 2);
    }
}

TEST_F(MechRockets, ADetonatingMechsSalvoStopsAndRocketsCanBeSwitchedOff)
{
    Begin();
    MechShots::BeginRocketSalvo(*Launcher, *Walker, 6);
    Step();
    Walker->DetonationState = 2;
    Step();
    EXPECT_TRUE(MechShots::StateOf(*World).Salvos.empty());
    EXPECT_EQ(Rockets().Rockets.size(), 1u);

    Begin({{"MECH_ROCKETS", "0"}});
    MechShots::BeginRocketSalvo(*Launcher, *Walker, 6);
    EXPECT_TRUE(MechShots::StateOf(*World).Salvos.empty());
}

TEST_F(MechRockets, TheAimLineStopsAtTheNearestActorWithinReach)
{
    Begin();
    APawn* Near = Rider(1, FVector{5000.0f, 150.0f, 60000.0f});
    APawn* Far = Rider(2, FVector{9000.0f, -50.0f, 60000.0f});
    APawn* Wide = Rider(3, FVector{3000.0f, 250.0f, 60000.0f});
    const FVector From{0.0f, 0.0f, 60000.0f};
    const FVector Along{1.0f, 0.0f, 0.0f};
    const struct
    {
        const char* What;
        std::unordered_set<const AActor*> Skip;
        float Range;
        std::optional<FVector> Foot;
    } Cases[] = {
        {"the nearest within 200 of the line", {}, 50000.0f, FVector{5000.0f, 0.0f, 60000.0f}},
        {"one left out by the skip set", {Near}, 50000.0f, FVector{9000.0f, 0.0f, 60000.0f}},
        {"none before the range", {}, 4000.0f, std::nullopt},
        {"none but those skipped", {Near, Far}, 50000.0f, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        const std::optional<FVector> Foot = MechShots::NearestActorAlong(*World, From, Along, Case.Skip, Case.Range);
        ASSERT_EQ(Foot.has_value(), Case.Foot.has_value()) << Case.What;
        if (Foot)
        {
            EXPECT_EQ(*Foot, *Case.Foot) << Case.What;
        }
    }
    (void)Wide;
    const std::optional<FVector> Behind =
        MechShots::NearestActorAlong(*World, FVector{20000.0f, 0.0f, 60000.0f}, Along, {}, 50000.0f);
    EXPECT_FALSE(Behind) << "actors behind the origin do not count";
}

TEST_F(MechRockets, FlownShotsKeepWithinRangeAndTheCannonArcsOntoItsPoint)
{
    Begin();
    APawn* Shooter = Rider(1, Sky);
    FHitResult Hit;
    const FVector From{0.0f, 0.0f, 60000.0f};
    AZorvProjectileBase* Long = MechShots::Spawn(*World, *Shooter, MechShots::MechRocketClass, From,
                                          FVector{40000.0f, 0.0f, 60000.0f}, nullptr, Hit, std::nullopt, 10000.0f,
                                          0.0f, nullptr, nullptr, nullptr);
    ASSERT_NE(Long, nullptr);
    ASSERT_EQ(MechShots::StateOf(*World).Shots.size(), 1u);
    EXPECT_EQ(MechShots::StateOf(*World).Shots[0].To, (FVector{30000.0f, 0.0f, 60000.0f})) << "40,000 flown as 30,000";
    EXPECT_NEAR(MechShots::StateOf(*World).Shots[0].ArrivesAt - 1.0f, 3.0f, 1e-4f);

    const MechShots::FShotProjectile* Cannon = MechShots::ProjectileFor("shipcannon_weapon");
    ASSERT_NE(Cannon, nullptr);
    EXPECT_FALSE(MechShots::DefersHit("WID_Octopus_Weapon"));
    EXPECT_TRUE(MechShots::DefersHit("ShipCannon_Weapon_InCannon"));
    const FVector Target{7600.0f, 0.0f, 60000.0f};
    AZorvProjectileBase* Ball = MechShots::Spawn(*World, *Shooter, Cannon->ClassPath, From, Target, nullptr, Hit,
                                          std::nullopt, Cannon->Speed, Cannon->GravityScale, nullptr, nullptr, nullptr);
    ASSERT_NE(Ball, nullptr);
    const float Arrives = MechShots::StateOf(*World).Shots.back().ArrivesAt;
    EXPECT_NEAR(Arrives - 1.0f, 1.0f, 1e-4f) << "7600 at 7600 a second";
    SetTime(1.5f);
    MechShots::Tick(*World);
    EXPECT_NEAR(Ball->Location.X, 3800.0f, 0.5f);
    EXPECT_LT(Ball->Location.Z, 60000.0f) << "falling on its way";
    SetTime(Arrives);
    MechShots::Tick(*World);
    EXPECT_EQ(Ball->Location, Target) << "on the point at the arrival tick";
    EXPECT_TRUE(Ball->bHasExploded);
}

TEST_F(MechRockets, TheSpeedCurveAndTheClimb)
{
    const struct
    {
        float Age;
        float Speed;
    } Speeds[] = {{-1.0f, 1200.0f}, {0.0f, 1200.0f}, {0.3f, 1025.0f}, {0.6f, 850.0f}, {1.75f, 9000.0f}, {3.0f, 9000.0f}};
    for (const auto& Case : Speeds) EXPECT_NEAR(MechRocketry::SpeedAt(Case.Age), Case.Speed, 0.01f) << Case.Age;
    EXPECT_NEAR(MechRocketry::SpeedAt(0.6001f), 850.0f, 1.0f) << "the curve starts where the slowing ends";
    EXPECT_NEAR(MechRocketry::SpeedAt(1.7499f), 9000.0f, 2.0f);

    Begin();
    APawn* Shooter = Rider(1, Sky);
    const FVector From{0.0f, 0.0f, 60000.0f};
    MechRocketry::Launch(*World, MechShots::MechRocketClass, From, FVector{40000.0f, 0.0f, 60000.0f}, *Shooter, {Walker}, 512.0f, 50.0f,
               200.0f);
    ASSERT_EQ(Rockets().Rockets.size(), 1u);
    const MechRocketry::FRocket& Rocket = Rockets().Rockets[0];
    EXPECT_NEAR(Rocket.Direction.Z, 0.5f, 1e-4f) << "a level target still leaves 30 degrees up";
    EXPECT_NEAR(std::hypot(Rocket.AimPoint.X - 40000.0f, Rocket.AimPoint.Y, Rocket.AimPoint.Z - 60000.0f), 50.0f,
                50.0f)
        << "the aim point lies within 100 of the target";
    AZorvProjectileBase* Projectile = Rocket.Projectile.Get();
    ASSERT_NE(Projectile, nullptr);
    EXPECT_NEAR(Projectile->Velocity.Z, 600.0f, 0.1f);
}

TEST_F(MechRockets, RocketsPassTheirOwnAndGoOffOnOthersOrWhenTimeRunsOut)
{
    const struct
    {
        const char* What;
        bool bSkipped;
        const char* Reason;
    } Cases[] = {{"a rider of its own mech", true, "nothing (out of time)"}, {"anyone else", false, nullptr}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Begin();
        APawn* Shooter = Rider(1, Offset(Sky, 0.0f, 0.0f, -2000.0f));
        const FVector From{0.0f, 0.0f, 60000.0f};
        // Straight up the launch line, 120 units out.
        APawn* InTheWay = Rider(2, FVector{120.0f * 0.8660254f, 0.0f, 60000.0f + 120.0f * 0.5f});
        std::unordered_set<const AActor*> Skip{Walker};
        if (Case.bSkipped) Skip.insert(InTheWay);
        FLogCapture Capture;
        // A target far off in the sky: nothing to meet for 6 s.
        MechRocketry::Launch(*World, MechShots::MechRocketClass, From, FVector{200000.0f, 0.0f, 160000.0f}, *Shooter, Skip, 512.0f,
                   50.0f, 200.0f);
        ASSERT_EQ(Rockets().Rockets.size(), 1u);
        const float Launched = World->TimeSeconds;
        while (!Rockets().Rockets.empty() && World->TimeSeconds < Launched + 7.0f) Step();
        ASSERT_TRUE(Rockets().Rockets.empty());
        if (Case.Reason != nullptr)
        {
            EXPECT_TRUE(Capture.Contains(std::string("ZorvMechRockets: rocket went off on ") + Case.Reason));
            EXPECT_GE(World->TimeSeconds - Launched, 6.0f - 1e-3f);
        }
        else
        {
            // The moving body's label, then its actor.
            EXPECT_TRUE(Capture.Contains("(" + InTheWay->Name.ToString() + ") at"));
            EXPECT_LT(World->TimeSeconds - Launched, 0.5f);
        }
        ASSERT_EQ(Rockets().Expiring.size(), 1u);
    }
}

TEST_F(MechRockets, TicksWithoutTimeLeaveRocketsWhereTheyAre)
{
    Begin();
    APawn* Shooter = Rider(1, Sky);
    MechRocketry::Launch(*World, MechShots::MechRocketClass, Sky, FVector{40000.0f, 0.0f, 60000.0f}, *Shooter, {Walker}, 512.0f, 50.0f,
               200.0f);
    ASSERT_EQ(Rockets().Rockets.size(), 1u);
    const FVector Before = Rockets().Rockets[0].Position;
    World->DeltaSeconds = 0.0f;
    for (int32_t Tick = 0; Tick < 2; ++Tick)
    {
        SetTime(World->TimeSeconds + 0.1f);
        MechRocketry::Tick(*World, World->TimeSeconds);
    }
    EXPECT_EQ(Rockets().Rockets[0].Position, Before);
}

} // namespace
} // namespace vorel::test
