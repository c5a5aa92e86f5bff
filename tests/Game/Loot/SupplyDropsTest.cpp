// Supply drops on a match world with the synthetic map's terrain: the two
// wave schedules and the cap, the landing spots, the crates' fall under their
// balloons, their landing, support and opening, and the surfaces they rest on.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/MatchTestKit.h"
#include "TestKit/QuietLog.h"

#include "Abilities/ZorvHealthBarComponent.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Loot/SupplyDrops.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "GameModes/GameModeBase.h"
#include "GameModes/GameState.h"
#include "GameModes/WarmupStarts.h"
#include "GameModes/ZorvSpecialActorReplicationInfo.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcGates.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <thread>
#include <unordered_set>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

namespace
{

using D = ZorvSupplyDrops;
using FState = ZorvSupplyDrops::FSupplyDropState;

// A point of the synthetic map whose landscape lies above the sea, the first
// found on a coarse walk over the landscape grid from its middle outwards.
FVector LandPoint()
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    EXPECT_TRUE(TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY));
    const float CX = (MinX + MaxX) * 0.5f;
    const float CY = (MinY + MaxY) * 0.5f;
    for (float Step = 0.0f; Step < (MaxX - MinX) * 0.5f; Step += 1000.0f)
        for (const float DX : {Step, -Step})
            if (const std::optional<float> Land = TerrainHeightMap::LandscapeAt(CX + DX, CY + Step * 0.5f);
                Land && *Land > 100.0f)
                return FVector{CX + DX, CY + Step * 0.5f, *Land};
    ADD_FAILURE() << "the map has no land";
    return {};
}

// The draw a fresh generator of that seed gives n-th (from 0), as the state draws.
float NthDraw(int32_t Seed, int N)
{
    FSubtractiveRandom Random(Seed);
    float Value = 0.0f;
    for (int Index = 0; Index <= N; ++Index) Value = std::min(float(Random.NextDouble()), 0.99999994f);
    return Value;
}

class SupplyDrops : public ::testing::Test
{
protected:
    void Start(const std::vector<FSettingPair>& Settings = {})
    {
        World = MakeMatchTestWorld(Settings);
        GameState = World->GameMode->GameState;
        ASSERT_NE(GameState, nullptr);
        // Crates of the safe-zone schedule land anywhere on the landscape.
        GameState->SafeZoneIndicator = nullptr;
    }
    FState& State() { return World->GetSubsystem<FState>(); }
    void Tick(float Now)
    {
        World->TimeSeconds = Now;
        D::Tick(*World, Now);
    }
    void Phase(EOrvaneGamePhase Game, uint8_t SafeZone)
    {
        GameState->GamePhase = uint8_t(Game);
        GameState->SafeZonePhase = SafeZone;
    }
    std::vector<AZorvOrvaneSupplyDrop*> Live()
    {
        std::vector<AZorvOrvaneSupplyDrop*> Out;
        for (const auto& Weak : State().LiveCrates)
            if (AZorvOrvaneSupplyDrop* Crate = Weak.Get()) Out.push_back(Crate);
        return Out;
    }
    // One crate dropped now, with no centre.
    AZorvOrvaneSupplyDrop* DropOne(float Now)
    {
        const size_t Before = State().LiveCrates.size();
        World->TimeSeconds = Now;
        D::Drop(*World, std::nullopt, Now);
        EXPECT_EQ(State().LiveCrates.size(), Before + 1) << "no landing spot";
        return State().LiveCrates.empty() ? nullptr : State().LiveCrates.back().Get();
    }
    // The falling record of a crate, or null.
    D::FFallingCrate* RecordOf(const AZorvOrvaneSupplyDrop* Crate)
    {
        for (D::FFallingCrate& Record : State().Falling)
            if (Record.Crate.Get() == Crate) return &Record;
        return nullptr;
    }
    std::vector<std::string> MapIds()
    {
        std::vector<std::string> Ids;
        for (const FSpecialActorRepData& Item : GameState->SpecialActorData->SpecialActorRepList.Items)
            Ids.push_back(Item.Identifier);
        return Ids;
    }

    FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    AGameState* GameState = nullptr;
};

// ---- Waves ---------------------------------------------------------------------------------

TEST_F(SupplyDrops, NoCrateBeforeTheSafeZonesThenTwoOneSecondApart210SecondsIn)
{
    Start();
    Phase(EOrvaneGamePhase::Warmup, 0);
    for (float Now = 0.0f; Now < 400.0f; Now += 50.0f) Tick(Now);
    EXPECT_TRUE(State().LiveCrates.empty());
    EXPECT_TRUE(State().WaitingLogged);
    Phase(EOrvaneGamePhase::SafeZones, 0);
    Tick(1000.0f);
    EXPECT_TRUE(State().ScheduleStarted);
    EXPECT_FLOAT_EQ(State().NextWaveAt, 1210.0f);
    EXPECT_EQ(State().WaveRemaining, 0) << "the first pass counts no crates";
    Tick(1209.9f);
    EXPECT_TRUE(State().LiveCrates.empty());
    Tick(1210.0f);
    ASSERT_EQ(State().LiveCrates.size(), 1u);
    EXPECT_EQ(State().WaveRemaining, 1);
    Tick(1210.5f);
    EXPECT_EQ(State().LiveCrates.size(), 1u);
    Tick(1211.0f);
    EXPECT_EQ(State().LiveCrates.size(), 2u) << "phase 0 has exactly two";
    Tick(1212.0f);
    Tick(1300.0f);
    EXPECT_EQ(State().LiveCrates.size(), 2u);
    EXPECT_FLOAT_EQ(State().NextWaveAt, 1420.0f);

    // Leaving the phase waits again; coming back waits a fresh 210 s.
    Phase(EOrvaneGamePhase::EndGame, 0);
    Tick(1301.0f);
    EXPECT_FALSE(State().ScheduleStarted);
    Phase(EOrvaneGamePhase::SafeZones, 0);
    Tick(1302.0f);
    EXPECT_FLOAT_EQ(State().NextWaveAt, 1512.0f);
}

