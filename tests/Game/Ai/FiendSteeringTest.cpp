// How a fiend perceives and chases on the zone's floor: keeping and losing
// its target, sight through walls, where each kind stops, the leash box,
// turning, keeping apart, the first step from rest, wandering, and the path
// a fiend stuck behind a wall asks for and follows.

#include "FiendTestWorld.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace vorel
{
namespace
{

using namespace vorel::test;

constexpr float Dt = 1.0f / 60.0f;

// Chase steps of Dt from Now for Seconds, the player list that one pawn;
// Now is left after the last.
void ChaseFor(FFiendWorld& Test, AZorvRaduriPawn& Fiend, float& Now, float Seconds, float Speed = 350.0f)
{
    const std::vector<APawn*> Players{&Test.Pawn(0)};
    for (const float End = Now + Seconds; Now < End && !Fiend.bActorIsBeingDestroyed && !Fiend.bDead; Now += Dt)
        ZorvRaduri::Chase(*Test.World, Fiend, Players, Test.Fiends(), Speed, Dt, Now);
}

TEST(FiendSteering, PerceptionKeepsSeesAndDropsTargets)
{
    const struct
    {
        const char* Name;
        std::vector<FSettingPair> Settings;
        float Distance;
        bool bCurrentTarget;
        bool bWall;
        float NextLookIn; // from now
        bool bTargeted;
    } Cases[] = {
        {"a target 4999 away is kept", {}, 4999.0f, true, false, 1.0f, true},
        {"at 5001 it is dropped", {}, 5001.0f, true, false, 1.0f, false},
        {"and found again only at the next look", {}, 1500.0f, false, false, 0.1f, false},
        {"2500 away in the open", {}, 2500.0f, false, false, 0.0f, true},
        {"2500 away behind a wall", {}, 2500.0f, false, true, 0.0f, false},
        {"1900 away through the wall", {}, 1900.0f, false, true, 0.0f, true},
        {"3001 away in the open", {}, 3001.0f, false, false, 0.0f, false},
        {"without perception, 7999 behind the wall", {{"RADURI_PERCEPTION", "0"}}, 7999.0f, false, true, 1.0f, true},
        {"without perception, 8001 away", {{"RADURI_PERCEPTION", "0"}}, 8001.0f, false, false, 0.0f, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendHulls Hulls;
        if (Case.bWall)
            Hulls.Box({CX - 3000.0f, CY - 500.0f, ZoneFloor}, {CX - 2950.0f, CY + 500.0f, ZoneFloor + 800.0f});
        Hulls.Load();
        FFiendWorld Test(Case.Settings);
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX - 1800.0f, CY);
        Test.Stand(0, Fiend.Location.X - Case.Distance, CY);
        const float Now = 10.0f;
        Fiend.NextPerceiveAt = Now + Case.NextLookIn;
        if (Case.bCurrentTarget) Fiend.Target = &Test.Pawn(0);
        APawn* Seen = ZorvRaduri::Perceive(*Test.World, Fiend, {&Test.Pawn(0)}, Now);
        EXPECT_EQ(Seen, Case.bTargeted ? &Test.Pawn(0) : nullptr);
    }
}

// Players outside the leash box are no one's target (in the default mode).
TEST(FiendSteering, TheLeashBoxFiltersTargets)
{
    for (const char* Mode : {"", "0"})
    {
        SCOPED_TRACE(Mode);
        FFiendWorld Test({{"RADURI_ZONE_LEASH", Mode}});
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, 9700.0f, CY);
        Test.Stand(0, 9400.0f, CY);
        APawn* Seen = ZorvRaduri::Perceive(*Test.World, Fiend, {&Test.Pawn(0)}, 1.0f);
        EXPECT_EQ(Seen, std::string_view(Mode) == "0" ? &Test.Pawn(0) : nullptr);
    }
}

// A ranged fiend that sees its target stops 900 away; one whose sight a wall
// by the target blocks closes to 200, as a basic fiend does; a brute to 220.
TEST(FiendSteering, EachKindStopsAtItsDistance)
{
    const struct
    {
        const char* Name;
        const FRaduriProfile* Kind;
        bool bSightWall;
        float Stop;
    } Cases[] = {
        {"a ranged fiend in the open", &FRaduriProfile::Ranged, false, 900.0f},
        {"a ranged fiend without sight", &FRaduriProfile::Ranged, true, 200.0f},
        {"a basic fiend", &FRaduriProfile::Fiend, false, 200.0f},
        {"a brute", &FRaduriProfile::Brute, false, 220.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const float Player = CX + 2500.0f;
        FFiendHulls Hulls;
        // Between the target and where a fiend stops: it blocks the line, never the fiend.
        if (Case.bSightWall)
            Hulls.Box({Player - 150.0f, CY - 300.0f, ZoneFloor}, {Player - 60.0f, CY + 300.0f, ZoneFloor + 600.0f});
        Hulls.Load();
        FFiendWorld Test;
        AZorvRaduriPawn& Fiend = Test.AddFiend(*Case.Kind, CX, CY);
        Test.Stand(0, Player, CY);
        Fiend.Target = &Test.Pawn(0);
        float Now = 1.0f;
        ChaseFor(Test, Fiend, Now, 12.0f);
        EXPECT_EQ(Fiend.Target.Get(), &Test.Pawn(0));
        EXPECT_NEAR(FlatDistance(Fiend.Location, Test.Pawn(0).Location), Case.Stop, 2.0f);
        EXPECT_NEAR(Fiend.Location.Z, ZoneFloor + Case.Kind->HalfHeight, 0.1f);
    }
}

// The default mode keeps a fiend of radius 34 at x 9525..38907; without a
// leash it walks on; "kill" kills it quietly where it leaves the box.
TEST(FiendSteering, TheLeashBoxHoldsOrKillsThoseWhoLeaveIt)
{
    const struct
    {
        const char* Name;
        const char* Leash;
        float From;
        float PlayerX;
        std::optional<float> HeldAt;
        bool bDies;
    } Cases[] = {
        {"held at the west edge", "", 9700.0f, 6000.0f, 9525.0f, false},
        {"held at the east edge", "unknown words", 38700.0f, 41000.0f, 38907.0f, false},
        {"no leash", "0", 9700.0f, 9100.0f, std::nullopt, false},
        {"the kill mode", "KILL", 9700.0f, 9100.0f, std::nullopt, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFiendWorld Test({{"RADURI_ZONE_LEASH", Case.Leash}, {"RADURI_PERCEPTION", "0"}});
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, Case.From, CY);
        Test.Stand(0, Case.PlayerX, CY);
        FLogCapture Log;
        float Now = 1.0f;
        ChaseFor(Test, Fiend, Now, 8.0f);
        EXPECT_EQ(Fiend.bDead, Case.bDies);
        if (Case.HeldAt)
        {
            EXPECT_FLOAT_EQ(Fiend.Location.X, *Case.HeldAt);
        }
        else if (!Case.bDies)
        {
            EXPECT_LT(Fiend.Location.X, 9491.0f);
        }
        EXPECT_EQ(Log.Contains(Fiend.Name.ToString() + " left the Raruvo Ziv rift zone - it dies there."), Case.bDies);
        EXPECT_FALSE(Log.Contains(" is down"));
    }
}

TEST(FiendSteering, TurningIsAThousandDegreesASecondTheShortWay)
{
    FFiendWorld Test;
    AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX, CY);
    int Ticks = 0;
    while (Fiend.Rotation.Yaw != 180.0f && Ticks < 100)
    {
        ZorvRaduri::Turn(Fiend, 180.0f, Dt);
        ++Ticks;
    }
    EXPECT_EQ(Ticks, 11);
    const struct
    {
        float From;
        float Wanted;
        float Dt;
        float Yaw;
    } Cases[] = {
        {0.0f, -170.0f, Dt, -1000.0f * Dt}, {170.0f, -170.0f, Dt, 170.0f + 1000.0f * Dt}, {350.0f, -10.0f, Dt, -10.0f},
        {-350.0f, 20.0f, 0.0f, -349.9f},    {10.0f, 370.0f, Dt, 370.0f},     {0.0f, 179.0f, 0.1f, 100.0f},
    };
    for (const auto& Case : Cases)
    {
        Fiend.Rotation = FRotator{5.0f, Case.From, 5.0f};
        EXPECT_NEAR(ZorvRaduri::Turn(Fiend, Case.Wanted, Case.Dt), Case.Yaw, 0.001f) << Case.From << " to " << Case.Wanted;
        EXPECT_EQ(Fiend.Rotation.Pitch, 0.0f);
        EXPECT_EQ(Fiend.Rotation.Roll, 0.0f);
    }
}

// From rest a fiend is told at most 2048 x dt units a second, and its step
// shrinks by that speed over its own; two fiends on one spot part along +x.
TEST(FiendSteering, AFiendFromRestAcceleratesAndTwoOnOneSpotPartAlongX)
{
    FFiendWorld Test;
    AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX, CY);
    AZorvRaduriPawn& Other = Test.AddFiend(FRaduriProfile::Fiend, CX, CY);
    Test.Stand(0, CX, CY + 3000.0f);
    Fiend.Target = &Test.Pawn(0);
    const FVector Before = Fiend.Location;
    ZorvRaduri::Chase(*Test.World, Fiend, {&Test.Pawn(0)}, Test.Fiends(), 350.0f, Dt, 1.0f);
    const float Told = std::hypot(Fiend.ReportedVelocity.X, Fiend.ReportedVelocity.Y);
    EXPECT_NEAR(Told, 2048.0f * Dt, 0.01f);
    EXPECT_EQ(Fiend.ReportedVelocity.Z, 0.0f);
    EXPECT_GT(Fiend.Location.X, Before.X) << "pushed off the other along +x";
    EXPECT_GT(Fiend.Location.Y, Before.Y) << "still toward its target";
    EXPECT_NEAR(FlatDistance(Fiend.Location, Before), Told * Dt * Told / 350.0f, 0.001f);
    EXPECT_EQ(Fiend.LastMoveTime, 1.0f);
    EXPECT_EQ(Other.Location, Before);
}

