#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvSafeZoneIndicator.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorel;

// Outside an anonymous namespace: the generated test classes derive from the
// fixture, and in a unity batch g++ warns about a base of internal linkage.
struct BusFlightCase
{
    std::string Label;
    float Yaw;
    float Speed;
    FVector Start;
    float FlightEnd;
    float DropStart;
    float DropEnd;
};

class BusFlightTable : public ::testing::TestWithParam<BusFlightCase>
{
};

TEST_P(BusFlightTable, CrossesThroughTheMapCentre)
{
    const BusFlightCase& Case = GetParam();
    const FAircraftFlightInfo Plan = AZorvOrvaneAircraft::PlanAcrossMap(Case.Yaw, 20000.0f, Case.Speed);
    EXPECT_NEAR(Plan.FlightStartLocation.X, Case.Start.X, 1.0f);
    EXPECT_NEAR(Plan.FlightStartLocation.Y, Case.Start.Y, 1.0f);
    EXPECT_EQ(Plan.FlightStartLocation.Z, 20000.0f);
    EXPECT_EQ(Plan.FlightStartRotation, (FRotator{0.0f, Case.Yaw, 0.0f}));
    EXPECT_EQ(Plan.FlightSpeed, Case.Speed);
    EXPECT_NEAR(Plan.TimeTillFlightEnd, Case.FlightEnd, 0.01f);
    EXPECT_NEAR(Plan.TimeTillDropStart, Case.DropStart, 0.01f);
    EXPECT_NEAR(Plan.TimeTillDropEnd, Case.DropEnd, 0.01f);

    // Applied at t = 100, the bus is over the map centre at half time, and
    // stands at its ends outside the flight.
    AZorvOrvaneAircraft Aircraft;
    AZorvOrvaneAircraft::ApplyPlan(Aircraft, Plan, 100.0f);
    EXPECT_EQ(Aircraft.FlightStartTime, 100.0f);
    EXPECT_EQ(Aircraft.ReplicatedFlightTimestamp, 100.0f);
    EXPECT_NEAR(Aircraft.DropStartTime, 100.0f + Case.DropStart, 0.01f);
    EXPECT_NEAR(Aircraft.DropEndTime, 100.0f + Case.DropEnd, 0.01f);
    EXPECT_EQ(Aircraft.Location, Plan.FlightStartLocation);
    EXPECT_EQ(Aircraft.Rotation.Yaw, Case.Yaw);

    const FVector Middle = AZorvOrvaneAircraft::LocationAt(Aircraft, 100.0f + Case.FlightEnd / 2.0f);
    EXPECT_NEAR(Middle.X, AZorvOrvaneAircraft::MapCentre.X, 2.0f);
    EXPECT_NEAR(Middle.Y, AZorvOrvaneAircraft::MapCentre.Y, 2.0f);
    EXPECT_EQ(Middle.Z, 20000.0f);
    EXPECT_EQ(AZorvOrvaneAircraft::LocationAt(Aircraft, 0.0f), Plan.FlightStartLocation);
    const FVector End = AZorvOrvaneAircraft::LocationAt(Aircraft, 100.0f + Case.FlightEnd + 50.0f);
    EXPECT_NEAR(End.X, 2.0f * AZorvOrvaneAircraft::MapCentre.X - Case.Start.X, 2.0f);
    EXPECT_NEAR(End.Y, 2.0f * AZorvOrvaneAircraft::MapCentre.Y - Case.Start.Y, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Headings, BusFlightTable,
    ::testing::Values(
        // Along +X: 320000 units at 7500 take 42.67 s, the drop window 6.67 s to 36 s.
        BusFlightCase{"Yaw0", 0.0f, 7500.0f, {32256.0f - 160000.0f, -25600.0f, 0.0f}, 42.6667f, 6.6667f, 36.0f},
        // Corner to corner: half = 160000 / cos 45.
        BusFlightCase{"Yaw45", 45.0f, 7500.0f, {32256.0f - 160000.0f, -25600.0f - 160000.0f, 0.0f},
                      2.0f * 226274.17f / 7500.0f, (226274.17f - 155563.49f) / 7500.0f,
                      (226274.17f + 155563.49f) / 7500.0f},
        // The cosine is all but zero and is ignored: along +Y.
        BusFlightCase{"Yaw90", 90.0f, 7500.0f, {32256.0f, -25600.0f - 160000.0f, 0.0f}, 42.6667f, 6.6667f, 36.0f},
        // Along -X from the east edge, at another speed.
        BusFlightCase{"Yaw180", 180.0f, 4000.0f, {32256.0f + 160000.0f, -25600.0f, 0.0f}, 80.0f, 12.5f, 67.5f}),
    [](const ::testing::TestParamInfo<BusFlightCase>& Info) { return Info.param.Label; });

TEST(AircraftActor, MadeAlwaysRelevantWithTheDefaultSpeed)
{
    AZorvOrvaneAircraft Aircraft;
    EXPECT_TRUE(Aircraft.bAlwaysRelevant);
    EXPECT_EQ(Aircraft.FlightInfo.FlightSpeed, 4000.0f);
    EXPECT_EQ(Aircraft.FlightInfo.FlightStartLocation, FVector{});
}

TEST(AircraftActor, ABusWithoutSpeedNeverMoves)
{
    AZorvOrvaneAircraft Aircraft;
    FAircraftFlightInfo Plan;
    Plan.FlightStartLocation = FVector{1.0f, 2.0f, 3.0f};
    Plan.TimeTillFlightEnd = 30.0f;
    AZorvOrvaneAircraft::ApplyPlan(Aircraft, Plan, 5.0f);
    EXPECT_EQ(AZorvOrvaneAircraft::LocationAt(Aircraft, 20.0f), Plan.FlightStartLocation);
}

TEST(SafeZoneIndicator, HoldingCircleKeepsItsRadiusAndAClosingOneInterpolates)
{
    AZorvSafeZoneIndicator Indicator;
    EXPECT_EQ(Indicator.MegaStormDelayTimeBeforeDestruction, 0.75f);
    Indicator.HoldUntil(FVector{100.0f, 200.0f, 0.0f}, 5000.0f, 10.0f);
    for (const float Now : {0.0f, 10.0f, 1000.0f})
    {
        Indicator.UpdateCurrentRadius(Now);
        EXPECT_EQ(Indicator.Radius, 5000.0f);
        EXPECT_EQ(Indicator.CurrentCentre(Now), (FVector{100.0f, 200.0f, 0.0f}));
    }

    Indicator.NextNextCenter = FVector{300.0f, 400.0f, 100.0f};
    Indicator.NextNextRadius = 1000.0f;
    Indicator.AnnounceNext();
    EXPECT_EQ(Indicator.LastCenter, (FVector{100.0f, 200.0f, 0.0f}));
    EXPECT_EQ(Indicator.NextCenter, (FVector{300.0f, 400.0f, 100.0f}));
    Indicator.SafeZoneStartShrinkTime = 20.0f;
    Indicator.SafeZoneFinishShrinkTime = 60.0f;

    struct Sample
    {
        float Now;
        float Radius;
        FVector Centre;
    };
    for (const Sample& Expected : {Sample{20.0f, 5000.0f, {100.0f, 200.0f, 0.0f}},
                                   Sample{30.0f, 4000.0f, {150.0f, 250.0f, 25.0f}},
                                   Sample{60.0f, 1000.0f, {300.0f, 400.0f, 100.0f}},
                                   Sample{90.0f, 1000.0f, {300.0f, 400.0f, 100.0f}}})
    {
        Indicator.UpdateCurrentRadius(Expected.Now);
        EXPECT_EQ(Indicator.Radius, Expected.Radius) << Expected.Now;
        EXPECT_EQ(Indicator.CurrentCentre(Expected.Now), Expected.Centre) << Expected.Now;
    }
}