TEST_F(SupplyDrops, WaveSizesFollowThePhaseGroupsAndAByteAboveNineCountsAsNine)
{
    const struct
    {
        uint8_t Phase;
        int32_t Min;
        int32_t Max;
    } Cases[] = {{0, 2, 2}, {1, 0, 2}, {2, 0, 2}, {4, 0, 2}, {5, 0, 1}, {6, 0, 1}, {7, 0, 0}, {9, 0, 0}, {10, 0, 0},
                 {200, 0, 0}};
    for (const auto& Case : Cases)
        for (const int32_t Seed : {1, 2, 3, 20191002})
        {
            SCOPED_TRACE(testing::Message() << "phase " << int(Case.Phase) << " seed " << Seed);
            Start({{"SUPPLY_DROP_SEED", std::to_string(Seed)}, {"SUPPLY_DROP_MAP_ICON", "0"}});
            Phase(EOrvaneGamePhase::SafeZones, Case.Phase);
            Tick(0.0f);
            // The wave's count is worked out; no crate drops in this tick's
            // check (the first crate drops in the same tick, so count the list too).
            World->TimeSeconds = 210.0f;
            D::TickSafeZoneSchedule(*World, 210.0f);
            EXPECT_EQ(State().WavePhase, std::min<int>(Case.Phase, 9));
            const int32_t Span = Case.Max - Case.Min;
            const int32_t Expected = Case.Min + std::min(int32_t(NthDraw(Seed, 0) * float(Span + 1)), Span);
            const int32_t Total = State().WaveRemaining + int32_t(State().LiveCrates.size());
            EXPECT_EQ(Total, Expected);
            EXPECT_GE(Total, Case.Min);
            EXPECT_LE(Total, Case.Max);
        }
}

TEST_F(SupplyDrops, APhaseChangeCutsTheWaveShort)
{
    Start();
    Phase(EOrvaneGamePhase::SafeZones, 0);
    Tick(0.0f);
    Tick(210.0f);
    ASSERT_EQ(State().LiveCrates.size(), 1u);
    ASSERT_EQ(State().WaveRemaining, 1);
    GameState->SafeZonePhase = 1;
    Tick(211.0f);
    EXPECT_EQ(State().WaveRemaining, 0);
    EXPECT_EQ(State().LiveCrates.size(), 1u);
    Tick(215.0f);
    EXPECT_EQ(State().LiveCrates.size(), 1u);
}

TEST_F(SupplyDrops, TheIntervalScheduleOnlySchedulesOnItsFirstTick)
{
    Start({{"SUPPLY_DROP_SCHEDULE", "interval"}});
    Phase(EOrvaneGamePhase::Warmup, 0);
    Tick(5.0f);
    EXPECT_TRUE(State().LiveCrates.empty());
    const float Gap = (2.0f * NthDraw(20191002, 0) - 1.0f) * 30.0f + 180.0f;
    EXPECT_FLOAT_EQ(State().NextWaveAt, 5.0f + Gap);
    EXPECT_GE(State().NextWaveAt - 5.0f, 150.0f);
    EXPECT_LE(State().NextWaveAt - 5.0f, 210.0f);
    const float Due = State().NextWaveAt;
    Tick(Due - 0.01f);
    EXPECT_TRUE(State().LiveCrates.empty());
    Tick(Due);
    EXPECT_EQ(State().LiveCrates.size(), 2u) << "SUPPLY_DROP_COUNT 2, in the warmup too";
    EXPECT_GT(State().NextWaveAt, Due);
}

TEST_F(SupplyDrops, GapsOfAShortIntervalLieBetweenOneAndTwentySeconds)
{
    Start({{"SUPPLY_DROP_INTERVAL", "10"}, {"SUPPLY_DROP_DEVIATION", "30"}});
    FSubtractiveRandom Mirror(20191002);
    int Clamped = 0;
    for (int Index = 0; Index < 400; ++Index)
    {
        const float R = std::min(float(Mirror.NextDouble()), 0.99999994f);
        const float Gap = D::NextGap(State());
        EXPECT_FLOAT_EQ(Gap, std::max((2.0f * R - 1.0f) * 10.0f + 10.0f, 1.0f));
        EXPECT_GE(Gap, 1.0f);
        EXPECT_LE(Gap, 20.0f);
        Clamped += Gap == 1.0f;
    }
    EXPECT_GT(Clamped, 0) << "a drawn gap under a second becomes one";
}

TEST_F(SupplyDrops, ACountOfZeroReschedulesWavesThatDropNothing)
{
    Start({{"SUPPLY_DROP_SCHEDULE", "interval"}, {"SUPPLY_DROP_COUNT", "0"}});
    Tick(0.0f);
    for (int Wave = 0; Wave < 3; ++Wave)
    {
        const float Due = State().NextWaveAt;
        Tick(Due);
        EXPECT_GT(State().NextWaveAt, Due);
    }
    EXPECT_TRUE(State().LiveCrates.empty());
}

TEST_F(SupplyDrops, IntervalCratesLandOnTheWarmupRingOrAnywhereAboveTheSea)
{
    Start({{"SUPPLY_DROP_SCHEDULE", "interval"}});
    const FVector Anchor = ZorvWarmupStarts::Anchor();
    for (int Index = 0; Index < 20; ++Index)
    {
        FVector Spot;
        ASSERT_TRUE(D::TryPickLandingSpot(*World, std::nullopt, Spot));
        EXPECT_NEAR(std::hypot(Spot.X - Anchor.X, Spot.Y - Anchor.Y), 900.0f, 0.5f);
        EXPECT_FLOAT_EQ(Spot.Z, Anchor.Z + 56.0f);
    }
    // A centre (the mech pods' safe zone) never uses the ring.
    const FVector Land = LandPoint();
    FVector Spot;
    ASSERT_TRUE(D::TryPickLandingSpot(*World, D::FDropCentre{Land, 3000.0f}, Spot));
    EXPECT_LE(std::hypot(Spot.X - Land.X, Spot.Y - Land.Y), 3000.5f);

    Start({{"SUPPLY_DROP_SCHEDULE", "interval"}, {"SPAWN_AT_WARMUP", "0"}});
    for (int Index = 0; Index < 20; ++Index)
    {
        ASSERT_TRUE(D::TryPickLandingSpot(*World, std::nullopt, Spot));
        const std::optional<float> Ground = TerrainHeightMap::LandscapeAt(Spot.X, Spot.Y);
        ASSERT_TRUE(Ground.has_value());
        EXPECT_GT(*Ground, 0.0f);
        EXPECT_GE(Spot.Z, *Ground + 56.0f - 0.01f);
    }
}

TEST_F(SupplyDrops, ADiscWithNoGroundFallsBackToItsCentreOrSkipsTheCrate)
{
    Start();
    const FVector Land = LandPoint();
    // Every candidate of a disc this wide lies off the landscape.
    FVector Spot;
    ASSERT_TRUE(D::TryPickLandingSpot(*World, D::FDropCentre{Land, 1.0e30f}, Spot));
    EXPECT_EQ(Spot.X, Land.X);
    EXPECT_EQ(Spot.Y, Land.Y);
    EXPECT_FLOAT_EQ(State().Draw(), NthDraw(20191002, 400)) << "two draws for each of the 200 attempts";

    const FVector Sea{1.0e9f, 1.0e9f, 0.0f};
    EXPECT_FALSE(D::TryPickLandingSpot(*World, D::FDropCentre{Sea, 1000.0f}, Spot));
    Phase(EOrvaneGamePhase::SafeZones, 0);
    Tick(0.0f);
    Tick(210.0f);
    EXPECT_EQ(State().LiveCrates.size(), 1u);
}

