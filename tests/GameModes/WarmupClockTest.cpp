#include "TestKit/MatchTestKit.h"

#include "GameModes/ClientCalls.h"
#include "GameModes/GameState.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

using namespace vorel;
using namespace vorel::test;

// The phase travels as one byte in the game state.
static_assert(std::is_same_v<std::underlying_type_t<EOrvaneGamePhase>, uint8_t>);
static_assert(std::is_same_v<decltype(AGameState::GamePhase), uint8_t>);

TEST(WarmupClock, TheFirstLoginStartsItAndLaterOnesLeaveItAlone)
{
    FQuietLog Quiet;
    auto World = MakeMatchTestWorld({{"WARMUP_SECONDS", "12.5"}});
    World->Tick(3.0f);
    AddMatchPlayer(*World, 0);
    AGameModeBase& Mode = *World->GameMode;
    EXPECT_FLOAT_EQ(Mode.WarmupEndTime, 15.5f);
    EXPECT_FLOAT_EQ(Mode.GameState->WarmupCountdownStartTime, 3.0f);
    EXPECT_FLOAT_EQ(Mode.GameState->WarmupCountdownEndTime, 15.5f);
    EXPECT_FLOAT_EQ(Mode.GameState->AircraftStartTime, 15.5f);
    World->Tick(2.0f);
    AddMatchPlayer(*World, 1);
    EXPECT_FLOAT_EQ(Mode.WarmupEndTime, 15.5f);
    World->DisposeAsync().get();
}

TEST(WarmupClock, ACreativeWorldHasNoCountdownAndItsOwnPhase)
{
    struct FCase
    {
        const char* Phase;
        uint8_t Expected;
    };
    for (const FCase Case : {FCase{"endgame", 5}, FCase{"3", 3}, FCase{"nonsense", 4}})
    {
        FLogCapture Capture;
        auto World = MakeMatchTestWorld({{"ADDITIONAL_LEVELS", "/Game/Playgrounds/Maps/Test/Islands/PG_Island_GroupMaster"},
                                     {"CREATIVE_GAME_PHASE", Case.Phase},
                                     {"AIRCRAFT_ENABLED", "1"}});
        AddMatchPlayer(*World, 0);
        AGameModeBase& Mode = *World->GameMode;
        EXPECT_EQ(Mode.WarmupEndTime, std::numeric_limits<float>::max());
        EXPECT_EQ(Mode.GameState->GamePhase, Case.Expected);
        for (int Tick = 0; Tick < 10; ++Tick) World->Tick(10.0f);
        EXPECT_FALSE(Mode.bWarmupEnded);
        EXPECT_FALSE(Mode.Aircraft.IsValid());
        EXPECT_NE(Capture.Text().find("AGameModeBase: Creative - no warmup countdown and no bus, GamePhase=" +
                                      GamePhaseName(Case.Expected)),
                  std::string::npos);
        World->DisposeAsync().get();
    }
}

TEST(WarmupClock, ALateJoinerSpectatesOnceTheClientIsReady)
{
    FQuietLog Quiet;
    for (const bool bPawnLoaded : {true, false})
    {
        FMatchChannels Channels;
        auto World = MakeMatchTestWorld({{"WARMUP_SECONDS", "1"}, {"LATE_JOIN_SPECTATE_DELAY", "2"}});
        World->GetSubsystem<ZorvClientCalls::FRecord>().bRecording = true;
        AddMatchPlayer(*World, 0);
        World->Tick(1.5f);
        ASSERT_TRUE(World->GameMode->bWarmupEnded);
        APlayerController* Late = AddMatchPlayer(*World, 1);
        ASSERT_TRUE(World->GameMode->LateJoiners.contains(Late));
        Late->bClientPawnLoaded = bPawnLoaded;
        const float Due = World->TimeSeconds + 2.0f;
        const float Expected = bPawnLoaded ? Due : Due + 30.0f;
        float BecameSpectator = -1.0f;
        for (int Tick = 0; Tick < 400 && BecameSpectator < 0.0f; ++Tick)
        {
            Channels.OpenAll(*World);
            World->Tick(0.25f);
            if (!Late->Pawn.IsValid()) BecameSpectator = World->TimeSeconds;
        }
        EXPECT_GE(BecameSpectator, Expected - 0.01f) << bPawnLoaded;
        EXPECT_LT(BecameSpectator, Expected + 0.3f) << bPawnLoaded;
        EXPECT_TRUE(World->GameMode->LateSpectateAt.empty());
        World->DisposeAsync().get();
    }
}
