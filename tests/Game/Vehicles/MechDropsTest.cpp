// The drop pods: the phase schedule's counts and times (replayed draw for
// draw with a generator of the same seed), the interval schedule's first
// tick, a pod's fall with its events and cues, its mech, and which ground
// counts as measured.

#include "MechTestWorld.h"

#include "Core/Log.h"
#include "Core/SubtractiveRandom.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vorel::test
{
namespace
{

using MD = ZorvMechDrops;

class MechDrops : public FMechWorld
{
protected:
    void Phase(EOrvaneGamePhase GamePhase, uint8_t SafeZonePhase)
    {
        World->GameMode->GameState->GamePhase = uint8_t(GamePhase);
        World->GameMode->GameState->SafeZonePhase = SafeZonePhase;
    }
    void Reseed(int32_t Seed)
    {
        Drops().Random.emplace(Seed);
        Drops().SchedulePhase = -1;
        Drops().PendingDrops.clear();
    }
};

TEST_F(MechDrops, PhaseZeroFallsFiveSecondsInAndTwoApartWithOneDrawOnly)
{
    Start();
    Phase(EOrvaneGamePhase::SafeZones, 0);
    for (const int32_t Seed : {20191015, 1, 7, 99, 2024})
    {
        SCOPED_TRACE(Seed);
        Reseed(Seed);
        FSubtractiveRandom Replay(Seed);
        const int32_t Count = int32_t(std::floor(Replay.NextDouble() * 7.0));
        MD::TickPhaseSchedule(*World, Drops(), 100.0f);
        ASSERT_EQ(Drops().PendingDrops.size(), size_t(Count));
        for (int32_t Pod = 0; Pod < Count; ++Pod)
            EXPECT_FLOAT_EQ(Drops().PendingDrops[size_t(Pod)], 105.0f + 2.0f * float(Pod));
        EXPECT_EQ(Drops().Random->Next(), Replay.Next()) << "the fixed delay and gaps draw nothing";
    }
}

TEST_F(MechDrops, PhaseFourRollsAPodAboutOneTimeInSixAndPhaseNineNone)
{
    Start();
    Phase(EOrvaneGamePhase::SafeZones, 4);
    int32_t WithAPod = 0;
    constexpr int32_t Seeds = 1200;
    for (int32_t Seed = 1; Seed <= Seeds; ++Seed)
    {
        Reseed(Seed);
        MD::TickPhaseSchedule(*World, Drops(), 0.0f);
        ASSERT_LE(Drops().PendingDrops.size(), 1u);
        WithAPod += int32_t(Drops().PendingDrops.size());
        if (!Drops().PendingDrops.empty())
        {
            EXPECT_GE(Drops().PendingDrops[0], 10.0f);
            EXPECT_LE(Drops().PendingDrops[0], 20.0f);
        }
    }
    EXPECT_NEAR(double(WithAPod) / Seeds, 1.0 / 6.0, 0.04);

    for (const uint8_t Late : {uint8_t(9), uint8_t(12)})
    {
        Phase(EOrvaneGamePhase::EndGame, Late);
        for (int32_t Seed = 1; Seed <= 50; ++Seed)
        {
            Reseed(Seed);
            MD::TickPhaseSchedule(*World, Drops(), 0.0f);
            ASSERT_TRUE(Drops().PendingDrops.empty()) << "phase " << int(Late) << " seed " << Seed;
        }
    }
}

TEST_F(MechDrops, ANewPhaseForgetsItsPodsAndLeavingTheStormPhasesClearsThem)
{
    Start();
    Phase(EOrvaneGamePhase::SafeZones, 1);
    // A seed whose phase 1 rolls at least one pod.
    int32_t Seed = 1;
    for (;; ++Seed)
    {
        Reseed(Seed);
        MD::TickPhaseSchedule(*World, Drops(), 0.0f);
        if (!Drops().PendingDrops.empty()) break;
        ASSERT_LT(Seed, 100);
    }
    FLogCapture Capture;
    Phase(EOrvaneGamePhase::SafeZones, 6);
    MD::TickPhaseSchedule(*World, Drops(), 1.0f);
    EXPECT_TRUE(Drops().PendingDrops.empty()) << "phase 6 rolls none, and phase 1's are gone";
    EXPECT_EQ(Drops().SchedulePhase, 6);
    EXPECT_TRUE(Capture.Contains("ZorvMechDrops: safe-zone phase 6 - 0 M.A.R.D.O. pod(s) (rolled 0..0)."));

    Phase(EOrvaneGamePhase::SafeZones, 1);
    MD::TickPhaseSchedule(*World, Drops(), 2.0f);
    Phase(EOrvaneGamePhase::Warmup, 1);
    MD::TickPhaseSchedule(*World, Drops(), 3.0f);
    EXPECT_TRUE(Drops().PendingDrops.empty());
    EXPECT_EQ(Drops().SchedulePhase, -1);
}

TEST_F(MechDrops, TheIntervalScheduleOnlySetsItsFirstDropOnItsFirstTick)
{
    Start({{"MECH_DROP_SCHEDULE", "interval"}});
    Rider(1, MechGround);
    TickAt(7.0f);
    EXPECT_FLOAT_EQ(Drops().NextDropAt, 37.0f);
    EXPECT_TRUE(Drops().FallingPods.empty());
    TickAt(36.9f);
    EXPECT_TRUE(Drops().FallingPods.empty());
}

TEST_F(MechDrops, APodFallsTwentyFiveSecondsWithItsStagesAndLeavesAMech)
{
    Start();
    SetTime(0.0f);
    FLogCapture Capture;
    MD::DropAt(*World, Drops(), "the landscape heightmap", std::nullopt, 0.0f, MechGround.X, MechGround.Y,
               MechGround.Z, 50000.0f);
    ASSERT_EQ(Drops().FallingPods.size(), 1u);
    ABGAOstrichDrop* Pod = Drops().FallingPods[0].Pod.Get();
    ASSERT_NE(Pod, nullptr);
    EXPECT_FLOAT_EQ(Drops().FallingPods[0].LandsAt, 25.0f);
    EXPECT_EQ(Pod->GroundLocation, MechGround);
    EXPECT_EQ(Pod->InitialLoc, (Offset(MechGround, 0.0f, 0.0f, 50000.0f)));
    EXPECT_GE(Pod->InitialRot.Yaw, -180.0f);
    EXPECT_LT(Pod->InitialRot.Yaw, 180.0f);
    EXPECT_NE(Pod->AbilitySystem, nullptr);
    EXPECT_TRUE(Capture.Contains("from 50000 up - landing in 25.0s - ground from the landscape heightmap"));

    const auto Sent = [&](std::string_view What) { return Capture.CountOf(What); };
    TickAt(2.05f);
    EXPECT_EQ(Sent("MoveFromOffsetPosition"), 0u);
    TickAt(2.1f);
    EXPECT_EQ(Sent("ZorvMechDrops: MoveFromOffsetPosition -> 0 client(s)"), 1u) << "nobody holds the pod";
    EXPECT_EQ(Sent("ZorvMechDrops: cue Spawn at"), 1u);
    EXPECT_NEAR(MD::PositionAt(Drops().FallingPods[0], 2.1f).Z, MechGround.Z + 50000.0f - 4200.0f, 0.5f);
    TickAt(23.45f);
    EXPECT_EQ(Sent("StartSecondStage"), 0u);
    TickAt(23.5f);
    EXPECT_EQ(Sent("ZorvMechDrops: StartSecondStage -> 0 client(s)"), 1u);
    EXPECT_EQ(Sent("cue SecondStart at"), 1u);
    EXPECT_TRUE(ZorvMechDrops::LiveMechs(*World).empty());
    TickAt(25.0f);
    EXPECT_EQ(Sent("DestroyOnDrop -> 0 client(s)"), 1u);
    EXPECT_EQ(Sent("HideAndKill -> 0 client(s)"), 1u);
    EXPECT_EQ(Sent("cue Destroy at (36256, -25600, 1920)"), 1u);
    EXPECT_TRUE(Capture.Contains("ZorvMechDrops: pod landed at (36256, -25600, 1920)"));
    ASSERT_EQ(ZorvMechDrops::LiveMechs(*World).size(), 1u);
    EXPECT_FLOAT_EQ(ZorvMechDrops::LiveMechs(*World)[0]->Location.Z, MechGround.Z + 250.0f);
    EXPECT_TRUE(Drops().FallingPods.empty());
    TickAt(26.9f);
    EXPECT_FALSE(Pod->bActorIsBeingDestroyed);
    TickAt(27.0f);
    EXPECT_TRUE(Pod->bActorIsBeingDestroyed) << "a landed pod goes 2 s after landing";
}

TEST_F(MechDrops, PodCuesCanBeSwitchedOff)
{
    Start({{"MECH_DROP_CUES", "0"}});
    FLogCapture Capture;
    MD::DropAt(*World, Drops(), "x", std::nullopt, 0.0f, MechGround.X, MechGround.Y, MechGround.Z, 6000.0f);
    TickUntil(3.0f, 0.5f);
    EXPECT_TRUE(Capture.Contains("MoveFromOffsetPosition -> 0 client(s)"));
    EXPECT_FALSE(Capture.Contains("cue "));
}

TEST_F(MechDrops, ARoofOnlyTheTraceFindsIsNoMeasuredGround)
{
    Start();
    // A point of the map whose collision hulls stand well above its
    // landscape and within the window above it: a roof.
    std::optional<FVector> Roof;
    for (float X = -120000.0f; X <= 120000.0f && !Roof; X += 500.0f)
        for (float Y = -120000.0f; Y <= 120000.0f && !Roof; Y += 500.0f)
        {
            const std::optional<float> Land = TerrainHeightMap::LandscapeAt(X, Y);
            if (!Land) continue;
            const WorldCollision::FTraceHit Hit =
                WorldCollision::Sweep(FVector{X, Y, *Land + 2000.0f}, FVector{X, Y, *Land - 1000.0f});
            if (Hit.bHit && Hit.Location.Z > *Land + 200.0f) Roof = FVector{X, Y, *Land};
        }
    ASSERT_TRUE(Roof) << "the map has no building over its landscape";
    const FVector Reference{Roof->X, Roof->Y, Roof->Z + 500.0f};
    const MD::FGround Ground = MD::GroundUnder(Reference, Roof->X, Roof->Y);
    EXPECT_GT(Ground.Z, Roof->Z + 200.0f) << "the roof is the highest ground there";
    EXPECT_FALSE(Ground.bMeasured);
    EXPECT_NE(Ground.Source, "the landscape heightmap");

    const MD::FGround Open = MD::GroundUnder(Offset(MechGround, 0.0f, 0.0f, 100.0f), MechGround.X, MechGround.Y);
    EXPECT_TRUE(Open.bMeasured);
    EXPECT_EQ(Open.Source, "the landscape heightmap");
}

TEST_F(MechDrops, CompassNamesEightDirectionsFromNorthAlongX)
{
    const struct
    {
        float Dx, Dy;
        const char* Name;
    } Cases[] = {{1, 0, "north"},   {1, 1, "north-east"},  {0, 1, "east"},  {-1, 1, "south-east"},
                 {-1, 0, "south"},  {-1, -1, "south-west"}, {0, -1, "west"}, {1, -1, "north-west"},
                 {1, 0.3f, "north"}};
    for (const auto& Case : Cases) EXPECT_EQ(MD::Compass(Case.Dx, Case.Dy), Case.Name) << Case.Dx << ", " << Case.Dy;
}

TEST_F(MechDrops, ScheduledPodsStopAtTenMechsAbout)
{
    Start();
    for (int32_t Index = 0; Index < 10; ++Index) Mech(Offset(MechGround, float(Index) * 1500.0f, 0.0f, 0.0f));
    Phase(EOrvaneGamePhase::SafeZones, 0);
    int32_t Seed = 1;
    for (;; ++Seed)
    {
        Reseed(Seed);
        MD::TickPhaseSchedule(*World, Drops(), 0.0f);
        if (!Drops().PendingDrops.empty()) break;
    }
    FLogCapture Capture;
    MD::TickPhaseSchedule(*World, Drops(), 5.0f);
    EXPECT_TRUE(Capture.Contains("ZorvMechDrops: 10 mechs already - MaxOstrichLimit 10, this pod is skipped."));
    EXPECT_TRUE(Drops().FallingPods.empty());
}

} // namespace
} // namespace vorel::test