// Without a target a fiend wanders at 280 at most and picks a new goal
// within 60 of the old; with RADURI_HUNT "0" it slows to a stop in place.
TEST(FiendSteering, FiendsWithoutATargetWanderOrStand)
{
    {
        FFiendWorld Test;
        Test.Stand(0, CX + 9000.0f, CY + 9000.0f);
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Brute, CX, CY);
        float Now = 1.0f;
        float Fastest = 0.0f;
        for (int Tick = 0; Tick < 600; ++Tick, Now += Dt)
        {
            ZorvRaduri::Chase(*Test.World, Fiend, {}, Test.Fiends(), 375.0f, Dt, Now);
            Fastest = std::max(Fastest, std::hypot(Fiend.ReportedVelocity.X, Fiend.ReportedVelocity.Y));
        }
        EXPECT_GT(Fastest, 100.0f);
        EXPECT_LE(Fastest, 280.01f);
        const FVector Near{Fiend.Location.X + 50.0f, Fiend.Location.Y, Fiend.Location.Z};
        Fiend.WanderGoal = Near;
        Fiend.NextWanderAt = Now + 100.0f;
        ZorvRaduri::Chase(*Test.World, Fiend, {}, Test.Fiends(), 375.0f, Dt, Now);
        ASSERT_TRUE(Fiend.WanderGoal.has_value());
        EXPECT_NE(*Fiend.WanderGoal, Near);
        EXPECT_LE(Fiend.NextWanderAt, Now + 5.0f);
        EXPECT_GE(Fiend.NextWanderAt, Now + 2.5f);
    }
    {
        FFiendWorld Test({{"RADURI_HUNT", "0"}});
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX, CY);
        Fiend.ReportedVelocity = FVector{300.0f, 400.0f, 0.0f};
        const FVector Before = Fiend.Location;
        ZorvRaduri::Chase(*Test.World, Fiend, {}, Test.Fiends(), 350.0f, 0.1f, 1.0f);
        EXPECT_NEAR(Fiend.ReportedVelocity.X, 210.0f, 0.01f);
        EXPECT_NEAR(Fiend.ReportedVelocity.Y, 280.0f, 0.01f);
        EXPECT_EQ(Fiend.Location, Before);
        ZorvRaduri::Chase(*Test.World, Fiend, {}, Test.Fiends(), 350.0f, 0.25f, 1.1f);
        EXPECT_EQ(Fiend.ReportedVelocity, FVector{}) << "below 4 it stops";
    }
}

