#include "TestKit/MatchTestKit.h"

#include "Abilities/ZorvHealthSet.h"
#include "Core/Log.h"
#include "GameModes/GameState.h"
#include "GameModes/SafeZoneSystem.h"
#include "GameModes/ZorvSafeZoneIndicator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorel;
using namespace vorel::test;

namespace
{

using FStorm = ZorvSafeZoneSystem;

// A world whose match is in the safe-zone phase, so the next storm tick
// arms the storm.
std::unique_ptr<UWorld> MakeStormWorld(std::initializer_list<FSettingPair> Extra = {})
{
    std::vector<FSettingPair> Settings{{"SAFEZONE_ENABLED", "1"}, {"SAFEZONE_SEED", "20261217"}};
    Settings.insert(Settings.end(), Extra.begin(), Extra.end());
    return MakeMatchTestWorld(Settings);
}

void EnterPhase(UWorld& World, EOrvaneGamePhase Phase)
{
    World.GameMode->GameState->GamePhase = static_cast<uint8_t>(Phase);
}

} // namespace

TEST(SafeZonePlan, TheSameSeedGivesTheSameNestedCircles)
{
    FQuietLog Quiet;
    auto First = MakeStormWorld();
    auto Second = MakeStormWorld();
    auto Other = MakeStormWorld({{"SAFEZONE_SEED", "7"}});
    const FStorm::FPlan& Plan = FStorm::PlanOf(*First);
    EXPECT_EQ(Plan, FStorm::PlanOf(*Second));
    EXPECT_NE(Plan[1].Centre, FStorm::PlanOf(*Other)[1].Centre);

    EXPECT_EQ(Plan[0].Centre, FStorm::DefaultCentre);
    EXPECT_EQ(Plan[0].Radius, 185000.0f);
    for (int32_t Index = 1; Index < FStorm::PhaseCount; ++Index)
    {
        const FStorm::FCircle& Previous = Plan[static_cast<size_t>(Index - 1)];
        const FStorm::FCircle& Circle = Plan[static_cast<size_t>(Index)];
        EXPECT_EQ(Circle.Radius, FStorm::Phases[static_cast<size_t>(Index)].Radius) << Index;
        const float Drift = std::hypot(Circle.Centre.X - Previous.Centre.X, Circle.Centre.Y - Previous.Centre.Y);
        EXPECT_LE(Drift, Previous.Radius - Circle.Radius + 0.5f) << "circle " << Index << " leaves circle " << Index - 1;
        EXPECT_EQ(Circle.Centre.Z, Plan[0].Centre.Z) << Index;
    }
    // The plan is drawn once: asking again draws nothing more.
    EXPECT_EQ(&FStorm::PlanOf(*First), &Plan);
}

TEST(SafeZonePlan, EachCircleTakesTwoDrawsAngleThenDistance)
{
    FQuietLog Quiet;
    auto World = MakeStormWorld({{"SAFEZONE_SEED", "0"}});
    const FStorm::FPlan& Plan = FStorm::PlanOf(*World);
    // Seed 0's first two draws place circle 1.
    const double AngleDraw = 1559595546.0 / 2147483647.0;
    const double DistanceDraw = 1755192844.0 / 2147483647.0;
    const auto Angle = static_cast<float>(AngleDraw * 2.0 * 3.14159265358979323846);
    const auto Distance = static_cast<float>(DistanceDraw * (185000.0 - 80000.0));
    EXPECT_EQ(Plan[1].Centre.X, 32256.0f + std::cos(Angle) * Distance);
    EXPECT_EQ(Plan[1].Centre.Y, -25600.0f + std::sin(Angle) * Distance);
}