// ---- Cap -----------------------------------------------------------------------------------

TEST_F(SupplyDrops, TheFourthLiveCrateRetiresTheFirstWithItsBalloonAndMapEntry)
{
    Start({{"SUPPLY_DROP_CAP", "3"}});
    std::vector<AZorvOrvaneSupplyDrop*> Crates;
    for (int Index = 0; Index < 4; ++Index) Crates.push_back(DropOne(1.0f));
    AZorvOrvaneSupplyDropBalloon* FirstBalloon = Crates[0]->Balloon.Get();
    ASSERT_NE(FirstBalloon, nullptr);
    ASSERT_EQ(MapIds().size(), 4u);
    D::RetireOldest(*World);
    EXPECT_TRUE(Crates[0]->bActorIsBeingDestroyed);
    EXPECT_TRUE(FirstBalloon->bActorIsBeingDestroyed);
    EXPECT_EQ(RecordOf(Crates[0]), nullptr);
    EXPECT_EQ(State().Balloons.size(), 3u);
    EXPECT_EQ(MapIds(), (std::vector<std::string>{"SupplyDrop_1", "SupplyDrop_2", "SupplyDrop_3"}));
    EXPECT_EQ(Live(), (std::vector<AZorvOrvaneSupplyDrop*>{Crates[1], Crates[2], Crates[3]}));

    // A crate already going is pruned first and does not count.
    Crates[2]->Destroy();
    Crates.push_back(DropOne(2.0f));
    D::RetireOldest(*World);
    EXPECT_FALSE(Crates[1]->bActorIsBeingDestroyed);
    EXPECT_EQ(Live(), (std::vector<AZorvOrvaneSupplyDrop*>{Crates[1], Crates[3], Crates[4]}));
}

TEST_F(SupplyDrops, WithTheCapOffNothingIsRetiredButDestroyedCratesLeaveTheList)
{
    for (const char* Cap : {"0", "-1"})
    {
        SCOPED_TRACE(Cap);
        Start({{"SUPPLY_DROP_CAP", Cap}});
        std::vector<AZorvOrvaneSupplyDrop*> Crates;
        for (int Index = 0; Index < 10; ++Index) Crates.push_back(DropOne(1.0f));
        Crates[3]->Destroy();
        D::RetireOldest(*World);
        EXPECT_EQ(State().LiveCrates.size(), 9u);
        for (int Index = 0; Index < 10; ++Index) EXPECT_EQ(Crates[size_t(Index)]->bActorIsBeingDestroyed, Index == 3);
    }
    // "2.9" acts as 2.
    Start({{"SUPPLY_DROP_CAP", "2.9"}});
    for (int Index = 0; Index < 3; ++Index) DropOne(1.0f);
    D::RetireOldest(*World);
    EXPECT_EQ(State().LiveCrates.size(), 2u);
}

// ---- Crates --------------------------------------------------------------------------------

