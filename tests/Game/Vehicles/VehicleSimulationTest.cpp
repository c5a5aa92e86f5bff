// The server's own simulation of undriven vehicles: coasting after the driver
// leaves, knock-backs and their mass scaling, flips, the fixed steps and
// their cap, rest and removal, a driver taking over, and the recoveries of a
// body that sinks under the landscape or falls out of the world. Vehicles
// stand on fixture slabs far from the map (VehicleSlabs.h) unless a test
// needs the map's landscape.

#include "VehicleSlabs.h"
#include "VehicleTestWorld.h"

#include "Core/Log.h"
#include "Game/Vehicles/VehicleDynamics.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "Game/Weapons/GrenadeEffects.h"
#include "Game/Weapons/ProjectileSettings.h"
#include "Game/Weapons/ProjectileSystem.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/VectorMath.h"
#include "TestKit/QuietLog.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

using VP = ZorvVehiclePhysics;
using VS = ZorvVehicleSystem;
using Slab = FVehicleSlabs;

// The test map's open ground (a town's base, with landscape under it).
constexpr FVector LandscapeOpen{36256.0f, -25600.0f, 1920.0f};

class VehicleSimulation : public FVehicleWorld
{
protected:
    static void SetUpTestSuite() { Slabs = new FVehicleSlabs("vehicle simulation fixtures"); }
    static void TearDownTestSuite()
    {
        delete Slabs;
        Slabs = nullptr;
    }

    AZorvOrvaneVehicle* OnSlab(size_t Class, float X = Slab::FlatX)
    {
        return Vehicle(Class, FVector{X, Slab::FlatY, Slab::Ground + 30.0f});
    }

    // Ticks the world's vehicle physics Count times of Dt seconds each.
    void Run(int32_t Count, float Dt)
    {
        for (int32_t I = 0; I < Count; ++I)
        {
            World->DeltaSeconds = Dt;
            World->TimeSeconds += Dt;
            VP::Tick(*World);
        }
    }

    // Makes the vehicle the pawn's and lets it report a fresh state.
    void Drive(APlayerController& Controller, AZorvOrvaneVehicle& Car, const FVector& Velocity)
    {
        VS::Board(Controller, *Controller.Pawn.Get(), Car);
        Car.StateCount = 1;
        Car.StateTime = World->TimeSeconds;
        Car.ReportedLocation = Car.Location;
        Car.ReportedLinearVelocity = Velocity;
    }

    static inline FVehicleSlabs* Slabs = nullptr;
};

TEST_F(VehicleSimulation, ADriverLeavingAtSpeedLeavesTheVehicleCoasting)
{
    struct FCase
    {
        float Speed;
        bool bCoasts;
    };
    for (const FCase Case : {FCase{40.0f, false}, FCase{49.9f, false}, FCase{50.0f, true}, FCase{900.0f, true}})
    {
        Start();
        APlayerController* Driver = AddPlayer(1, FVector{Slab::FlatX, Slab::FlatY + 300.0f, Slab::Ground + 100.0f});
        AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
        SetTime(5.0f);
        Drive(*Driver, *Car, FVector{Case.Speed, 0.0f, 0.0f});
        const FVector HandedOverAt = *Car->ReportedLocation;
        FLogCapture Log;
        VS::Exit(*Driver->Pawn.Get(), *Car, "asked");
        EXPECT_TRUE(Log.Contains(Car->Name.ToString() + " handed over at ")) << Case.Speed;
        EXPECT_TRUE(Car->ReplicatesMovement()) << Case.Speed;
        const VP::FBody* Body = VP::BodyOf(*World, *Car);
        EXPECT_EQ(Body != nullptr, Case.bCoasts) << Case.Speed;
        if (!Case.bCoasts)
        {
            EXPECT_EQ(Car->Location, HandedOverAt) << Case.Speed;
            continue;
        }
        ASSERT_TRUE(Body->State.has_value());
        EXPECT_TRUE(Body->Publishing);
        EXPECT_EQ(Body->State->Velocity, (FVector{Case.Speed, 0.0f, 0.0f}));
        EXPECT_TRUE(Log.Contains("coasting after its driver left at "));
        EXPECT_TRUE(Car->ReplicatedMovement.bRepPhysics);
    }
}

