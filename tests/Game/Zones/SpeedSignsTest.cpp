// The speed signs: the table built from the signs' placements, the detection
// box, and the readings the tick writes into a sign's level-bound actor.

#include "ZoneWorld.h"

#include "Core/ClassArray.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Zones/SpeedSigns.h"
#include "Game/Zones/ZoneSettings.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "Net/IpNetDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace vorel;
using namespace vorel::test;

namespace
{

using Sg = ZorvSpeedSigns;
// 100 km/h.
constexpr float Speed = 2777.8f;
constexpr float Step = 0.05f;

// A point of the sign's box by its own axes: LocalX along the box's x axis
// (half length HalfExtent.X), LocalY along its y axis, Up above the centre.
FVector InBox(const Sg::FSign& Sign, float LocalX, float LocalY, float Up = 0.0f)
{
    const float Yaw = Sign.Yaw * (std::numbers::pi_v<float> / 180.0f);
    return FVector{Sign.Center.X + std::cos(Yaw) * LocalX - std::sin(Yaw) * LocalY,
                   Sign.Center.Y + std::sin(Yaw) * LocalX + std::cos(Yaw) * LocalY, Sign.Center.Z + Up};
}
// Along the box's long (y) axis, where 0.5 s of 100 km/h still fits.
FVector Along(const Sg::FSign& Sign, float Local) { return InBox(Sign, 0.0f, Local); }

class SpeedSigns : public FZoneWorldTest
{
protected:
    Sg::FState& State() { return World->GetSubsystem<Sg::FState>(); }
    const Sg::FSign& First() { return Sg::Signs()[0]; }
    void Tick(float Now)
    {
        At(Now);
        Sg::Tick(*World);
    }
    // The sign's level reported visible by the pawn's client.
    void ShowLevel(const APawn& Pawn) { ConnectionOf(Pawn)->VisibleLevelNames.insert(First().Package); }
    std::optional<float> Reading()
    {
        const AZorvSpeedSign* Actor = State().Signs[0].SignActor.Get();
        return Actor != nullptr ? std::optional(Actor->VehicleSpeed) : std::nullopt;
    }
    // Moves Actor along the first sign's box's long axis at Units per second from
    // Local, one step per tick, for Seconds.
    float Drive(AActor& Actor, float From, float Local, float UnitsPerSecond, float Seconds)
    {
        float Now = From;
        for (float Elapsed = 0.0f; Elapsed <= Seconds + 1e-4f; Elapsed += Step, Now += Step)
        {
            Actor.SetActorLocation(Along(First(), Local + UnitsPerSecond * Elapsed));
            Tick(Now);
        }
        return Now;
    }
};

TEST(SpeedSignTable, TheSignsAreBuiltFromTheirPlacementsInSinglePrecision)
{
    struct FRow
    {
        FVector Center;
        float Yaw;
        FVector HalfExtent;
        const char* Path;
    };
    const FRow Rows[] = {
        {{94691.43f, -38714.45f, 227.67f}, -413.71f, {576.0f, 1024.0f, 128.0f},
         "/Game/Orvane/Maps/Streaming/Sublevel_X4Y2.Sublevel_X4Y2:PersistentLevel.BP_Orvane_SpeedSign_02_0"},
        {{-56161.43f, 36575.68f, 1355.05f}, 163.51f, {768.0f, 1024.0f, 128.0f},
         "/Game/Orvane/Maps/Streaming/Sublevel_X0Y4.Sublevel_X0Y4:PersistentLevel.BP_Orvane_SpeedSign_06"},
        {{-6378.38f, 65460.27f, 1720.30f}, -128.72f, {576.0f, 1024.0f, 128.0f},
         "/Game/Orvane/Maps/Streaming/Sublevel_X1Y5.Sublevel_X1Y5:PersistentLevel.BP_Orvane_SpeedSign_07"},
    };
    ASSERT_EQ(Sg::Signs().size(), std::size(Rows));
    for (size_t Index = 0; Index < std::size(Rows); ++Index)
    {
        const Sg::FSign& Sign = Sg::Signs()[Index];
        SCOPED_TRACE(Sign.ToString());
        EXPECT_NEAR(Sign.Center.X, Rows[Index].Center.X, 0.005f);
        EXPECT_NEAR(Sign.Center.Y, Rows[Index].Center.Y, 0.005f);
        EXPECT_NEAR(Sign.Center.Z, Rows[Index].Center.Z, 0.005f);
        EXPECT_NEAR(Sign.Yaw, Rows[Index].Yaw, 0.005f);
        EXPECT_EQ(Sign.HalfExtent, Rows[Index].HalfExtent);
        EXPECT_EQ(Sign.Path(), Rows[Index].Path);
    }
}

TEST(SpeedSignTable, TheBoxTurnsWithTheSignAndHas90UnitsOfSlackUpAndDown)
{
    const Sg::FSign& Sign = Sg::Signs()[0];
    const float Top = Sign.HalfExtent.Z;
    struct FCase
    {
        const char* Label;
        FVector Point;
        bool bInside;
    };
    const FCase Cases[] = {
        {"centre", Sign.Center, true},
        {"90 above the top", InBox(Sign, 0.0f, 0.0f, Top + 90.0f), true},
        {"91 above the top", InBox(Sign, 0.0f, 0.0f, Top + 91.0f), false},
        {"90 below the bottom", InBox(Sign, 0.0f, 0.0f, -Top - 90.0f), true},
        {"near the end of the turned x axis", InBox(Sign, Sign.HalfExtent.X - 1.0f, 0.0f), true},
        {"near the end of the turned y axis", InBox(Sign, 0.0f, -Sign.HalfExtent.Y + 1.0f), true},
        {"past the end of the turned x axis", InBox(Sign, Sign.HalfExtent.X + 1.0f, 0.0f), false},
        // 1200 along the world's x axis lies outside the turned box.
        {"the world's x axis is not the box's", FVector{Sign.Center.X + 1200.0f, Sign.Center.Y, Sign.Center.Z}, false},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Sg::Inside(Sign, Case.Point), Case.bInside) << Case.Label;
}

TEST_F(SpeedSigns, APawnPassingAt100KmhReads62Point1AfterItsFirstQuarterSecond)
{
    FLogCapture Log;
    Start();
    APawn* Pawn = AddPlayer(Nowhere);
    ASSERT_NE(Pawn, nullptr);
    ShowLevel(*Pawn);
    Tick(1.0f);
    // The first measurement only samples: no reading for the first 0.25 s.
    Pawn->SetActorLocation(Along(First(), -1000.0f));
    Tick(2.0f);
    Pawn->SetActorLocation(Along(First(), -1000.0f + Speed * 0.2f));
    Tick(2.2f);
    EXPECT_FALSE(Reading());
    Pawn->SetActorLocation(Along(First(), -1000.0f + Speed * 0.25f));
    Tick(2.25f);
    ASSERT_TRUE(Reading());
    EXPECT_FLOAT_EQ(*Reading(), 62.1f);
    const AZorvSpeedSign* Actor = State().Signs[0].SignActor.Get();
    EXPECT_EQ(Actor->LevelPath, First().Path());
    EXPECT_FALSE(Actor->bPlayerPlaced);
    EXPECT_TRUE(World->NetDriver->GetNetworkObjects().Contains(Actor));
    EXPECT_TRUE(Log.Contains("ZorvSpeedSigns: BP_Orvane_SpeedSign_02_0 reads 62 mph."));

    // A reading within 0.05 of the shown one changes nothing and logs nothing:
    // half a unit per second faster still reads 62.1.
    Pawn->SetActorLocation(Along(First(), -1000.0f + Speed * 0.25f + (Speed + 0.5f) * 0.25f));
    Tick(2.5f);
    EXPECT_FLOAT_EQ(*Reading(), 62.1f);
    EXPECT_EQ(Log.CountOf("reads"), 1u);

    // Standing still: no reading, the display keeps its value until the box empties.
    Tick(2.75f);
    Tick(3.0f);
    EXPECT_FLOAT_EQ(*Reading(), 62.1f);
    Pawn->SetActorLocation(Nowhere);
    Tick(3.05f);
    EXPECT_EQ(*Reading(), 0.0f);
    EXPECT_FALSE(State().Signs[0].Active);
    EXPECT_TRUE(State().Signs[0].Samples.empty());
}

TEST_F(SpeedSigns, NoClientWithTheLevelMeansNoSignActor)
{
    Start();
    APawn* Pawn = AddPlayer(Nowhere);
    ASSERT_NE(Pawn, nullptr);
    Tick(1.0f);
    Drive(*Pawn, 2.0f, -1000.0f, Speed, 0.3f);
    EXPECT_FALSE(Reading()) << "the reading is dropped";
    // Once a client has the level, the next reading makes the actor.
    ShowLevel(*Pawn);
    Drive(*Pawn, 2.4f, -1000.0f, Speed, 0.3f);
    EXPECT_TRUE(Reading());
}

TEST_F(SpeedSigns, AVehicleIsMeasuredAndAPawnWithoutAPlayerStateIsNot)
{
    Start();
    APawn* Viewer = AddPlayer(Nowhere);
    ASSERT_NE(Viewer, nullptr);
    ShowLevel(*Viewer);
    auto* Loner = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    auto* Vehicle = World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>());
    ASSERT_TRUE(Loner && Vehicle);
    Tick(1.0f);
    Drive(*Loner, 2.0f, -1000.0f, Speed, 0.5f);
    EXPECT_FALSE(Reading()) << "no player state, no reading";
    Loner->SetActorLocation(Nowhere);
    Tick(2.6f);
    const float End = Drive(*Vehicle, 3.0f, -1000.0f, Speed * 0.5f, 0.5f);
    ASSERT_TRUE(Reading()) << "an undriven vehicle is measured";
    EXPECT_FLOAT_EQ(*Reading(), 31.1f);
    // Switched off, the signs stand still.
    World->Options = RErederIzuravi({{NetSettings::RepTick.Key(), "0"}, {ZoneSettings::SpeedSigns.Key(), "0"}});
    Vehicle->SetActorLocation(Nowhere);
    Tick(End + 0.1f);
    EXPECT_FLOAT_EQ(*Reading(), 31.1f);
}

} // namespace