TEST_F(SupplyDrops, ADroppedCrateHangsUnderItsBalloonHighAboveItsSpot)
{
    // The warmup ring takes one draw for its angle.
    Start({{"SUPPLY_DROP_SEED", "7"}, {"SUPPLY_DROP_SCHEDULE", "interval"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(3.0f);
    ASSERT_NE(Crate, nullptr);
    EXPECT_TRUE(Crate->bAlwaysRelevant);
    EXPECT_TRUE(Crate->bReplicates);
    EXPECT_EQ(Crate->ReplicatedMovement.LocationScale, 1);
    EXPECT_EQ(Crate->ReplicatedMovement.LocationBits, 24);
    EXPECT_GE(Crate->FallHeight, 28000.0f);
    EXPECT_LT(Crate->FallHeight, 32000.0f);
    EXPECT_GE(Crate->FallSpeed, 475.0f);
    EXPECT_LT(Crate->FallSpeed, 525.0f);
    EXPECT_FLOAT_EQ(Crate->Location.Z, Crate->LandingTarget.Z + Crate->FallHeight);
    EXPECT_TRUE(Crate->ReplicatesMovement()) << "server-moved";
    EXPECT_FALSE(Crate->Landed);
    const D::FFallingCrate* Record = RecordOf(Crate);
    ASSERT_NE(Record, nullptr);
    EXPECT_FLOAT_EQ(Record->LandAt, 3.0f + Crate->FallHeight / Crate->FallSpeed);
    EXPECT_FLOAT_EQ(Record->SendGravityAt, 3.5f);
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    ASSERT_NE(Balloon, nullptr);
    EXPECT_EQ(Balloon->Crate.Get(), Crate);
    EXPECT_EQ(Balloon->AttachmentReplication.AttachParent.Get(), Crate);
    EXPECT_EQ(Balloon->AttachmentReplication.LocationOffset, (FVector{0.0f, 0.0f, -56.0f}));
    EXPECT_EQ(Balloon->AttachmentReplication.RelativeScale3D, (FVector{0.81f, 0.81f, 0.9f}));
    EXPECT_EQ(Balloon->MaxHealth, 250);
    ASSERT_NE(Balloon->HealthBar, nullptr);
    EXPECT_EQ(Balloon->HealthBar->Name.ToString(), "ZorvHealthBar");
    EXPECT_FALSE(Balloon->HealthBar->bIsHealthBarVisible);

    // The draws in their order after the spot's: height, speed, yaw.
    EXPECT_FLOAT_EQ(Crate->FallHeight, 28000.0f + 4000.0f * NthDraw(7, 1));
    EXPECT_FLOAT_EQ(Crate->FallSpeed, 475.0f + 50.0f * NthDraw(7, 2));
    EXPECT_FLOAT_EQ(Crate->Rotation.Yaw, NthDraw(7, 3) * 360.0f - 180.0f);
    // A set height and speed take no draw: the yaw moves up to the next draw.
    Start({{"SUPPLY_DROP_SEED", "7"}, {"SUPPLY_DROP_SCHEDULE", "interval"}, {"SUPPLY_DROP_HEIGHT", "5000"},
           {"SUPPLY_DROP_SPEED", "250"}});
    Crate = DropOne(0.0f);
    EXPECT_EQ(Crate->FallHeight, 5000.0f);
    EXPECT_EQ(Crate->FallSpeed, 250.0f);
    EXPECT_FLOAT_EQ(Crate->Rotation.Yaw, NthDraw(7, 1) * 360.0f - 180.0f);
}

TEST_F(SupplyDrops, ABalloonShotDownDuringAServerFallPullsTheCrateDownFaster)
{
    Start({{"SUPPLY_DROP_HEIGHT", "10000"}, {"SUPPLY_DROP_SPEED", "500"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    ASSERT_NE(Crate, nullptr);
    const float Start = Crate->Location.Z;
    World->TimeSeconds = 1.0f;
    D::TickLandings(*World, 1.0f);
    EXPECT_FLOAT_EQ(Crate->Location.Z, Start - 500.0f);
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    Balloon->Health = 0;
    ASSERT_TRUE(Balloon->MarkDestroyed());
    D::TickBalloons(*World);
    EXPECT_TRUE(Crate->BalloonPopped);
    EXPECT_TRUE(State().Balloons.empty());
    D::FFallingCrate* Record = RecordOf(Crate);
    ASSERT_NE(Record, nullptr);
    EXPECT_TRUE(Record->Accelerating);
    EXPECT_FLOAT_EQ(Record->SendGravityAt, 1.15f);
    EXPECT_TRUE(Record->GravitySentTo.empty());
    for (int Second = 2; Second <= 3; ++Second)
    {
        const float Before = Crate->Location.Z;
        World->TimeSeconds = float(Second);
        D::TickLandings(*World, float(Second));
        EXPECT_FLOAT_EQ(Record->Speed, 500.0f + 2000.0f * float(Second - 1));
        EXPECT_FLOAT_EQ(Crate->Location.Z, Before - Record->Speed);
    }
    // On till the ground stops it.
    for (float Now = 3.25f; RecordOf(Crate) != nullptr && Now < 60.0f; Now += 0.25f)
    {
        World->TimeSeconds = Now;
        D::TickLandings(*World, Now);
    }
    EXPECT_TRUE(Crate->Landed);
    EXPECT_EQ(Crate->LandingLocation, Crate->LandingTarget);
    EXPECT_EQ(Crate->Location, Crate->LandingTarget);
}

TEST_F(SupplyDrops, ABalloonShotDownDuringAClientFallCutsTheTimeLeftToAQuarter)
{
    Start({{"SUPPLY_DROP_HEIGHT", "10000"}, {"SUPPLY_DROP_SPEED", "500"}, {"SUPPLY_DROP_SERVER_FALL", "0"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    ASSERT_NE(Crate, nullptr);
    EXPECT_FALSE(Crate->ReplicatesMovement()) << "the clients move it";
    const FVector High = Crate->Location;
    World->TimeSeconds = 4.0f;
    D::TickLandings(*World, 4.0f);
    EXPECT_EQ(Crate->Location, High);
    ASSERT_TRUE(D::PopBalloon(*World, *Crate));
    EXPECT_FLOAT_EQ(RecordOf(Crate)->LandAt, 8.0f);
    EXPECT_FALSE(D::PopBalloon(*World, *Crate)) << "once";
    World->TimeSeconds = 7.9f;
    D::TickLandings(*World, 7.9f);
    EXPECT_EQ(Crate->Location, High);
    World->TimeSeconds = 8.0f;
    D::TickLandings(*World, 8.0f);
    EXPECT_TRUE(Crate->Landed);
    EXPECT_EQ(Crate->Location, Crate->LandingTarget) << "exactly the picked spot";
}

TEST_F(SupplyDrops, ADamagedBalloonShowsItsHealthBarForGood)
{
    Start();
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    D::TickBalloons(*World);
    EXPECT_FALSE(Balloon->HealthBar->bIsHealthBarVisible);
    Balloon->ApplyDamage(10);
    D::TickBalloons(*World);
    EXPECT_TRUE(Balloon->HealthBar->bIsHealthBarVisible);
    Balloon->Health = Balloon->MaxHealth;
    D::TickBalloons(*World);
    EXPECT_TRUE(Balloon->HealthBar->bIsHealthBarVisible);
    EXPECT_FALSE(Crate->BalloonPopped);

    Start({{"SUPPLY_DROP_BALLOON_HEALTHBAR", "0"}});
    EXPECT_EQ(DropOne(0.0f)->Balloon->HealthBar, nullptr);
}

TEST_F(SupplyDrops, TheBalloonOfALandedCrateBringsNothingDown)
{
    Start({{"SUPPLY_DROP_FALL", "0"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    ASSERT_TRUE(Crate->Landed);
    EXPECT_EQ(Crate->Location, Crate->LandingTarget);
    EXPECT_TRUE(State().Falling.empty());
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    ASSERT_TRUE(Balloon->MarkDestroyed());
    D::TickBalloons(*World);
    EXPECT_TRUE(State().Balloons.empty());
    EXPECT_FALSE(Crate->BalloonPopped);
    EXPECT_TRUE(State().Falling.empty());
}

TEST_F(SupplyDrops, WithoutABalloonTheCrateDescendsAtItsSpeedToTheGround)
{
    Start({{"SUPPLY_DROP_BALLOON", "0"}, {"SUPPLY_DROP_HEIGHT", "1000"}, {"SUPPLY_DROP_SPEED", "400"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    EXPECT_EQ(Crate->Balloon.Get(), nullptr);
    EXPECT_TRUE(State().Balloons.empty());
    float Now = 0.0f;
    while (!Crate->Landed && Now < 10.0f)
    {
        Now += 0.5f;
        const float Before = Crate->Location.Z;
        World->TimeSeconds = Now;
        D::TickLandings(*World, Now);
        if (!Crate->Landed) { EXPECT_FLOAT_EQ(Before - Crate->Location.Z, 200.0f); }
    }
    EXPECT_TRUE(Crate->Landed);
    EXPECT_NEAR(Now, 2.5f, 0.51f);
}

TEST_F(SupplyDrops, ACrateWhoseFloorGoesFallsAgainWithinAQuarterSecond)
{
    Start({{"SUPPLY_DROP_HEIGHT", "3000"}, {"SUPPLY_DROP_SPEED", "500"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    ASSERT_NE(Crate, nullptr);
    const FVector Spot = Crate->LandingTarget;
    // A floor 1500 above the spot, centred under the crate.
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"),
                                       FVector{Spot.X, Spot.Y - 256.0f, Spot.Z + 1500.0f});
    const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Floor, Floor->Location, Floor->Rotation.Yaw);
    ASSERT_TRUE(Box.Contains(FVector{Spot.X, Spot.Y, Box.Max.Z}));
    float Now = 0.0f;
    auto Run = [&](float Until) {
        while (Now < Until)
        {
            Now += 0.05f;
            Tick(Now);
        }
    };
    Run(8.0f);
    ASSERT_TRUE(Crate->Landed);
    EXPECT_FLOAT_EQ(Crate->Location.Z, Box.Max.Z + 56.0f);
    EXPECT_EQ(Crate->LandingLocation, Crate->Location);
    Run(9.0f);
    EXPECT_TRUE(Crate->Landed) << "the floor holds it";

    Floor->Destroy();
    const float Gone = Now;
    Run(Gone + 0.3f);
    EXPECT_FALSE(Crate->Landed);
    ASSERT_NE(RecordOf(Crate), nullptr);
    EXPECT_TRUE(RecordOf(Crate)->ServerFall);
    EXPECT_FALSE(RecordOf(Crate)->Accelerating) << "its balloon is still up";
    EXPECT_LT(Crate->Location.Z, Box.Max.Z + 56.0f) << "falling again";
    Run(Gone + 6.0f);
    EXPECT_TRUE(Crate->Landed);
    EXPECT_LT(Crate->Location.Z, Box.Max.Z);
    EXPECT_EQ(Crate->LandingLocation, Crate->Location);
}

TEST_F(SupplyDrops, ACrateWhoseBalloonCameDownFallsAgainFromRestUnderGravity)
{
    Start({{"SUPPLY_DROP_HEIGHT", "3000"}, {"SUPPLY_DROP_SPEED", "500"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    ASSERT_NE(Crate, nullptr);
    const FVector Spot = Crate->LandingTarget;
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"),
                                       FVector{Spot.X, Spot.Y - 256.0f, Spot.Z + 1500.0f});
    const float FloorTop =
        BuildingStructuralSupportSystem::BoxOf(*Floor, Floor->Location, Floor->Rotation.Yaw).Max.Z;
    float Now = 0.0f;
    auto Run = [&](float Until) {
        while (Now < Until)
        {
            Now += 0.05f;
            Tick(Now);
        }
    };
    Run(0.5f);
    Crate->Balloon->MarkDestroyed();
    Run(4.0f);
    ASSERT_TRUE(Crate->BalloonPopped);
    ASSERT_TRUE(Crate->Landed);
    EXPECT_FLOAT_EQ(Crate->Location.Z, FloorTop + 56.0f);
    Floor->Destroy();
    Run(Now + 0.25f);
    const D::FFallingCrate* Record = RecordOf(Crate);
    ASSERT_NE(Record, nullptr) << "falling again within a quarter second";
    EXPECT_TRUE(Record->Accelerating);
    EXPECT_LE(Record->Speed, 2000.0f * 0.25f + 0.01f) << "from rest, pulled by gravity";
    Run(Now + 5.0f);
    EXPECT_TRUE(Crate->Landed);
    EXPECT_LT(Crate->Location.Z, FloorTop);
}

TEST_F(SupplyDrops, ACrateOpensOnlyOnceAndOnlyOnTheGround)
{
    Start({{"SUPPLY_DROP_HEIGHT", "500"}, {"SUPPLY_DROP_SPEED", "500"}});
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    EXPECT_FALSE(Crate->Search()) << "still in the air";
    for (float Now = 0.25f; !Crate->Landed && Now < 5.0f; Now += 0.25f) Tick(Now);
    ASSERT_TRUE(Crate->Landed);
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    ASSERT_NE(Balloon, nullptr);
    EXPECT_TRUE(Crate->Search());
    EXPECT_FALSE(Crate->Search());
    ASSERT_EQ(MapIds(), (std::vector<std::string>{"SupplyDrop_0"}));
    D::OnOpened(*World, *Crate);
    EXPECT_TRUE(MapIds().empty());
    EXPECT_TRUE(Balloon->bActorIsBeingDestroyed);
    EXPECT_EQ(Crate->Balloon.Get(), nullptr);
    EXPECT_FALSE(Crate->bActorIsBeingDestroyed) << "the opened crate stays till the cap retires it";
    EXPECT_EQ(State().LiveCrates.size(), 1u);
}

TEST_F(SupplyDrops, BalloonHitPointsComeFromTheTeamSize)
{
    const struct
    {
        std::vector<FSettingPair> Settings;
        int32_t Health;
    } Cases[] = {
        {{}, 250},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "1"}}, 250},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "2"}}, 500},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "3"}}, 750},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "40"}}, 750},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "-3"}}, 250},
        {{{"PLAYLIST_ASSET", "/Game/P/Playlist_DefaultSQUAD.Playlist_DefaultSQUAD"}}, 750},
        {{{"PLAYLIST_ASSET", "/Game/P/Playlist_DefaultDuo.Playlist_DefaultDuo"}}, 500},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "two"}, {"PLAYLIST_ASSET", "Playlist_duo"}}, 500},
        {{{"PLAYLIST_MAX_TEAM_SIZE", "1"}, {"PLAYLIST_ASSET", "Playlist_Squad"}}, 250},
        {{{"SUPPLY_DROP_BALLOON_HEALTH", "1234.9"}}, 1234},
        {{{"SUPPLY_DROP_BALLOON_HEALTH", "0"}}, 200},
        {{{"SUPPLY_DROP_BALLOON_HEALTH", "-5"}}, 200},
        {{{"SUPPLY_DROP_BALLOON_HEALTH", "lots"}, {"PLAYLIST_MAX_TEAM_SIZE", "2"}}, 500},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Health);
        Start(Case.Settings);
        AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
        ASSERT_NE(Crate->Balloon.Get(), nullptr);
        EXPECT_EQ(Crate->Balloon->MaxHealth, Case.Health);
        EXPECT_EQ(Crate->Balloon->Health, Case.Health);
    }
}