TEST_F(VehicleSimulation, KnockBacksScaleByMassAndASecondJoinsTheFirst)
{
    Start();
    struct FCase
    {
        size_t Class;
        float Factor;
    };
    float X = Slab::FlatX - 1000.0f;
    for (const FCase Case : {FCase{Biplane, 0.1f}, FCase{Hoverboard, 1.0f}, FCase{GolfCart, 1.0f}})
    {
        AZorvOrvaneVehicle* Car = OnSlab(Case.Class, X);
        X += 700.0f;
        FLogCapture Log;
        VP::Launch(*Car, "a test blast", 1000.0f, 0.0f, 0.0f);
        const VP::FBody* Body = VP::BodyOf(*World, *Car);
        ASSERT_NE(Body, nullptr) << Case.Class;
        ASSERT_TRUE(Body->State.has_value()) << Case.Class;
        EXPECT_FLOAT_EQ(Body->State->Velocity.X, 1000.0f * Case.Factor) << Case.Class;
        EXPECT_TRUE(Body->Publishing);
        EXPECT_TRUE(Car->Settled) << "a first simulation settles the vehicle";
        EXPECT_TRUE(Log.Contains(Car->Name.ToString() + " a test blast at "));
        EXPECT_FALSE(Log.Contains("thrown again by"));

        VP::Launch(*Car, "a second blast", 0.0f, 0.0f, 500.0f);
        EXPECT_EQ(VP::BodyOf(*World, *Car), Body) << "the same body";
        EXPECT_FLOAT_EQ(Body->State->Velocity.Z, 500.0f * Case.Factor);
        EXPECT_TRUE(Log.Contains(Car->Name.ToString() + " thrown again by a second blast - "));
    }
    EXPECT_EQ(World->GetSubsystem<VP::FState>().Bodies.size(), 3u);
}

TEST_F(VehicleSimulation, WithThePhysicsOffNothingIsSimulated)
{
    Start({{"VEHICLE_PHYSICS", "0"}});
    APlayerController* Driver = AddPlayer(1, FVector{Slab::FlatX, Slab::FlatY + 300.0f, Slab::Ground + 100.0f});
    AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
    VP::Launch(*Car, "a blast", 0.0f, 0.0f, 800.0f);
    EXPECT_EQ(VP::BodyOf(*World, *Car), nullptr);
    Drive(*Driver, *Car, FVector{900.0f, 0.0f, 0.0f});
    VS::Exit(*Driver->Pawn.Get(), *Car, "asked");
    EXPECT_EQ(VP::BodyOf(*World, *Car), nullptr);
    // A flip still stands it upright where asked, facing the way given.
    const FVector Upright{Slab::FlatX + 50.0f, Slab::FlatY, Slab::Ground + 80.0f};
    VP::Flipped(*Car, Upright, FVector{0.0f, 1.0f, 0.0f});
    EXPECT_EQ(VP::BodyOf(*World, *Car), nullptr);
    EXPECT_EQ(Car->Location, Upright);
    EXPECT_NEAR(Car->Rotation.Yaw, 90.0f, 1e-3f);
    EXPECT_NEAR(Car->Rotation.Pitch, 0.0f, 1e-3f);
    EXPECT_NEAR(Car->Rotation.Roll, 0.0f, 1e-3f);
    EXPECT_TRUE(World->GetSubsystem<VP::FState>().Bodies.empty());
}

TEST_F(VehicleSimulation, ALongTickStepsAQuarterSecondAtMost)
{
    struct FCase
    {
        float Dt;
        int32_t Steps;
    };
    for (const FCase Case : {FCase{0.1f, 6}, FCase{0.3f, 15}, FCase{2.0f, 15}})
    {
        Start();
        AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
        VP::Launch(*Car, "a blast", 300.0f, 0.0f, 900.0f);
        VP::FBody* Body = VP::BodyOf(*World, *Car);
        ASSERT_NE(Body, nullptr);
        FVehicleRigidState Expected = *Body->State;
        for (int32_t I = 0; I < Case.Steps; ++I)
            ZorvVehicleDynamics::Step(World.get(), *Body->Spec, Expected, 1.0f / 60.0f);
        Run(1, Case.Dt);
        Body = VP::BodyOf(*World, *Car);
        ASSERT_NE(Body, nullptr);
        EXPECT_EQ(Body->State->Position, Expected.Position) << Case.Dt;
        EXPECT_EQ(Body->State->Velocity, Expected.Velocity) << Case.Dt;
        EXPECT_EQ(Car->Location, Expected.Position) << Case.Dt;
        EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, Expected.Velocity) << Case.Dt;
        EXPECT_EQ(*Car->ReportedLocation, Car->Location) << "the simulated motion is the last known one";
        EXPECT_LT(Body->Accumulator, 1.0f / 60.0f);
    }
}

