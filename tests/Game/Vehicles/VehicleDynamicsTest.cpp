// The vehicle body's step over small fixture geometry added to the process's
// collision world far from the map (VehicleSlabs.h).

#include "Game/Vehicles/VehicleDynamics.h"

#include "Physics/VectorMath.h"
#include "VehicleSlabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace vorel;
using namespace vorel::test;

namespace VehicleDynamicsFixtures
{

constexpr float Dt = 1.0f / 60.0f;
using S = FVehicleSlabs;
constexpr float FlatX = S::FlatX, FlatY = S::FlatY, Ground = S::Ground, SlopeX = S::SlopeX, SteepX = S::SteepX,
                WallX = S::WallX, SlopeDegrees = S::SlopeDegrees;

FVehicleQuat AboutY(float Degrees) { return S::AboutY(Degrees); }

class VehicleDynamicsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Slabs = new FVehicleSlabs("vehicle dynamics fixtures"); }
    static void TearDownTestSuite()
    {
        delete Slabs;
        Slabs = nullptr;
    }

    static FVehicleSpec Row(const char* Class) { return *FVehicleSpec::For(Class); }

    static FVehicleRigidState At(const FVector& Position, const FVehicleQuat& Rotation = VehicleQuat::Identity)
    {
        FVehicleRigidState State;
        State.Position = Position;
        State.Rotation = Rotation;
        return State;
    }

    static void Run(const FVehicleSpec& Spec, FVehicleRigidState& State, int32_t Steps)
    {
        for (int32_t I = 0; I < Steps; ++I) ZorvVehicleDynamics::Step(nullptr, Spec, State, Dt);
    }

    static inline FVehicleSlabs* Slabs = nullptr;
};

TEST_F(VehicleDynamicsTest, ACarSettlesOnItsSprings)
{
    const FVehicleSpec Cart = Row("GolfCartVehicleSK_C");
    FVehicleRigidState State = At({FlatX, FlatY, Ground + 10.0f});
    Run(Cart, State, 360);
    EXPECT_TRUE(State.OnGround);
    EXPECT_TRUE(State.Firm);
    EXPECT_EQ(State.ContactCount, 4);
    EXPECT_EQ(State.GroundNormal, (FVector{0, 0, 1}));
    EXPECT_LT(VectorMath::Length(State.Velocity), 1.0f);
    // The springs carry gravity at 1200 / 160 of compression: their 60 less
    // 7.5, hung 35 below a centre of mass 84.78 over the origin.
    EXPECT_NEAR(State.Position.Z, Ground + (52.5f - 49.78f), 1.0f);
    EXPECT_NEAR(State.Position.X, FlatX, 1.0f);
}

TEST_F(VehicleDynamicsTest, InFreeFallGravityAndAirDampingAct)
{
    const FVehicleSpec Cart = Row("GolfCartVehicleSK_C");
    FVehicleRigidState State = At({FlatX, FlatY, Ground + 5000.0f});
    State.GroundTime = 0.2f;
    State.LeanRate = 30.0f;
    State.AngularVelocity = {0, 0, 1};
    ZorvVehicleDynamics::Step(nullptr, Cart, State, Dt);
    EXPECT_FALSE(State.OnGround);
    EXPECT_EQ(State.ContactCount, 0);
    EXPECT_EQ(State.GroundTime, 0.0f);
    EXPECT_FLOAT_EQ(State.Velocity.Z, (Cart.GravityZ * Dt) * (1.0f - Cart.LinearDamping * Dt));
    // The air damping, not the lean, acts on the spin about the up axis.
    EXPECT_FLOAT_EQ(State.AngularVelocity.Z, 1.0f - Cart.AirAngularDamping * Dt);
    EXPECT_EQ(State.LeanRate, 30.0f);
}