TEST_F(SupplyDrops, MapIdsCountFromZeroAndAreNotReused)
{
    Start();
    AZorvOrvaneSupplyDrop* First = DropOne(0.0f);
    AZorvOrvaneSupplyDrop* Second = DropOne(0.0f);
    EXPECT_EQ(MapIds(), (std::vector<std::string>{"SupplyDrop_0", "SupplyDrop_1"}));
    const FSpecialActorRepData& Entry = GameState->SpecialActorData->SpecialActorRepList.Items[1];
    EXPECT_EQ(Entry.TagName, "SpecialActor.SupplyDrop.Default");
    EXPECT_EQ(Entry.IconTexturePath, "/Game/UI/Foundation/Textures/Icons/Orvane/T-T-Icon-BR-SM-Orvane-SupplyDrop."
                                     "T-T-Icon-BR-SM-Orvane-SupplyDrop");
    EXPECT_EQ(Entry.Location, Second->LandingTarget);
    EXPECT_EQ(Entry.IconSize, 32.0f);
    EXPECT_EQ(Entry.SecondValue, 1000000.0f);
    EXPECT_EQ(Entry.ThirdValue, Second->Rotation.Yaw);
    EXPECT_NE(Entry.ReplicationId, -1);
    D::TakeOffMap(*World, *First, "opened");
    D::TakeOffMap(*World, *First, "opened");
    DropOne(0.0f);
    EXPECT_EQ(MapIds(), (std::vector<std::string>{"SupplyDrop_1", "SupplyDrop_2"}));

    Start({{"SUPPLY_DROP_MAP_ICON", "0"}});
    DropOne(0.0f);
    EXPECT_TRUE(MapIds().empty());
    EXPECT_TRUE(State().MapEntries.empty());
}

// ---- Opening through the interact key ----------------------------------------------------