TEST(SafeZoneStorm, ArmsOnceTheMatchReachesItsMomentAndPlansTheFirstShrink)
{
    FQuietLog Quiet;
    struct FCase
    {
        std::initializer_list<FSettingPair> Settings;
        float ShrinkStart;
        float ShrinkEnd;
    };
    const FCase Cases[] = {
        {{}, 10.0f + 60.0f + 200.0f, 10.0f + 60.0f + 200.0f + 180.0f},
        {{{"SAFEZONE_TIME_SCALE", "2"}}, 10.0f + 30.0f + 100.0f, 10.0f + 30.0f + 100.0f + 90.0f},
        {{{"SAFEZONE_TIME_SCALE", "-1"}}, 270.0f, 450.0f},
        {{{"SAFEZONE_TIME_SCALE", "fast"}}, 270.0f, 450.0f},
        {{{"SAFEZONE_START_DELAY", "0"}}, 210.0f, 390.0f},
    };
    for (const FCase& Case : Cases)
    {
        auto World = MakeStormWorld(Case.Settings);
        AGameState& GameState = *World->GameMode->GameState;
        FStorm::Tick(*World, 10.0f);
        EXPECT_FALSE(GameState.SafeZoneIndicator.IsValid()) << "still in warmup";
        EnterPhase(*World, EOrvaneGamePhase::SafeZones);
        FStorm::Tick(*World, 10.0f);
        AZorvSafeZoneIndicator* Indicator = GameState.SafeZoneIndicator.Get();
        ASSERT_NE(Indicator, nullptr);
        const auto& State = World->GetSubsystem<FStorm::FSafeZoneState>();
        EXPECT_EQ(State.Phase, 1);
        EXPECT_FLOAT_EQ(State.ShrinkStartTime, Case.ShrinkStart);
        EXPECT_FLOAT_EQ(State.ShrinkEndTime, Case.ShrinkEnd);
        // Announced in the arming tick: circle 0 holds, circle 1 is next.
        EXPECT_EQ(GameState.SafeZonePhase, 1);
        EXPECT_EQ(Indicator->LastRadius, 185000.0f);
        EXPECT_EQ(Indicator->NextRadius, 80000.0f);
        EXPECT_EQ(Indicator->NextNextRadius, 40000.0f);
        EXPECT_EQ(Indicator->Radius, 185000.0f);
        World->DisposeAsync().get();
    }
}

TEST(SafeZoneStorm, WithoutTheMasterSwitchNothingArmsButTheSeedIsLogged)
{
    FLogCapture Capture;
    auto World = MakeStormWorld({{"SAFEZONE_ENABLED", "true"}});
    EnterPhase(*World, EOrvaneGamePhase::SafeZones);
    for (int Tick = 0; Tick < 5; ++Tick) World->Tick(0.1f);
    EXPECT_FALSE(World->GameMode->GameState->SafeZoneIndicator.IsValid());
    const std::string Text = Capture.Text();
    const std::string Seed = "ZorvSafeZoneSystem: storm seed 20261217 (SAFEZONE_SEED=20261217 replays this match's circles)";
    ASSERT_NE(Text.find(Seed), std::string::npos);
    EXPECT_EQ(Text.find(Seed, Text.find(Seed) + 1), std::string::npos) << "once per world";
}

TEST(SafeZoneStorm, ShrinksThroughEveryPhaseToTheLastCircleAndHoldsIt)
{
    FQuietLog Quiet;
    auto World = MakeStormWorld({{"SAFEZONE_TIME_SCALE", "10"}});
    EnterPhase(*World, EOrvaneGamePhase::SafeZones);
    AGameState& GameState = *World->GameMode->GameState;
    const auto& State = World->GetSubsystem<FStorm::FSafeZoneState>();
    float Now = 0.0f;
    FStorm::Tick(*World, Now);
    AZorvSafeZoneIndicator& Indicator = *GameState.SafeZoneIndicator.Get();
    float LastRadius = Indicator.Radius;
    int32_t LastPhase = State.Phase;
    while (Now < 400.0f)
    {
        Now += 0.25f;
        FStorm::Tick(*World, Now);
        EXPECT_LE(Indicator.Radius, LastRadius) << "the storm never grows, t=" << Now;
        EXPECT_GE(State.Phase, LastPhase);
        LastRadius = Indicator.Radius;
        LastPhase = State.Phase;
    }
    EXPECT_EQ(State.Phase, 10);
    EXPECT_EQ(GameState.SafeZonePhase, 10);
    EXPECT_EQ(Indicator.Radius, 0.0f);
    EXPECT_EQ(Indicator.NextCenter, FStorm::PlanOf(*World)[9].Centre);
}

TEST(SafeZoneStorm, LateGameRulesStartOnTheirZoneClampedToTheLastButOne)
{
    FQuietLog Quiet;
    struct FCase
    {
        const char* Zone;
        int32_t Phase;
    };
    for (const FCase Case : {FCase{"3", 4}, FCase{"12", 9}, FCase{"-1", 1}, FCase{"x", 4}})
    {
        auto World = MakeStormWorld({{"MODE", "lategame"}, {"LATEGAME_ZONE", Case.Zone}});
        EnterPhase(*World, EOrvaneGamePhase::Aircraft);
        FStorm::Tick(*World, 1.0f);
        ASSERT_TRUE(World->GameMode->GameState->SafeZoneIndicator.IsValid()) << "the storm starts on the bus";
        EXPECT_EQ(World->GetSubsystem<FStorm::FSafeZoneState>().Phase, Case.Phase) << Case.Zone;
        World->DisposeAsync().get();
    }
}