TEST_F(VehicleSimulation, ARestingBodySleepsASecondAndIsRemovedAwake)
{
    Start();
    AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
    FLogCapture Log;
    VP::Launch(*Car, "a nudge", 0.0f, 0.0f, 50.0f);
    ASSERT_NE(VP::BodyOf(*World, *Car), nullptr);
    float RestedAt = -1.0f;
    for (int32_t Tick = 0; Tick < 600 && RestedAt < 0.0f; ++Tick)
    {
        Run(1, 1.0f / 30.0f);
        if (const VP::FBody* Body = VP::BodyOf(*World, *Car)) RestedAt = Body->RestedAt;
    }
    ASSERT_GE(RestedAt, 0.0f) << "it came to rest";
    EXPECT_TRUE(Car->ReplicatedMovement.bSimulatedPhysicSleep);
    EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, FVector{});
    EXPECT_TRUE(Log.Contains(" came to rest at ")) << Log.Text();
    EXPECT_TRUE(Log.Contains("(native model, 4 springs on the ground)."));
    const FVector RestingAt = Car->Location;

    // Kept, asleep, until a second has passed since it came to rest.
    Run(27, 1.0f / 30.0f);
    ASSERT_NE(VP::BodyOf(*World, *Car), nullptr);
    EXPECT_TRUE(Car->ReplicatedMovement.bSimulatedPhysicSleep);
    Run(5, 1.0f / 30.0f);
    EXPECT_EQ(VP::BodyOf(*World, *Car), nullptr);
    EXPECT_FALSE(Car->ReplicatedMovement.bSimulatedPhysicSleep);
    EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, FVector{});
    EXPECT_EQ(Car->ReplicatedMovement.AngularVelocity, FVector{});
    EXPECT_EQ(Car->Location, RestingAt);
    // Still a rigid body on the wire, so it keeps replicating its movement.
    EXPECT_TRUE(Car->ReplicatesMovement());
}

TEST_F(VehicleSimulation, ADriverBoardingAMovingBodyKeepsItsVelocity)
{
    Start();
    APlayerController* Driver = AddPlayer(1, FVector{Slab::FlatX, Slab::FlatY + 300.0f, Slab::Ground + 100.0f});
    AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
    VP::Launch(*Car, "a blast", 800.0f, 0.0f, 400.0f);
    Run(3, 1.0f / 30.0f);
    const FVector Moving = Car->ReplicatedMovement.LinearVelocity;
    ASSERT_GT(VectorMath::Length(Moving), 100.0f);
    VS::Board(*Driver, *Driver->Pawn.Get(), *Car);
    Run(1, 1.0f / 30.0f);
    EXPECT_EQ(VP::BodyOf(*World, *Car), nullptr);
    EXPECT_EQ(Car->ReplicatedMovement.LinearVelocity, Moving);
    EXPECT_EQ(Car->ReplicatedMovement.AngularVelocity, FVector{});
    EXPECT_FALSE(Car->ReplicatedMovement.bSimulatedPhysicSleep);
}

TEST_F(VehicleSimulation, ABodyUnderTheLandscapeIsPutBackAboveIt)
{
    Start();
    const std::optional<float> Ground = FLandscapeCollision::HeightAt(LandscapeOpen.X, LandscapeOpen.Y, 1000000.0f);
    ASSERT_TRUE(Ground.has_value()) << "the test map has landscape under its open ground";
    AZorvOrvaneVehicle* Car = Vehicle(GolfCart, FVector{LandscapeOpen.X, LandscapeOpen.Y, *Ground + 30.0f});
    VP::Launch(*Car, "a blast", 0.0f, 0.0f, 10.0f);
    VP::FBody* Body = VP::BodyOf(*World, *Car);
    ASSERT_NE(Body, nullptr);
    Run(1, 1.0f / 60.0f);
    const FVector Good = Body->LastGoodPosition;
    FLogCapture Log;
    Body->State->Position.Z = *Ground - 400.0f;
    Body->State->Velocity = FVector{0.0f, 0.0f, -2000.0f};
    Run(1, 1.0f / 60.0f);
    EXPECT_TRUE(Log.Contains(Car->Name.ToString() + " went under the landscape at ")) << Log.Text();
    EXPECT_TRUE(Log.Contains(") - back to " + Good.ToString() + "."));
    EXPECT_EQ(Body->State->Velocity, FVector{});
    EXPECT_EQ(Body->State->AngularVelocity, FVector{});
    const FVector C = ZorvVehicleDynamics::CentreOfMassOf(*Body->Spec, *Body->State);
    EXPECT_GE(C.Z, *FLandscapeCollision::HeightAt(C.X, C.Y, 1000000.0f) + 150.0f - 0.01f);
    EXPECT_EQ(Car->Location, Body->State->Position);
}