TEST_F(SupplyDrops, TheInteractKeyOpensALandedCrateInReachOnceAndRefusesTheRest)
{
    Start({{"SUPPLY_DROP_FALL", "0"}});
    APlayerController* Player = AddMatchPlayer(*World, 0);
    AZorvOrvaneSupplyDrop* Crate = DropOne(0.0f);
    ASSERT_TRUE(Crate->Landed);
    AZorvOrvaneSupplyDropBalloon* Balloon = Crate->Balloon.Get();
    const auto Interact = [&] {
        const FRpcDef& Def = NativeRpcHandlers::InteractionComponentRpcs().at("ServerAttemptInteract");
        FRpcArgs Args(Def.Params.size());
        Args[0] = static_cast<UObject*>(Crate);
        Args[2] = uint8_t(1);
        Def.Handler(Def, *Player, Args);
    };
    const auto Tossed = [&] {
        size_t Count = 0;
        for (const ULevel* Level : World->Levels)
            for (AActor* Actor : Level->Actors)
                if (auto* Pickup = dynamic_cast<AZorvPickup*>(Actor); Pickup != nullptr && Pickup->bTossedFromContainer)
                    ++Count;
        return Count;
    };
    const FVector At = Crate->Location;
    FLogCapture Log;
    // The client names the crate from beyond the reach: nothing opens.
    Player->Pawn->SetActorLocation(FVector{At.X + RpcGates::InteractReach + 1.0f, At.Y, At.Z});
    Interact();
    EXPECT_FALSE(Crate->Opened);
    EXPECT_EQ(Tossed(), 0u);
    EXPECT_EQ(MapIds().size(), 1u);
    EXPECT_TRUE(Log.Contains("beyond")) << Log.Text();
    Player->Pawn->SetActorLocation(FVector{At.X + 100.0f, At.Y, At.Z});
    Interact();
    EXPECT_TRUE(Crate->Opened);
    const size_t Dropped = Tossed();
    EXPECT_GT(Dropped, 0u);
    EXPECT_TRUE(MapIds().empty());
    EXPECT_TRUE(Balloon->bActorIsBeingDestroyed);
    Interact();
    EXPECT_EQ(Tossed(), Dropped) << "once";

    // A crate still in the air is refused with its line.
    Start();
    Player = AddMatchPlayer(*World, 0);
    Crate = DropOne(0.0f);
    Player->Pawn->SetActorLocation(Crate->Location);
    Interact();
    EXPECT_FALSE(Crate->Opened);
    EXPECT_TRUE(Log.Contains("is still falling, refusing to open it")) << Log.Text();
}

// ---- Surfaces ------------------------------------------------------------------------------

TEST_F(SupplyDrops, AFloorStopsACrateOnlyWhenItsTopIsWithinAUnitOfTheCratesBottom)
{
    Start();
    const FVector Land = LandPoint();
    ABuildingActor* Floor = PlacePiece(*World, PiecePath("W", 1, "Floor"),
                                       FVector{Land.X, Land.Y - 256.0f, Land.Z + 3000.0f});
    const float FloorTop =
        BuildingStructuralSupportSystem::BoxOf(*Floor, Floor->Location, Floor->Rotation.Yaw).Max.Z;
    const struct
    {
        float TopAboveBottom;
        bool bStops;
    } Cases[] = {{3.0f, false}, {1.5f, false}, {1.0f, true}, {0.0f, true}, {-5.0f, true}, {-20.0f, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.TopAboveBottom);
        // The crate's bottom (origin - 56) starts Case below the floor's top
        // and moves 10 down this step.
        const float From = FloorTop - Case.TopAboveBottom + 56.0f;
        const D::FStop Stop = D::FirstStop(*World, Land, From, From - 10.0f);
        EXPECT_EQ(Stop.bHit, Case.bStops);
        if (Case.bStops) { EXPECT_FLOAT_EQ(Stop.Z, FloorTop + 56.0f); }
        EXPECT_EQ(Stop, D::FirstStopWalkingEveryPiece(*World, Land, From, From - 10.0f));
    }
    // Off the footprint by more than 56, the floor is not under the crate.
    const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Floor, Floor->Location, Floor->Rotation.Yaw);
    const FVector Beside{Box.Max.X + 57.0f, Land.Y, Land.Z};
    EXPECT_FALSE(D::FirstStop(*World, Beside, FloorTop + 56.0f, FloorTop + 46.0f).bHit);
    EXPECT_TRUE(D::FirstStop(*World, FVector{Box.Max.X + 55.0f, Land.Y, 0.0f}, FloorTop + 56.0f, FloorTop + 46.0f).bHit);
    // A destroyed floor holds nothing.
    Floor->MarkDestroyed();
    EXPECT_FALSE(D::FirstStop(*World, Land, FloorTop + 56.0f, FloorTop + 46.0f).bHit);
}

TEST_F(SupplyDrops, TheCellLookupGivesTheAnswerOfTheWalkOverEveryPiece)
{
    Start();
    const FVector Land = LandPoint();
    FSubtractiveRandom Random(11);
    for (int Index = 0; Index < 300; ++Index)
    {
        const FVector Pivot{Land.X + float(Random.NextInt(20) - 10) * 512.0f, Land.Y + float(Random.NextInt(20) - 10) * 512.0f,
                            Land.Z + 2000.0f + float(Random.NextInt(6)) * 384.0f};
        const char* Shape = Random.NextInt(2) == 0 ? "Floor" : "Solid";
        PlacePiece(*World, PiecePath("W", 1, Shape), Pivot, float(Random.NextInt(4)) * 90.0f);
    }
    for (int Query = 0; Query < 400; ++Query)
    {
        const FVector At{Land.X + float(Random.NextDouble() * 10240.0 - 5120.0),
                         Land.Y + float(Random.NextDouble() * 10240.0 - 5120.0), 0.0f};
        const float From = Land.Z + 1900.0f + float(Random.NextDouble() * 2800.0);
        const float Step = Query % 4 == 0 ? 3000.0f : 12.0f;
        SCOPED_TRACE(testing::Message() << At.ToString() << " " << From);
        EXPECT_EQ(D::FirstStop(*World, At, From, From - Step), D::FirstStopWalkingEveryPiece(*World, At, From, From - Step));
    }
}

