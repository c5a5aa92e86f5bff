// Checkpoint pads: which players a pad takes and when, where they come back,
// and when a checkpoint is forgotten.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/PeerLog.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

using MG = ZorvCreativeMinigame;

constexpr std::string_view CheckpointPath =
    "/Game/Orvane/Creative/Devices/Device_Floor_PlayerCheckpoint/Device_Floor_PlayerCheckpoint.Device_Floor_PlayerCheckpoint_C";

class CreativeCheckpoints : public FCreativeWorldTest
{
protected:
    // Without saves: the pads here must not reach another test's island.
    void SetUp() override
    {
        StartWithOwner({{"CREATIVE_SAVES", "0"}});
        ASSERT_NE(MG::GameOfPlot(*World, 0), nullptr);
    }
    ABuildingTrap* Pad(const FVector& At, std::optional<std::string> Team = std::nullopt)
    {
        auto* Made = dynamic_cast<ABuildingTrap*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingTrap>(CheckpointPath)));
        Made->TrapKind = ETrapKind::Checkpoint;
        Made->SetActorLocation(At);
        if (Team) ZorvCreativeOptions::Set(*World, *Made, std::vector<ZorvCreativeOptions::FPair>{{"TargetTeamIndex", *Team}});
        return Made;
    }
    void Game(uint8_t State) { MG::SetState(*World, *MG::GameOfPlot(*World, 0), State, 0.0f); }
    void Touch(ABuildingTrap& Pad, std::vector<APawn*> Pawns) { ZorvCreativeDevices::TickCheckpoint(*World, Pad, Pawns); }
    std::optional<FVector> Respawn(APlayerController* Player) { return ZorvCreativeDevices::CheckpointOf(*World, *Player); }
    static FVector Above(const AActor& Pad) { return {Pad.Location.X + 256.0f * ZorvTrapSystem::AxisOf(Pad, 1).X,
                                                      Pad.Location.Y + 256.0f * ZorvTrapSystem::AxisOf(Pad, 1).Y,
                                                      Pad.Location.Z + 130.0f}; }
    ZorvCreativeDevices::FState& Devices() { return World->GetSubsystem<ZorvCreativeDevices::FState>(); }
};

TEST_F(CreativeCheckpoints, APadTakesPlayersOnlyDuringPlayAndOnce)
{
    ABuildingTrap* A = Pad(OnPlot(0));
    const std::string Line = "ZorvCreativeDevices: " + Owner->Pawn->Name.ToString() + " reached checkpoint " +
                             A->Name.ToString() + ".";
    FLogCapture Capture;
    for (const uint8_t State : {MG::Idle, MG::SettingUp, MG::Warmup, MG::Results})
    {
        Game(State);
        Touch(*A, {Owner->Pawn.Get()});
        EXPECT_TRUE(Devices().Checkpoints.empty()) << int(State);
    }
    Game(MG::InProgress);
    for (int Tick = 0; Tick < 20; ++Tick) Touch(*A, {Owner->Pawn.Get()});
    EXPECT_EQ(Capture.CountOf(Line), 1u) << Capture.Text();
    EXPECT_EQ(Respawn(Owner), Above(*A));
    // A pawn without a player controller is no one's.
    APawn* Loose = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    Loose->PlayerState = Visitor->PlayerState.Get();
    Touch(*A, {Loose});
    EXPECT_EQ(Devices().Checkpoints.size(), 1u);
    // Through the hub's respawn: the checkpoint comes before the spawn pads.
    bool bSkyStart = true;
    EXPECT_EQ(ZorvCreative::RespawnPoint(*World, *Owner, OnPlot(0, 900.0f), bSkyStart), Above(*A));
    EXPECT_FALSE(bSkyStart);
}

TEST_F(CreativeCheckpoints, APadsTeamFilterCountsTeamsFromTheFirstPlayerTeam)
{
    Owner->PlayerState->TeamIndex = 3;
    Visitor->PlayerState->TeamIndex = 4;
    const struct
    {
        std::optional<std::string> Stored;
        bool bOwner;
        bool bVisitor;
    } Cases[] = {{std::nullopt, true, true}, {"Any Team", true, true}, {"Team 1", true, false},
                 {"Team 2", false, true},    {"Team 16", false, false}, {"1", false, true}};
    Game(MG::InProgress);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Stored.value_or("none"));
        Devices().Checkpoints.clear();
        ABuildingTrap* A = Pad(OnPlot(0), Case.Stored);
        Touch(*A, {Owner->Pawn.Get(), Visitor->Pawn.Get()});
        EXPECT_EQ(Respawn(Owner).has_value(), Case.bOwner);
        EXPECT_EQ(Respawn(Visitor).has_value(), Case.bVisitor);
    }
}

