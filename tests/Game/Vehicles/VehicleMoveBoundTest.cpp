// How far a driver's physics reports may move its vehicle: a second's travel
// at the class's top speed at once, refilled by the server's clock, widened
// by a launch the server gave it, measured from wherever the server last put
// it; and what a refused report leaves (the vehicle in place, the driver
// corrected) and never admits.

#include "VehicleTestWorld.h"

#include "Core/ClassArray.h"
#include "Game/Vehicles/VehicleFlip.h"
#include "Game/Vehicles/VehicleMoveBound.h"
#include "Game/Vehicles/VehiclePhysics.h"
#include "Game/Vehicles/VehicleSpec.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "TestKit/VehicleStateBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vorel::test
{
namespace
{

using Bound = ZorvVehicleMoveBound;

constexpr float Slack = 1.5f;
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
const FVector Origin{1000.0f, 2000.0f, 500.0f};

// The golf cart's fastest gear.
constexpr float CartTop = 42.0f * Bound::UnitsPerMetre;
constexpr float CartSecond = CartTop * Slack;
constexpr float CartCredit = CartSecond * FPawnMoveBound::CreditSeconds + FPawnMoveBound::StepMargin;

FVector At(float X, float Y = 0.0f, float Z = 0.0f) { return FVector{Origin.X + X, Origin.Y + Y, Origin.Z + Z}; }

// The driver's block with the cart at Location, moving at Linear.
void Report(AZorvOrvaneVehicle& Car, const FVector& Location, const FVector& Linear = {})
{
    FVehicleState State;
    State.Location = Location;
    State.Linear = Linear;
    const FClientBits Block = VehicleBlockPayload({{17, VehicleStateBits(State)}}, 18);
    const std::vector<uint8_t> Bytes = Block.Bytes();
    ZorvVehicleFlip::ReadBlock(Car, Bytes, 0, Block.Num());
}

class VehicleMoveBound : public FVehicleWorld
{
protected:
    // A golf cart at Origin with a driver aboard, at world time 10.
    void Board()
    {
        Start();
        SetTime(10.0f);
        Controller = AddPlayer(1, At(-300.0f));
        Driver = Controller->Pawn.Get();
        Car = Vehicle(GolfCart, Origin);
        ASSERT_NE(Car, nullptr);
        Car->SetActorLocation(Origin);
        ZorvVehicleSystem::Board(*Controller, *Driver, *Car);
        ASSERT_EQ(Car->Driver.Get(), Driver);
    }

    // The report taken: the cart's reported place is now Where.
    bool Taken(const FVector& Where) const { return Car->ReportedLocation == Where; }

    APlayerController* Controller = nullptr;
    APawn* Driver = nullptr;
    AZorvOrvaneVehicle* Car = nullptr;
};

TEST_F(VehicleMoveBound, TopSpeedsComeFromTheSpecRows)
{
    const struct
    {
        const char* Class;
        float Top;
    } Cases[] = {
        {"GolfCartVehicleSK_C", 4200.0f},
        {"ShoppingCartVehicleSK_C", 1500.0f},
        {"AntelopeVehicle_C", 3500.0f},
        {"PushCannon_C", 1000.0f},
        {"JackalVehicle_Orvane_C", 2800.0f},
        // Its flight model's 60 km/h beats its one gear.
        {"FerretVehicle_C", 60.0f / VehicleUnits::KmhPerUnit},
        // The ball's row has no gears.
        {"OctopusVehicle_C", Bound::UnlistedTopSpeed},
        {"NoSuchVehicle_C", Bound::UnlistedTopSpeed},
    };
    for (const auto& Case : Cases) EXPECT_FLOAT_EQ(Bound::TopSpeedOf(Case.Class), Case.Top) << Case.Class;
    EXPECT_EQ(FVehicleSpec::All().size(), 7u);
}

// One step of a case: at a world time, the driver reports the cart at a
// place (relative to Origin), or the server launches it or puts it
// somewhere itself.
struct FStep
{
    enum class EKind
    {
        Report,
        Launch,
        ServerPuts,
    } Kind;
    float Time;
    FVector Where;
    bool bTaken = true;
};

struct FBoundCase
{
    const char* Name;
    std::vector<FStep> Steps;
};

FStep Reported(float Time, const FVector& Where, bool bTaken) { return {FStep::EKind::Report, Time, Where, bTaken}; }

TEST_F(VehicleMoveBound, AReportIsTakenWithinTheCreditTheServersClockGives)
{
    using K = FStep::EKind;
    const float Far = CartCredit + 100.0f;
    const FBoundCase Cases[] = {
        {"the first report after boarding may cover a second's travel at once",
         {Reported(10.0f, At(CartCredit - 1.0f), true)}},
        {"a unit more than that is refused", {Reported(10.0f, At(CartCredit + 1.0f), false)}},
        {"a block 50000 units on is refused", {Reported(10.0f, At(50000.0f), false)}},
        {"a refused report spends nothing",
         {Reported(10.0f, At(50000.0f), false), Reported(10.0f, At(CartCredit - 1.0f), true)}},
        {"bunched reports share one credit",
         {Reported(10.0f, At(CartCredit / 2.0f), true), Reported(10.0f, At(CartCredit - 1.0f), true),
          Reported(10.0f, At(CartCredit + 20.0f), false)}},
        {"top speed for a second refills what it spends",
         {Reported(10.0f, At(CartCredit - 1.0f), true),
          Reported(10.4f, At(CartCredit - 1.0f + 0.4f * CartSecond - 1.0f), true),
          Reported(10.8f, At(CartCredit - 2.0f + 0.8f * CartSecond - 1.0f), true)}},
        {"a long silence keeps at most a second of travel",
         {Reported(10.0f, At(0.0f), true), Reported(40.0f, At(Far), false),
          Reported(40.0f, At(CartCredit - 1.0f), true)}},
        {"a climb and a drop are bound apart from the ground covered",
         {Reported(10.0f, At(CartCredit - 1.0f, 0.0f, CartCredit - 1.0f), true)}},
        {"off a ledge it may fall as fast as anything falls",
         {Reported(10.0f, At(0.0f, 0.0f, -(std::max(CartTop, FPawnMoveBound::TerminalFallSpeed) * Slack)), true)}},
        {"a place that is no number is never taken", {Reported(10.0f, FVector{Nan, Origin.Y, Origin.Z}, false)}},
        {"nor one that is infinite", {Reported(10.0f, FVector{Origin.X, Inf, Origin.Z}, false)}},
        {"a launch the server gave it lets the reports follow the flight",
         {{K::Launch, 10.0f, FVector{9000.0f, 0.0f, 2000.0f}}, Reported(10.0f, At(9000.0f), true),
          Reported(10.4f, At(12600.0f, 0.0f, 400.0f), true)}},
        {"without one the same flight is refused", {Reported(10.0f, At(9000.0f), false)}},
        {"the launch ends with its flight",
         {{K::Launch, 10.0f, FVector{9000.0f, 0.0f, 0.0f}}, Reported(10.0f, At(100.0f), true),
          Reported(14.0f, At(100.0f + Far), false)}},
        {"a place the server put it in itself is where the next report is measured from",
         {{K::ServerPuts, 11.0f, At(20000.0f)}, Reported(11.0f, At(20000.0f + CartCredit - 1.0f), true),
          Reported(11.0f, At(0.0f), false)}},
        {"and a report that was taken before does not count once it went stale",
         {Reported(10.0f, At(1000.0f), true), {K::ServerPuts, 11.0f, At(20000.0f)},
          Reported(11.0f, At(20100.0f), true)}},
    };
    for (const FBoundCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Board();
        FVector Place = Origin;
        for (const FStep& Step : Case.Steps)
        {
            SetTime(Step.Time);
            switch (Step.Kind)
            {
            case K::Launch:
                Bound::Raise(*Car, Step.Where);
                break;
            case K::ServerPuts:
                // As the server simulation does each step, and a flip.
                Car->SetActorLocation(Step.Where);
                Car->ReportedLocation = Step.Where;
                Place = Step.Where;
                break;
            case K::Report:
                Report(*Car, Step.Where);
                EXPECT_EQ(Taken(Step.Where), Step.bTaken) << Step.Where.ToString() << " at " << Step.Time;
                if (Taken(Step.Where)) Place = Step.Where;
                // A refused or broken place leaves the vehicle's where it was.
                EXPECT_EQ(Car->ReportedLocation.value_or(Origin), Place);
                break;
            }
        }
    }
}

TEST_F(VehicleMoveBound, ARefusedReportCorrectsTheDriverToWhereTheServerHasTheVehicle)
{
    Board();
    Driver->LastClientMovementMode = uint8_t(APawn::MoveCustomBase + 1);
    Report(*Car, At(1000.0f));
    ASSERT_TRUE(Taken(At(1000.0f)));
    EXPECT_FALSE(Driver->bMovementModeCorrectionPending);

    Report(*Car, At(50000.0f));
    EXPECT_EQ(Car->ReportedLocation, At(1000.0f));
    ASSERT_TRUE(Driver->bMovementModeCorrectionPending);
    EXPECT_EQ(Driver->CorrectionLocation, At(1000.0f));
    EXPECT_EQ(Driver->CorrectionMovementMode, APawn::MoveCustomBase + 1) << "still driving";
    EXPECT_EQ(Driver->Location, At(1000.0f)) << "the driver sits where its vehicle is";
    ASSERT_TRUE(Car->DriverOffset);
    EXPECT_EQ(*Car->DriverOffset, FVector{});

    // Following the driver without a fresh report keeps the vehicle there.
    SetTime(20.0f);
    ZorvVehicleSystem::TrackDriven(*World);
    EXPECT_EQ(Car->Location, At(1000.0f));

    // A place that is no number is only dropped: nothing to correct.
    Board();
    Report(*Car, FVector{Nan, 0.0f, 0.0f});
    EXPECT_EQ(Car->StateCount, 1);
    EXPECT_FALSE(Driver->bMovementModeCorrectionPending);
}

TEST_F(VehicleMoveBound, WithoutSlackEveryFiniteReportIsTakenAsItCame)
{
    Start({{"MOVE_SPEED_SLACK", "0"}});
    SetTime(10.0f);
    AZorvOrvaneVehicle* Cart = Vehicle(GolfCart, Origin);
    ASSERT_NE(Cart, nullptr);
    Report(*Cart, At(50000.0f), FVector{1.0e6f, 0.0f, 0.0f});
    EXPECT_EQ(Cart->ReportedLocation, At(50000.0f));
    EXPECT_EQ(Cart->ReportedLinearVelocity, (FVector{1.0e6f, 0.0f, 0.0f}));
    Report(*Cart, FVector{Nan, 0.0f, 0.0f});
    EXPECT_EQ(Cart->ReportedLocation, At(50000.0f));
}

TEST_F(VehicleMoveBound, AReportedVelocityIsCutToWhatTheVehicleMayGo)
{
    Board();
    const struct
    {
        const char* What;
        FVector Reported;
        FVector Kept;
    } Cases[] = {
        {"within the bound, as it came", {3000.0f, -2000.0f, -500.0f}, {3000.0f, -2000.0f, -500.0f}},
        {"too fast across: scaled to the bound, its heading kept", {60000.0f, 80000.0f, 0.0f},
         {CartSecond * 0.6f, CartSecond * 0.8f, 0.0f}},
        {"too fast up", {0.0f, 0.0f, 1.0e9f}, {0.0f, 0.0f, CartSecond}},
        {"too fast down", {0.0f, 0.0f, -1.0e9f}, {0.0f, 0.0f, -CartSecond}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Report(*Car, Origin, Case.Reported);
        EXPECT_NEAR(Car->ReportedLinearVelocity.X, Case.Kept.X, 0.5f);
        EXPECT_NEAR(Car->ReportedLinearVelocity.Y, Case.Kept.Y, 0.5f);
        EXPECT_NEAR(Car->ReportedLinearVelocity.Z, Case.Kept.Z, 0.5f);
    }

    // So a rider leaving at a claimed million units a second is not let
    // move at that speed itself.
    Report(*Car, Origin, FVector{1.0e6f, 0.0f, 0.0f});
    ZorvVehicleSystem::Exit(*Driver, *Car, "a test");
    EXPECT_LE(Driver->MoveBound.Raised.Horizontal, CartSecond + 0.5f);
}

TEST_F(VehicleMoveBound, AnHonestDriverAtTopSpeedIsNeverRefused)
{
    // Every class at its top speed, a report every 1/30 s, some held up
    // and arriving together (a stall of 0.4 s, then the lot), going up and
    // down slopes as steep as it drives.
    for (size_t Class = 0; Class < ZorvVehicleSpawns::ClassPaths().size(); ++Class)
    {
        SCOPED_TRACE(VehicleClassPath(Class));
        Start();
        SetTime(10.0f);
        AZorvOrvaneVehicle* Ride = Vehicle(Class, Origin);
        ASSERT_NE(Ride, nullptr);
        const FVector Base = Ride->Location;
        const float Top = Bound::SpeedsOf(*Ride).Horizontal;
        std::vector<FVector> Held;
        int32_t Refused = 0;
        for (int32_t Index = 1; Index <= 90; ++Index)
        {
            const float T = float(Index) / 30.0f;
            // Along a diagonal, climbing for the first second, dropping after.
            const float Across = Top * T * 0.7071f;
            const float Rise = T < 1.0f ? 0.5f * Top * T : 0.5f * Top * (2.0f - T);
            Held.push_back(FVector{Base.X + Across, Base.Y + Across, Base.Z + Rise});
            const bool bStalled = T > 1.5f && T < 1.9f;
            if (bStalled) continue;
            SetTime(10.0f + T);
            for (const FVector& Place : Held)
            {
                Report(*Ride, Place, FVector{Top * 0.7071f, Top * 0.7071f, 0.0f});
                if (Ride->ReportedLocation != Place) ++Refused;
            }
            Held.clear();
        }
        EXPECT_EQ(Refused, 0);
        EXPECT_NEAR(Ride->ReportedLinearVelocity.X, Top * 0.7071f, 0.5f) << "its velocity as it came";
    }
}

TEST_F(VehicleMoveBound, AKnockBackTheServerGaveRaisesTheBoundForItsFlight)
{
    Board();
    ZorvVehicleSystem::Exit(*Driver, *Car, "a test");
    ASSERT_FALSE(Car->Driver.IsValid());
    SetTime(12.0f);
    ZorvVehiclePhysics::Launch(*Car, "a test blast", 12000.0f, 0.0f, 1500.0f);
    EXPECT_TRUE(Car->MoveBound.IsRaised(12.5f));
    EXPECT_FALSE(Car->MoveBound.IsRaised(12.0f + FPawnMoveBound::LaunchSeconds(FVector{0, 0, 1500.0f}) + 1.0f));
    // Boarded in flight, the reports follow the knock-back.
    ZorvVehicleSystem::Board(*Controller, *Driver, *Car);
    const FVector From = Car->Location;
    for (int32_t Index = 1; Index <= 15; ++Index)
    {
        SetTime(12.0f + float(Index) / 30.0f);
        const FVector Place{From.X + 12000.0f * float(Index) / 30.0f, From.Y, From.Z};
        Report(*Car, Place);
        ASSERT_EQ(Car->ReportedLocation, Place) << Index;
    }
}

TEST_F(VehicleMoveBound, AFlipMeasuresTheNextReportFromWhereItPutTheVehicle)
{
    Start();
    SetTime(20.0f);
    // The rider stands 8000 units from the cart's last report: the flip
    // puts the cart at the rider.
    APlayerController* Rider = AddPlayer(1, At(8000.0f));
    AZorvOrvaneVehicle* Cart = Vehicle(GolfCart, Origin);
    ASSERT_NE(Cart, nullptr);
    Cart->SetActorLocation(Origin);
    Cart->ReportedRotation = ZorvZiplineSystem::ToQuat(FRotator{0.0f, 0.0f, 180.0f});
    Cart->HasReportedRotation = true;
    Cart->ReportedLocation = Origin;
    ASSERT_TRUE(ZorvVehicleFlip::TryFlip(*Cart, *Rider->Pawn.Get()));
    const FVector Target = At(8000.0f, 0.0f, 100.0f);
    ASSERT_EQ(Cart->ReportedLocation, Target);

    ZorvVehicleSystem::Board(*Rider, *Rider->Pawn.Get(), *Cart);
    SetTime(20.1f);
    Report(*Cart, Origin);
    EXPECT_EQ(Cart->ReportedLocation, Target) << "its old place is too far from the new one";
    const FVector On{Target.X + 300.0f, Target.Y, Target.Z};
    Report(*Cart, On);
    EXPECT_EQ(Cart->ReportedLocation, On);
}

} // namespace
} // namespace vorel::test