TEST_F(VehicleDynamicsTest, SpringHitsOnSteepFacesCountOnlyBelowTheNormalLimit)
{
    struct FCase
    {
        const char* Name;
        float X;
        float Limit;
        int32_t Contacts;
    };
    const FCase Cases[] = {
        {"flat, default limit", FlatX, -0.5f, 1},
        {"70 degrees, default limit", SteepX, -0.5f, 0},
        {"70 degrees, limit 1", SteepX, 1.0f, 1},
    };
    for (const FCase& Case : Cases)
    {
        // One spring under the centre of mass, its ray meeting the surface
        // where the slab's middle lies at ground height.
        FVehicleSpec Cart = Row("GolfCartVehicleSK_C");
        Cart.Springs = {{{0, 0, -35}, 60, 160, 8, 6000, true}};
        Cart.SpringNormalLimit = Case.Limit;
        Cart = FVehicleSpec::Finish(Cart);
        const float Attach = Cart.CentreOfMass.Z - 35.0f;
        FVehicleRigidState State = At({Case.X - Cart.CentreOfMass.X, FlatY - Cart.CentreOfMass.Y, Ground + 20.0f - Attach});
        ZorvVehicleDynamics::Step(nullptr, Cart, State, Dt);
        EXPECT_EQ(State.ContactCount, Case.Contacts) << Case.Name;
        EXPECT_EQ(State.OnGround, Case.Contacts > 0) << Case.Name;
    }
}

TEST_F(VehicleDynamicsTest, BrakingOnAHoldableSlopeHoldsTheVehicle)
{
    // Gear 1 of the golf cart brakes by itself once it has waited.
    const FVehicleSpec Cart = Row("GolfCartVehicleSK_C");
    const FVehicleQuat Tilt = AboutY(SlopeDegrees);
    const FVector Up = VehicleQuat::Rotate(Tilt, {0, 0, 1});
    FVehicleRigidState Held = At(VectorMath::AddScaled({SlopeX, FlatY, Ground}, Up, 3.0f), Tilt);
    Held.Gear = 1;
    FVehicleRigidState Rolling = Held;
    Rolling.Gear = 0;
    Run(Cart, Held, 60);
    Run(Cart, Rolling, 60);
    const FVector Start = Held.Position;
    Run(Cart, Held, 180);
    Run(Cart, Rolling, 180);
    EXPECT_TRUE(Held.Braking);
    EXPECT_TRUE(Held.Firm);
    EXPECT_LT(VectorMath::Length(Held.Velocity), 1.0f);
    EXPECT_LT(VectorMath::Length(VectorMath::Sub(Held.Position, Start)), 5.0f);
    // Without the brake it rolls down the slope (towards +X).
    EXPECT_FALSE(Rolling.Braking);
    EXPECT_GT(Rolling.Position.X - Start.X, 100.0f);
}