TEST_F(CreativeCheckpoints, TheLastPadTouchedIsTheOneAndAGameOverForgetsIt)
{
    ABuildingTrap* A = Pad(OnPlot(0));
    ABuildingTrap* B = Pad(OnPlot(0, 3000.0f));
    FLogCapture Capture;
    Game(MG::InProgress);
    Touch(*A, {Owner->Pawn.Get()});
    Touch(*B, {Owner->Pawn.Get()});
    EXPECT_EQ(Respawn(Owner), Above(*B));
    Touch(*A, {Owner->Pawn.Get()});
    EXPECT_EQ(Respawn(Owner), Above(*A));
    EXPECT_EQ(Capture.CountOf(" reached checkpoint " + A->Name.ToString() + "."), 2u);

    // Warm-up still uses it.
    Game(MG::Warmup);
    EXPECT_EQ(Respawn(Owner), Above(*A));
    // Kept while nobody asks between two games ...
    Game(MG::Idle);
    Game(MG::InProgress);
    EXPECT_EQ(Respawn(Owner), Above(*A));
    // ... forgotten once asked after the game, so the next game starts without it.
    Game(MG::Results);
    EXPECT_EQ(Respawn(Owner), std::nullopt);
    Game(MG::InProgress);
    EXPECT_EQ(Respawn(Owner), std::nullopt);
    EXPECT_TRUE(Devices().Checkpoints.empty());

    // A pad marked destroyed, or being destroyed, is gone.
    Touch(*A, {Owner->Pawn.Get()});
    A->MarkDestroyed();
    EXPECT_EQ(Respawn(Owner), std::nullopt);
    Touch(*B, {Owner->Pawn.Get()});
    B->Destroy();
    EXPECT_EQ(Respawn(Owner), std::nullopt);
    EXPECT_TRUE(Devices().Checkpoints.empty());
}

TEST_F(CreativeCheckpoints, TwoOverlappingPadsLogWithinTheirPlayersBudget)
{
    ABuildingTrap* A = Pad(OnPlot(0));
    ABuildingTrap* B = Pad(OnPlot(0, 10.0f));
    ASSERT_NE(Owner->NetConnection, nullptr);
    Game(MG::InProgress);
    FPeerLog::Reset();
    FLogCapture Capture;
    // Standing on both, the player's pad changes twice a tick.
    for (int Tick = 0; Tick < 3 * FPeerLog::PerSourceLines; ++Tick)
    {
        Touch(*A, {Owner->Pawn.Get()});
        Touch(*B, {Owner->Pawn.Get()});
    }
    EXPECT_EQ(Respawn(Owner), Above(*B));
    const size_t Lines = Capture.CountOf(" reached checkpoint ");
    EXPECT_GT(Lines, 0u);
    EXPECT_LE(Lines, size_t(FPeerLog::PerSourceLines));
    FPeerLog::Reset();
}

TEST_F(CreativeCheckpoints, ThePointTurnsWithThePadButStaysAbove)
{
    Game(MG::InProgress);
    const FVector At = OnPlot(0);
    const struct
    {
        FRotator Rotation;
        FVector Expected;
    } Cases[] = {
        {{0.0f, 0.0f, 0.0f}, {At.X, At.Y + 256.0f, At.Z + 130.0f}},
        {{0.0f, 90.0f, 0.0f}, {At.X - 256.0f, At.Y, At.Z + 130.0f}},
        {{30.0f, 0.0f, 0.0f}, {At.X, At.Y + 256.0f, At.Z + 130.0f}},
        {{0.0f, 0.0f, 45.0f}, {At.X, At.Y + 256.0f * 0.70710678f, At.Z + 130.0f}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Rotation.ToString());
        ABuildingTrap* A = Pad(At);
        A->Rotation = Case.Rotation;
        Touch(*A, {Owner->Pawn.Get()});
        const std::optional<FVector> Point = Respawn(Owner);
        ASSERT_TRUE(Point);
        EXPECT_NEAR(Point->X, Case.Expected.X, 0.01f);
        EXPECT_NEAR(Point->Y, Case.Expected.Y, 0.01f);
        EXPECT_EQ(Point->Z, At.Z + 130.0f) << "exactly 130 above, however tilted";
    }
}

TEST_F(CreativeCheckpoints, TheDeviceTickForgetsCheckpointsOfDestroyedPlayersAndPads)
{
    Game(MG::InProgress);
    ABuildingTrap* A = Pad(OnPlot(0));
    ABuildingTrap* B = Pad(OnPlot(0, 3000.0f));
    Touch(*A, {Owner->Pawn.Get()});
    Touch(*B, {Visitor->Pawn.Get()});
    ZorvCreativeDevices::Tick(*World, 1.0f);
    ASSERT_EQ(Devices().Checkpoints.size(), 2u);
    B->Destroy();
    ZorvCreativeDevices::Tick(*World, 3.0f);
    EXPECT_EQ(Devices().Checkpoints.size(), 2u) << "not before the next prune";
    ZorvCreativeDevices::Tick(*World, 6.0f);
    EXPECT_EQ(Devices().Checkpoints.size(), 1u);
    EXPECT_TRUE(Devices().Checkpoints.contains(TWeakObjectPtr<APlayerController>(Owner)));
    Owner->Destroy();
    ZorvCreativeDevices::Tick(*World, 11.0f);
    EXPECT_TRUE(Devices().Checkpoints.empty());
}

} // namespace
} // namespace vorel::test