// Stuck on a wall of the map for more than half a second, a fiend asks for
// a path (at most every 1.5 s, never with RADURI_PATHING "0"), follows it
// round the wall and reaches its target.
TEST(FiendSteering, AFiendStuckOnAWallFollowsAPathRoundIt)
{
    for (const bool bPathing : {true, false})
    {
        SCOPED_TRACE(bPathing ? "pathing" : "RADURI_PATHING 0");
        FFiendHulls Hulls;
        // Its faces 40 off the cells' centres (x 24090, y 35592 and 37112):
        // a search's sweep that starts inside geometry counts as clear, so a
        // wall whose face a centre's probe overlaps could be stepped through.
        Hulls.Box({CX + 538.0f, CY - 760.0f, ZoneFloor}, {CX + 788.0f, CY + 760.0f, ZoneFloor + 600.0f});
        Hulls.Load();
        FFiendWorld Test(bPathing ? std::vector<FSettingPair>{} : std::vector<FSettingPair>{{"RADURI_PATHING", "0"}});
        AZorvRaduriPawn& Fiend = Test.AddFiend(FRaduriProfile::Fiend, CX, CY);
        Test.Stand(0, CX + 1500.0f, CY);
        Fiend.Target = &Test.Pawn(0);
        const std::vector<APawn*> Players{&Test.Pawn(0)};
        float Now = 1.0f;
        std::optional<float> AskedAt;
        for (int Tick = 0; Tick < 60 * 30; ++Tick, Now += Dt)
        {
            ZorvRaduri::Chase(*Test.World, Fiend, Players, Test.Fiends(), 350.0f, Dt, Now);
            if (Fiend.PathTask && !AskedAt)
            {
                AskedAt = Now;
                EXPECT_FLOAT_EQ(Fiend.NextPathRequestAt, Now + 1.5f);
            }
            // The search is the pool's; the test waits for it where a tick would poll.
            if (Fiend.PathTask) Fiend.PathTask->Join();
        }
        EXPECT_EQ(AskedAt.has_value(), bPathing);
        if (!bPathing)
        {
            EXPECT_LT(Fiend.Location.X, CX + 538.0f);
            continue;
        }
        ASSERT_TRUE(AskedAt.has_value());
        EXPECT_GT(*AskedAt, 2.0f) << "only after half a second of no progress";
        EXPECT_LT(*AskedAt, 4.0f);
        EXPECT_LE(FlatDistance(Fiend.Location, Test.Pawn(0).Location), 201.0f);
    }
}

} // namespace
} // namespace vorel