// A piece turned off the quarter turns reaches past the cells next to its
// pivot's: a crate over the far corners of its box stands on it all the same.
TEST_F(SupplyDrops, TheCellLookupFindsPiecesTurnedOffTheQuarterTurns)
{
    const struct
    {
        const char* Shape;
        float Yaw;
        // The pivot's place in its 512 by 512 registry cell.
        float InCellX;
        float InCellY;
    } Cases[] = {
        {"Floor", 45.0f, 511.0f, 511.0f}, {"Floor", 45.0f, 1.0f, 1.0f},    {"Floor", 216.75f, 300.0f, 20.0f},
        {"Floor", 135.0f, 1.0f, 500.0f},  {"Solid", 45.0f, 510.0f, 2.0f},  {"Solid", 300.0f, 256.0f, 256.0f},
        {"StairW", 30.0f, 500.0f, 500.0f}, {"StairW", 333.0f, 3.0f, 3.0f}, {"RoofC", 60.0f, 5.0f, 505.0f},
        {"Floor", 90.0f, 511.0f, 511.0f}, {"Floor", 0.0f, 0.0f, 0.0f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << Case.Shape << " at yaw " << Case.Yaw << ", " << Case.InCellX << ", "
                                        << Case.InCellY << " in its cell");
        Start();
        const FVector Land = LandPoint();
        // Pieces in cells of their own far above: with this many cells the
        // lookup, not the walk, answers.
        for (int Index = 0; Index < 600; ++Index)
            PlacePiece(*World, PiecePath("W", 1, "Floor"),
                       FVector{Land.X + float(Index % 25) * 512.0f, Land.Y + float(Index / 25) * 512.0f,
                               Land.Z + 20000.0f});
        const FVector Pivot{std::floor(Land.X / 512.0f) * 512.0f + Case.InCellX,
                            std::floor(Land.Y / 512.0f) * 512.0f + Case.InCellY, Land.Z + 3000.0f};
        ABuildingActor* Piece = PlacePiece(*World, PiecePath("W", 1, Case.Shape), Pivot, Case.Yaw);
        ASSERT_NE(Piece, nullptr);
        const FBuildingBox Box = BuildingStructuralSupportSystem::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
        // Half a unit above its top, stepping 8 down; 50 beyond each corner
        // of its box, inside the crate's 56.
        const float From = Box.Max.Z + 56.0f + 0.5f;
        for (const FVector Corner : {FVector{Box.Min.X - 50.0f, Box.Min.Y - 50.0f, 0.0f},
                                     FVector{Box.Max.X + 50.0f, Box.Min.Y - 50.0f, 0.0f},
                                     FVector{Box.Min.X - 50.0f, Box.Max.Y + 50.0f, 0.0f},
                                     FVector{Box.Max.X + 50.0f, Box.Max.Y + 50.0f, 0.0f}})
        {
            SCOPED_TRACE(Corner.ToString());
            const D::FStop Stop = D::FirstStop(*World, Corner, From, From - 8.0f);
            EXPECT_TRUE(Stop.bHit);
            EXPECT_FLOAT_EQ(Stop.Z, Box.Max.Z + 56.0f);
            const D::FStop Walked = D::FirstStopWalkingEveryPiece(*World, Corner, From, From - 8.0f);
            EXPECT_TRUE(Stop == Walked) << Stop.bHit << " at " << Stop.Z << ", walked " << Walked.bHit << " at "
                                        << Walked.Z;
        }
    }

    // Many pieces at any yaw and spot: the lookup answers as the walk does.
    Start();
    const FVector Land = LandPoint();
    FSubtractiveRandom Random(23);
    int32_t Hits = 0;
    for (const char* Shape : {"Floor", "Solid", "StairW", "RoofC"})
        for (int Index = 0; Index < 60; ++Index)
        {
            const FVector Pivot{Land.X + float(Random.NextDouble() * 8000.0 - 4000.0),
                                Land.Y + float(Random.NextDouble() * 8000.0 - 4000.0),
                                Land.Z + 3000.0f + float(Random.NextDouble() * 2000.0)};
            const float Yaw = float(Random.NextDouble() * 360.0);
            ABuildingActor* Piece = PlacePiece(*World, PiecePath("W", 1, Shape), Pivot, Yaw);
            const FBuildingBox Box =
                BuildingStructuralSupportSystem::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
            const float From = Box.Max.Z + 56.0f + 0.5f;
            for (const FVector Corner : {FVector{Box.Min.X - 50.0f, Box.Min.Y - 50.0f, 0.0f},
                                         FVector{Box.Max.X + 50.0f, Box.Max.Y + 50.0f, 0.0f}})
            {
                const D::FStop Stop = D::FirstStop(*World, Corner, From, From - 8.0f);
                const D::FStop Walked = D::FirstStopWalkingEveryPiece(*World, Corner, From, From - 8.0f);
                EXPECT_TRUE(Stop == Walked) << Shape << " at yaw " << Yaw << ", " << Pivot.ToString()
                                            << ", the crate at " << Corner.ToString() << ": " << Stop.bHit << " at "
                                            << Stop.Z << ", walked " << Walked.bHit << " at " << Walked.Z;
                Hits += Stop.bHit;
            }
        }
    EXPECT_EQ(Hits, 4 * 60 * 2) << "every corner stands on its own piece";
}

TEST_F(SupplyDrops, ASunkCrateIsLiftedOntoTheLandscape)
{
    Start();
    const FVector Land = LandPoint();
    const float Top = *TerrainHeightMap::Highest(TerrainHeightMap::Landscape(), Land.X, Land.Y, 56.0f,
                                                 std::numeric_limits<float>::max());
    const D::FStop Stop = D::FirstStop(*World, Land, Top - 300.0f, Top - 310.0f);
    ASSERT_TRUE(Stop.bHit);
    EXPECT_FLOAT_EQ(Stop.Z, Top + 56.0f);
    // A crate resting on the ground is supported.
    EXPECT_TRUE(D::FirstStop(*World, Land, Top + 56.0f + 2.0f, Top + 56.0f - 8.0f).bHit);
    // The ground offset is added back to the answer.
    Start({{"SUPPLY_DROP_GROUND_OFFSET", "100"}});
    EXPECT_FLOAT_EQ(D::FirstStop(*World, Land, Top - 300.0f, Top - 310.0f).Z, Top + 100.0f);
}

