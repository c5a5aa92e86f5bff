#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

std::vector<std::string> MarksOf(const UWorld& World)
{
    std::vector<std::string> Labels;
    for (size_t Index = 0; Index < World.TickWatchdog.NumMarks(); ++Index)
        Labels.emplace_back(World.TickWatchdog.MarkLabel(Index));
    return Labels;
}

const std::vector<std::string> FeatureMarks{
    "BuildingStructuralSupport", "ZorvDamage",      "ZorvPickupFlight",     "ZorvWelcomeMessage", "ZorvPickupToss",
    "ZorvEmote",                 "ZorvSafeZone",    "ZorvFloorLoot",        "ZorvVehicleSpawns",  "ZorvSupplyLlamas",
    "ZorvWarmupThrowables",      "JumpDiagnostics", "TerrainGroundTruth",   "DebugRamp",          "TickPhases"};

} // namespace

TEST(WorldTick, MarksEveryGroupInOrderAndTheNetworkLastWhenListening)
{
    FQuietLog Quiet;
    struct FCase
    {
        bool bGameMode;
        bool bListen;
    };
    for (const FCase Case : {FCase{true, true}, FCase{true, false}, FCase{false, true}, FCase{false, false}})
    {
        auto World = MakeWorldForTest();
        if (Case.bGameMode)
        {
            ASSERT_TRUE(World->SetGameMode(FUrl{}));
        }
        World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
        if (Case.bListen)
        {
            ASSERT_TRUE(World->Listen());
        }
        World->Tick(1.0f / 30.0f);
        std::vector<std::string> Expected = FeatureMarks;
        if (Case.bListen)
        {
            Expected.emplace_back("NetDriver.TickDispatch");
            Expected.emplace_back("NetDriver.TickFlush");
        }
        EXPECT_EQ(MarksOf(*World), Expected) << "game mode " << Case.bGameMode << ", listening " << Case.bListen;
        // The second tick marks the same list again, not after the first.
        World->Tick(1.0f / 30.0f);
        EXPECT_EQ(MarksOf(*World).size(), Expected.size());
        World->DisposeAsync().get();
    }
}

TEST(WorldTick, RefreshesTheReplicatedServerTimeOnTheFirstTickThenEveryFiveSeconds)
{
    FQuietLog Quiet;
    auto World = MakeWorldForTest();
    ASSERT_TRUE(World->SetGameMode(FUrl{}));
    World->InitializeActorsForPlay(FUrl{}, true);
    AGameState& GameState = *World->GameMode->GameState;
    std::vector<float> Refreshes;
    float Last = GameState.ReplicatedWorldTimeSeconds;
    for (int Tick = 0; Tick < 60 * 11; ++Tick)
    {
        World->Tick(1.0f / 60.0f);
        if (GameState.ReplicatedWorldTimeSeconds != Last)
        {
            Last = GameState.ReplicatedWorldTimeSeconds;
            Refreshes.push_back(Last);
        }
    }
    ASSERT_EQ(Refreshes.size(), 3u);
    EXPECT_FLOAT_EQ(Refreshes[0], 1.0f / 60.0f);
    EXPECT_GE(Refreshes[1], 5.0f + 1.0f / 60.0f);
    EXPECT_LT(Refreshes[1], 5.0f + 2.5f / 60.0f);
    EXPECT_GE(Refreshes[2], Refreshes[1] + 5.0f);
    EXPECT_LT(Refreshes[2], Refreshes[1] + 5.0f + 1.5f / 60.0f);
}