TEST_F(VehicleDynamicsTest, AHullSphereIsPushedOutOfAWallAndBouncesOnlyWhenFast)
{
    struct FCase
    {
        float Speed;
        float Restitution;
        float ExpectedX;
    };
    const FCase Cases[] = {
        {150.0f, 0.25f, 0.0f},
        {1200.0f, 0.25f, -300.0f},
        {1200.0f, 0.0f, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        // The ball: one sphere of 75 about its centre of mass, no friction.
        FVehicleSpec Ball = Row("OctopusVehicle_C");
        Ball.Restitution = Case.Restitution;
        const float Radius = Ball.Hull[0].Radius;
        // High in the air, the sphere's front 1 short of the wall.
        FVehicleRigidState State = At({WallX - Radius - 1.0f - Ball.CentreOfMass.X, FlatY, Ground + 1000.0f});
        State.Velocity = {Case.Speed, 0, 0};
        ZorvVehicleDynamics::Step(nullptr, Ball, State, Dt);
        const FVector C = ZorvVehicleDynamics::CentreOfMassOf(Ball, State);
        EXPECT_NEAR(C.X + Radius, WallX - 0.01f, 0.05f) << Case.Speed;
        EXPECT_NEAR(State.Velocity.X, Case.ExpectedX, 1.0f) << Case.Speed << " " << Case.Restitution;
    }
}

TEST_F(VehicleDynamicsTest, TheAngularSpeedStaysUnderItsCap)
{
    for (const FVehicleSpec* Spec : FVehicleSpec::All())
    {
        if (Spec->SphericalDrive) continue;
        FVehicleRigidState State = At({FlatX, FlatY, Ground + 8000.0f});
        State.AngularVelocity = {300, -200, 100};
        ZorvVehicleDynamics::Step(nullptr, *Spec, State, Dt);
        EXPECT_LE(VectorMath::Length(State.AngularVelocity), Spec->MaxAngularSpeed * 1.00001f) << Spec->Class;
    }
}

TEST_F(VehicleDynamicsTest, TheBallNeverTurns)
{
    const FVehicleSpec Ball = Row("OctopusVehicle_C");
    const FVehicleQuat Turned = VehicleQuat::Normalize({0.1f, 0.2f, 0.3f, 0.9f});
    for (const float Height : {3.0f, 500.0f})
    {
        FVehicleRigidState State = At({FlatX, FlatY, Ground + Height}, Turned);
        State.AngularVelocity = {3, 4, 5};
        State.Velocity = {400, 0, 0};
        Run(Ball, State, 30);
        // Only the renormalisation of the pose update touches it.
        for (size_t I = 0; I < 4; ++I) EXPECT_NEAR(State.Rotation[I], Turned[I], 1e-6f) << Height;
        EXPECT_EQ(State.AngularVelocity, FVector{}) << Height;
    }
}

TEST_F(VehicleDynamicsTest, TheAeroplaneStallsThenBrakesOnTheAir)
{
    const FVehicleSpec Biplane = Row("FerretVehicle_C");
    const FVehicleSpec::FFlight& Flight = *Biplane.Flight;
    const FVector F{1, 0, 0}, R{0, 1, 0}, U{0, 0, 1};
    struct FCase
    {
        bool bOnGround;
        int32_t StepsStillFlying;
    };
    for (const FCase Case : {FCase{false, 59}, FCase{true, 0}})
    {
        FVehicleRigidState State;
        State.Flying = true;
        State.OnGround = Case.bOnGround;
        State.Velocity = {1000, 0, 0};
        int32_t Steps = 0;
        while (Steps < 100)
        {
            ZorvVehicleDynamics::Flight(Biplane, Flight, State, {}, F, R, U, Dt);
            if (!State.Flying) break;
            ++Steps;
        }
        if (Case.bOnGround)
            EXPECT_EQ(Steps, 0);
        else
        {
            EXPECT_GE(Steps, Case.StepsStillFlying);
            EXPECT_LE(Steps, 61);
        }
        // Stalled, the thrust is the airbrake's drag on 36 km/h.
        const auto [Linear, Angular] = ZorvVehicleDynamics::Flight(Biplane, Flight, State, {}, F, R, U, Dt);
        EXPECT_FLOAT_EQ(Linear.X, -(1000.0f * 0.036f) * Flight.AirbrakeDragCoefficient);
    }
    // Flying below its top speed, it thrusts forward.
    FVehicleRigidState Flying;
    Flying.Flying = true;
    Flying.Velocity = {100, 0, 0};
    EXPECT_GT(ZorvVehicleDynamics::Flight(Biplane, Flight, Flying, {}, F, R, U, Dt).first.X, 0.0f);
}

TEST(VehicleDynamicsMath, FindBetweenTurnsOneAxisOntoAnother)
{
    struct FCase
    {
        FVector A, B;
    };
    const FCase Cases[] = {{{0, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {-1, 0, 0}},
                           {{0, 1, 0}, {0, -1, 0}}, {{0, 0, 1}, {0.6f, 0, 0.8f}}};
    for (const FCase& Case : Cases)
    {
        const FVector Turned = VehicleQuat::Rotate(ZorvVehicleDynamics::FindBetween(Case.A, Case.B), Case.A);
        EXPECT_NEAR(Turned.X, Case.B.X, 1e-5f);
        EXPECT_NEAR(Turned.Y, Case.B.Y, 1e-5f);
        EXPECT_NEAR(Turned.Z, Case.B.Z, 1e-5f);
    }
}

} // namespace VehicleDynamicsFixtures