TEST_F(VehicleSimulation, ABodyThatFellOutOfTheWorldGoesBackToItsLastGround)
{
    Start();
    AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
    VP::Launch(*Car, "a blast", 0.0f, 0.0f, 10.0f);
    VP::FBody* Body = VP::BodyOf(*World, *Car);
    ASSERT_NE(Body, nullptr);
    Run(5, 1.0f / 60.0f);
    ASSERT_TRUE(Body->HasGroundPosition);
    const FVector LastGround = Body->LastGroundPosition;
    FLogCapture Log;
    // Far below the slab, nothing under it.
    Body->State->Position = FVector{Slab::FlatX + 5000.0f, Slab::FlatY, LastGround.Z - 6000.0f};
    Run(1, 1.0f / 60.0f);
    EXPECT_TRUE(Log.Contains(Car->Name.ToString() + " fell ")) << Log.Text();
    EXPECT_TRUE(Log.Contains(" below where it last touched ground - back to " + LastGround.ToString() + "."));
    EXPECT_EQ(Car->Location, (FVector{LastGround.X, LastGround.Y, LastGround.Z + 50.0f}));
    EXPECT_EQ(Body->State->Velocity, FVector{});
}

TEST_F(VehicleSimulation, AKnockGrenadeThrowsAVehicleOnlyWhenAsked)
{
    const std::optional<FGrenadeEffect> Effect = ZorvGrenadeEffects::For("Orvane_DriftOrb");
    ASSERT_TRUE(Effect.has_value());
    for (const char* Setting : {"1", "0"})
    {
        Start({{ProjectileSettings::VehicleGrenadeLaunch.Key(), Setting}});
        AZorvOrvaneVehicle* Car = OnSlab(GolfCart);
        Run(1, 1.0f / 30.0f);
        const FVector Before = Car->Location;
        auto* Grenade = World->SpawnActor<AZorvProjectileBase>(GUClassArray::StaticClass<AZorvProjectileBase>());
        ASSERT_NE(Grenade, nullptr);
        Grenade->ItemName = "Orvane_DriftOrb";
        const FVector Blast{Before.X - 150.0f, Before.Y, Before.Z + 20.0f};
        ZorvProjectileSystem::ApplyGrenadeEffect(*World, *Grenade, Blast, *Effect, {});
        Run(10, 1.0f / 30.0f);
        const bool bThrown = std::string_view(Setting) == "1";
        EXPECT_EQ(VP::BodyOf(*World, *Car) != nullptr, bThrown) << Setting;
        EXPECT_EQ(VectorMath::Length(VectorMath::Sub(Car->Location, Before)) > 50.0f, bThrown) << Setting;
    }
}

TEST_F(VehicleSimulation, RotatorFromKeepsTheYawAndLeansWithTheGround)
{
    const FRotator Level = VP::RotatorFrom(37.0f, FVector{0.0f, 0.0f, 1.0f});
    EXPECT_EQ(Level.Yaw, 37.0f);
    EXPECT_NEAR(Level.Pitch, 0.0f, 1e-3f);
    EXPECT_NEAR(Level.Roll, 0.0f, 1e-3f);
    // Up tilted towards +X: a vehicle facing +X points its nose down.
    const float S = std::sin(0.2f), C = std::cos(0.2f);
    const FRotator Nose = VP::RotatorFrom(0.0f, FVector{S, 0.0f, C});
    EXPECT_NEAR(Nose.Pitch, -0.2f * 57.295776f, 1e-2f);
    EXPECT_NEAR(Nose.Roll, 0.0f, 1e-2f);
}

} // namespace
} // namespace vorel::test