TEST_F(SupplyDrops, FelledPropsCountOnlyWhenAConnectedClientKnowsThemDestroyed)
{
    Start();
    const std::span<const ZorvMapProps::FMapProp> Props = ZorvMapProps::All();
    ASSERT_FALSE(Props.empty());
    const ZorvMapProps::FMapProp& Prop = Props[Props.size() / 2];
    const FVector Over{Prop.Location.X, Prop.Location.Y, Prop.Location.Z + Prop.CenterZ + Prop.HalfZ + 100.0f};
    const FVector Under{Prop.Location.X, Prop.Location.Y, Prop.Location.Z - 100.0f};
    auto* Actor = World->MapActorRegistry.GetOrCreate<ABuildingActor>(Prop.CookedPath());
    ASSERT_NE(Actor, nullptr);
    Actor->MarkDestroyed();
    EXPECT_TRUE(D::FelledAlong(*World, Over, Under).empty()) << "nobody is connected";

    APlayerController* Player = AddMatchPlayer(*World, 0);
    UNetConnection* Connection = World->NetDriver->GetClientConnections().front();
    ASSERT_NE(Player, nullptr);
    EXPECT_TRUE(D::FelledAlong(*World, Over, Under).empty()) << "the client has not loaded the prop's level";
    Connection->VisibleLevelNames.insert(Prop.Package);
    const std::vector<const ZorvMapProps::FMapProp*> Felled = D::FelledAlong(*World, Over, Under);
    EXPECT_NE(std::find(Felled.begin(), Felled.end(), &Prop), Felled.end());
    // Far from the segment it is not along it.
    const FVector Away{Prop.Location.X + Prop.RadiusXY + 500.0f, Prop.Location.Y, Over.Z};
    const std::vector<const ZorvMapProps::FMapProp*> Elsewhere =
        D::FelledAlong(*World, Away, FVector{Away.X, Away.Y, Under.Z});
    EXPECT_EQ(std::find(Elsewhere.begin(), Elsewhere.end(), &Prop), Elsewhere.end());

    // Its bounds, edges included, and the shape at its origin.
    const std::vector<const ZorvMapProps::FMapProp*> List{&Prop};
    const float MidZ = Prop.Location.Z + Prop.CenterZ;
    EXPECT_EQ(D::FelledAt(List, Prop.Location.X + Prop.RadiusXY, Prop.Location.Y - Prop.RadiusXY, MidZ + Prop.HalfZ),
              &Prop);
    EXPECT_EQ(D::FelledAt(List, Prop.Location.X + Prop.RadiusXY + 0.5f, Prop.Location.Y, MidZ), nullptr);
    EXPECT_EQ(D::FelledAt(List, Prop.Location.X, Prop.Location.Y, MidZ - Prop.HalfZ - 0.5f), nullptr);
    std::unordered_set<const ZorvMapProps::FMapProp*> Matched;
    EXPECT_FALSE(D::IsFelledShape(List, Matched, FVector{Prop.Location.X + 16.0f, Prop.Location.Y, Prop.Location.Z}));
    EXPECT_FALSE(D::IsFelledShape(List, Matched, FVector{Prop.Location.X, Prop.Location.Y, Prop.Location.Z - 64.0f}));
    EXPECT_TRUE(Matched.empty());
    EXPECT_TRUE(D::IsFelledShape(List, Matched,
                                 FVector{Prop.Location.X + 15.9f, Prop.Location.Y - 15.9f, Prop.Location.Z + 63.9f}));
    EXPECT_TRUE(Matched.contains(&Prop));
}

TEST_F(SupplyDrops, AFelledPropsOwnShapeIsSeenThroughToTheGroundUnderIt)
{
    Start();
    // A prop of the map whose own shape, placed at its origin, is the first
    // thing a vertical trace meets inside its bounds.
    const ZorvMapProps::FMapProp* Found = nullptr;
    float ShapeTop = 0.0f;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
    {
        const FVector Above{Prop.Location.X, Prop.Location.Y, Prop.Location.Z + Prop.CenterZ + Prop.HalfZ + 50.0f};
        const FVector Below{Prop.Location.X, Prop.Location.Y, Prop.Location.Z + Prop.CenterZ - Prop.HalfZ - 50.0f};
        const WorldCollision::FTraceHit Hit = WorldCollision::Sweep(Above, Below);
        const std::vector<const ZorvMapProps::FMapProp*> List{&Prop};
        if (!Hit.bHit || D::FelledAt(List, Above.X, Above.Y, Hit.Location.Z) == nullptr) continue;
        std::unordered_set<const ZorvMapProps::FMapProp*> Matched;
        const auto Filter = [&](const FVector& At) { return D::IsFelledShape(List, Matched, At); };
        const WorldCollision::FTraceHit Through = WorldCollision::Sweep(Above, Below, Filter);
        if (Matched.empty() || (Through.bHit && Through.Location.Z >= Hit.Location.Z)) continue;
        Found = &Prop;
        ShapeTop = Hit.Location.Z;
        break;
    }
    ASSERT_NE(Found, nullptr) << "the map has no prop with its shape at its origin";
    const float X = Found->Location.X;
    const float Y = Found->Location.Y;
    const float Top = ShapeTop + 200.0f;
    const float Bottom = Found->Location.Z - 4000.0f;
    const D::FStop Standing = D::StaticSurface(*World, X, Y, Top, Bottom);
    ASSERT_TRUE(Standing.bHit);
    EXPECT_FLOAT_EQ(Standing.Z, ShapeTop);

    AddMatchPlayer(*World, 0);
    World->NetDriver->GetClientConnections().front()->VisibleLevelNames.insert(Found->Package);
    auto* Actor = World->MapActorRegistry.GetOrCreate<ABuildingActor>(Found->CookedPath());
    ASSERT_NE(Actor, nullptr);
    EXPECT_FLOAT_EQ(D::StaticSurface(*World, X, Y, Top, Bottom).Z, ShapeTop) << "standing, it still holds";
    Actor->MarkDestroyed();
    const D::FStop Felled = D::StaticSurface(*World, X, Y, Top, Bottom);
    const float Land = TerrainHeightMap::LandscapeAt(X, Y).value_or(-1.0e9f);
    EXPECT_LT(Felled.Z, ShapeTop);
    EXPECT_TRUE(Felled.bHit || Land < Bottom);
    // A crate stepping down through the shape's top does not stop there.
    const D::FStop Step = D::FirstStop(*World, FVector{X, Y, 0.0f}, ShapeTop + 56.0f + 5.0f, ShapeTop + 56.0f - 5.0f);
    EXPECT_TRUE(!Step.bHit || Step.Z > ShapeTop + 56.0f + 1.0f) << "only something else (a build, the land) may stop it";
}

TEST_F(SupplyDrops, TheMissLineIsPrintedOncePerExactNameInTheProcess)
{
    // The set lives as long as the process: a name of its own for each run of this test.
    static int Runs = 0;
    const std::string Name = "Tree_Felled_Once_" + std::to_string(++Runs);
    EXPECT_TRUE(D::FelledMissLogged(Name));
    EXPECT_FALSE(D::FelledMissLogged(Name));
    EXPECT_TRUE(D::FelledMissLogged(Name + "x"));
    std::string Upper = Name;
    Upper[0] = 't';
    EXPECT_TRUE(D::FelledMissLogged(Upper)) << "names compare case included";
    // Worlds on several threads test and add at once: one of them wins.
    std::atomic<int> Added{0};
    std::vector<std::jthread> Threads;
    for (int Index = 0; Index < 8; ++Index)
        Threads.emplace_back([&] { Added += D::FelledMissLogged(Name + "_shared") ? 1 : 0; });
    Threads.clear();
    EXPECT_EQ(Added.load(), 1);
}

} // namespace