TEST(SafeZoneStorm, DamagesOncePerSecondOnlyTheLivingOutsideTheCircle)
{
    FQuietLog Quiet;
    auto World = MakeStormWorld({{"SAFEZONE_START_RADIUS", "1000"}});
    FMatchChannels Channels;
    std::vector<APlayerController*> Players;
    for (uint32_t Index = 0; Index < 5; ++Index) Players.push_back(AddMatchPlayer(*World, Index));
    const FVector Centre = FStorm::DefaultCentre;
    // Inside at exactly the radius, inside in the edge band, outside, outside
    // but on the bus, outside but not marked alive.
    const FVector Places[] = {{Centre.X + 1000.0f, Centre.Y, 0.0f},
                              {Centre.X, Centre.Y + 950.0f, 0.0f},
                              {Centre.X + 3000.0f, Centre.Y, 0.0f},
                              {Centre.X - 3000.0f, Centre.Y, 0.0f},
                              {Centre.X, Centre.Y - 3000.0f, 0.0f}};
    for (size_t Index = 0; Index < Players.size(); ++Index) Players[Index]->Pawn->SetActorLocation(Places[Index]);
    Players[3]->PlayerState->bInAircraft = true;
    Players[4]->bMarkedAlive = false;
    EnterPhase(*World, EOrvaneGamePhase::SafeZones);

    for (float Now = 0.0f; Now < 2.5f; Now += 0.1f) FStorm::Tick(*World, Now);
    const auto HealthOf = [&](size_t Index) { return Players[Index]->PlayerState->HealthSet->Health; };
    EXPECT_EQ(HealthOf(0), 100.0f);
    EXPECT_EQ(HealthOf(1), 100.0f);
    // Passes at 0, 1 and 2 (the damage of phase 1: 1% of 100 each).
    EXPECT_FLOAT_EQ(HealthOf(2), 97.0f);
    EXPECT_EQ(HealthOf(3), 100.0f);
    EXPECT_EQ(HealthOf(4), 100.0f);

    const APawn& OnEdge = *Players[1]->Pawn;
    EXPECT_TRUE(OnEdge.bIsInsideSafeZone);
    EXPECT_TRUE(OnEdge.bIsNearSafeZoneEdge);
    EXPECT_FALSE(OnEdge.bIsInAnyStorm);
    EXPECT_TRUE(Players[0]->Pawn->bIsNearSafeZoneEdge);
    EXPECT_TRUE(Players[2]->Pawn->bIsInAnyStorm);
    EXPECT_FALSE(Players[2]->Pawn->bIsInsideSafeZone);
}

TEST(SafeZoneStorm, ThePhaseTableRowsPrintAsRecords)
{
    EXPECT_EQ(FStorm::Phases[3].ToString(),
              "FSafeZonePhase { WaitSeconds = 90, ShrinkSeconds = 90, Radius = 20000, DamageFraction = 0.02 }");
    EXPECT_EQ(FStorm::ClampStartPhase(-4), 0);
    EXPECT_EQ(FStorm::ClampStartPhase(9), 8);
}

TEST(SafeZoneStorm, WithoutABusTheStormArmsAtTheBusTimeButDoesNoDamageInWarmup)
{
    FQuietLog Quiet;
    auto World = MakeStormWorld();
    AGameState& GameState = *World->GameMode->GameState;
    GameState.AircraftStartTime = 30.0f;
    FStorm::Tick(*World, 29.5f);
    EXPECT_FALSE(GameState.SafeZoneIndicator.IsValid());
    FStorm::Tick(*World, 30.0f);
    EXPECT_TRUE(GameState.SafeZoneIndicator.IsValid());
    EXPECT_EQ(GameState.GamePhase, static_cast<uint8_t>(EOrvaneGamePhase::Warmup));
    EXPECT_EQ(World->GetSubsystem<FStorm::FSafeZoneState>().NextDamageTime, 0.0f) << "no damage pass in warmup";
}
