// The push cannon's request to fire its rider: each refusal, and the launch
// that takes the rider out and hands it to the pawn launches.

#include "../Weapons/ThrownItemTestWorld.h"

#include "Core/ClassArray.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

struct FCannonWorld : FThrownItemTestWorld
{
    explicit FCannonWorld(std::vector<FSettingPair> Settings = {}) : FThrownItemTestWorld(std::move(Settings))
    {
        Cannon = World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>());
        Cannon->SetActorLocation(Pawn(0).Location);
        Weapon = World->SpawnActor<AZorvWeapon>(GUClassArray::StaticClass<AZorvWeapon>());
        Weapon->Owner = &Pawn(0);
        Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor = Cannon;
        Weapon->MountedWeaponInfoRepped.HostVehicleSeatIndexCached = 1;
        ZorvVehicleSystem::Board(*Players[0], Pawn(0), *Cannon);
    }
    AZorvOrvaneVehicle* Cannon = nullptr;
    AZorvWeapon* Weapon = nullptr;
};

} // namespace

TEST(VehicleCannon, RefusalsAreOnlyLogged)
{
    struct FCase
    {
        const char* What;
        std::vector<FSettingPair> Settings;
        // Applied to the world before the request.
        void (*Setup)(FCannonWorld&);
        FVector Direction;
        const char* Line;
    };
    const FCase Cases[] = {
        {"no pawn owns the weapon", {}, [](FCannonWorld& W) { W.Weapon->Owner = nullptr; }, FVector{1, 0, 0},
         "ServerFireActorInCannon on "},
        {"not mounted", {}, [](FCannonWorld& W) { W.Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor = nullptr; },
         FVector{1, 0, 0}, "fired a cannon weapon that is not mounted on any vehicle this server knows"},
        {"mounted on a pawn, not a vehicle", {},
         [](FCannonWorld& W) { W.Weapon->MountedWeaponInfoRepped.HostVehicleCachedActor = &W.Pawn(1); },
         FVector{1, 0, 0}, "not mounted on any vehicle"},
        {"turned off", {{"VEHICLE_CANNON_LAUNCH", "0"}}, [](FCannonWorld&) {}, FVector{1, 0, 0},
         "but VEHICLE_CANNON_LAUNCH=0 - ignoring"},
        {"not aboard", {},
         [](FCannonWorld& W) { ZorvVehicleSystem::Exit(W.Pawn(0), *W.Cannon, "left before asking"); },
         FVector{1, 0, 0}, "but this server does not have them aboard it - ignoring"},
        {"a zero direction", {}, [](FCannonWorld&) {}, FVector{0.0005f, 0, 0}, "cannon launch direction is zero-length"},
        {"a direction that is not a number", {}, [](FCannonWorld&) {}, FVector{std::nanf(""), 0, 0},
         "cannon launch direction is zero-length"},
        {"an infinite direction", {}, [](FCannonWorld&) {}, FVector{0, -std::numeric_limits<float>::infinity(), 0},
         "cannon launch direction is zero-length"},
        {"a direction too long to measure", {}, [](FCannonWorld&) {}, FVector{3e38f, 3e38f, 0},
         "cannon launch direction is zero-length"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FCannonWorld World(Case.Settings);
        Case.Setup(World);
        const bool bWasAboard = World.Pawn(0).VehicleStateRep.Vehicle.Get() == World.Cannon;
        FLogCapture Log;
        ZorvVehicleSystem::FireActorInCannon(*World.Weapon, Case.Direction);
        EXPECT_TRUE(Log.Contains(Case.Line)) << Log.Text();
        EXPECT_FALSE(Log.Contains("FIRED"));
        EXPECT_TRUE(World.Projectiles().ThrownFlights.empty());
        EXPECT_EQ(World.Pawn(0).PushMomentum, FVector{});
        EXPECT_EQ(World.Pawn(0).VehicleStateRep.Vehicle.Get() == World.Cannon, bWasAboard);
    }
}

TEST(VehicleCannon, TheRiderLeavesAndIsLaunchedAlongTheDirectionAtTheSetSpeed)
{
    struct FCase
    {
        std::vector<FSettingPair> Settings;
        float Speed;
        const char* Line;
    };
    const FCase Cases[] = {
        {{}, 3800.0f, " at 3800 along (0.60, 0.00, 0.80)"},
        {{{"VEHICLE_CANNON_LAUNCH_SPEED", "-250"}}, -250.0f, " at -250 along (0.60, 0.00, 0.80)"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Speed);
        FCannonWorld World(Case.Settings);
        FLogCapture Log;
        ZorvVehicleSystem::FireActorInCannon(*World.Weapon, FVector{30.0f, 0.0f, 40.0f});
        APawn& Rider = World.Pawn(0);
        EXPECT_EQ(Rider.VehicleStateRep.Vehicle.Get(), nullptr) << "out of the vehicle";
        EXPECT_EQ(World.Cannon->Driver.Get(), nullptr);
        EXPECT_NEAR(Rider.PushMomentum.X, 0.6f * Case.Speed, 1e-2f);
        EXPECT_NEAR(Rider.PushMomentum.Y, 0.0f, 1e-2f);
        EXPECT_NEAR(Rider.PushMomentum.Z, 0.8f * Case.Speed, 1e-2f);
        ASSERT_EQ(World.Projectiles().ThrownFlights.size(), 1u);
        EXPECT_EQ(World.Projectiles().ThrownFlights[0].Pawn.Get(), &Rider);
        EXPECT_TRUE(World.Projectiles().ThrownFlights[0].CannonEffect.has_value());
        EXPECT_TRUE(Log.Contains("left " + World.Cannon->Name.ToString() + " - fired out of the cannon"));
        EXPECT_TRUE(Log.Contains(Rider.Name.ToString() + " was FIRED out of " + World.Cannon->Name.ToString() +
                                 Case.Line))
            << Log.Text();
    }
}
