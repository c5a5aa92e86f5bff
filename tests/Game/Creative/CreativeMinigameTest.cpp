// The plot minigame: the state machine, starts, ends and resets, teams,
// scores, end conditions, the winner, HUD settings and spawn pads.

#include "CreativeWorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/Name.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvMinigameComponents.h"
#include "Game/Creative/ZorvVolume.h"
#include "World/ActorSpawnParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel::test
{
namespace
{

using MG = ZorvCreativeMinigame;
using FPairs = std::vector<ZorvCreativeOptions::FPair>;
constexpr std::string_view PadPath = "/Game/Orvane/Playset/MinigamePlayerStartPlate.MinigamePlayerStartPlate_C";

class CreativeMinigame : public FCreativeWorldTest
{
protected:
    // The owner of plot 1 and a visitor, both standing on plot 1.
    void StartOnPlot(std::vector<FSettingPair> Settings = {})
    {
        // Islands are not saved: the shared test folder would hand this
        // test's devices to a later test's island.
        Settings.insert(Settings.begin(), {"CREATIVE_SAVES", "0"});
        StartWithOwner(std::move(Settings));
        Owner->Pawn->SetActorLocation(OnPlot(0));
        Visitor->Pawn->SetActorLocation(OnPlot(0, 500.0f));
        Tick();
    }
    MG::FGame& Game() { return *MG::GameOfPlot(*World, 0); }
    AZorvMinigame& Minigame() { return *Game().Minigame.Get(); }
    void GameOption(std::string Key, std::string Value)
    {
        ZorvCreativeOptions::Set(*World, *Game().SettingsMachine.Get(), FPairs{{std::move(Key), std::move(Value)}});
    }
    // Ticks in small steps up to the time.
    void RunTo(float Time)
    {
        while (World->TimeSeconds + 0.05f <= Time) Tick(0.05f);
    }
    ABuildingActor* Pad(const char* Name, const FVector& At, float Yaw = 0.0f, std::string_view Path = PadPath)
    {
        FActorSpawnParameters Params;
        Params.Name = FNameHelper::MakeDetectNumber(Name, EFindName::Add);
        auto* Made = static_cast<ABuildingActor*>(World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(Path), Params));
        Made->SetActorLocation(At);
        Made->Rotation.Yaw = Yaw;
        return Made;
    }
};

TEST_F(CreativeMinigame, EnsurePlotMakesThePlotsGameOnce)
{
    FLogCapture Capture;
    StartOnPlot();
    MG::FGame& Made = Game();
    ASSERT_NE(Made.Minigame.Get(), nullptr);
    ASSERT_NE(Made.SettingsMachine.Get(), nullptr);
    EXPECT_EQ(Made.Minigame->Volume.Get(), PlotState(0).Volume.Get());
    EXPECT_EQ(Made.SettingsMachine->SettingsVolume.Get(), PlotState(0).Volume.Get());
    ASSERT_NE(PlotState(0).Volume->MinigameVolumeComponent, nullptr);
    EXPECT_EQ(PlotState(0).Volume->MinigameVolumeComponent->CurrentMinigame.Get(), Made.Minigame.Get());
    EXPECT_EQ(PlotState(0).Volume->MinigameVolumeComponent->Name.ToString(), "ZorvMinigameVolume");
    EXPECT_EQ(Made.Minigame->Location, Centre(0));
    EXPECT_TRUE(Made.Minigame->bAlwaysRelevant);
    EXPECT_TRUE(Made.SettingsMachine->bAlwaysRelevant);
    EXPECT_TRUE(Capture.Contains("ZorvCreativeMinigame: plot 1 has its settings machine (" +
                                 Made.SettingsMachine->Name.ToString() + ") and game (" + Made.Minigame->Name.ToString() +
                                 ")."));
    // The defaults of a new game.
    const AZorvMinigame& M = *Made.Minigame.Get();
    EXPECT_EQ(M.TrackedStats.size(), 11u);
    EXPECT_EQ(M.TrackedStats[6], AZorvMinigame::ScoreFilter());
    EXPECT_EQ(M.CurrentState, 0);
    EXPECT_EQ(M.TotalRounds, 1);
    EXPECT_EQ(M.WarmupDuration, 3.0f);
    EXPECT_EQ(M.PostGameResetDelay, 3.0f);
    EXPECT_EQ((std::array{M.GameWinnerDisplayTime, M.GameScoreDisplayTime, M.RoundWinnerDisplayTime, M.RoundScoreDisplayTime}),
              (std::array{3.0f, 5.0f, 3.0f, 10.0f}));
    EXPECT_TRUE(M.bTimerCountsDown);
    EXPECT_EQ(M.MinigameMapWidget, 1);
    const size_t Games = World->GetSubsystem<MG::FState>().Games.size();
    MG::EnsurePlot(*World, 0, *PlotState(0).Volume.Get());
    EXPECT_EQ(World->GetSubsystem<MG::FState>().Games.size(), Games);
}

TEST_F(CreativeMinigame, MinigamesOffMakeNoGame)
{
    StartOnPlot({{"CREATIVE_MINIGAME", "0"}});
    EXPECT_EQ(MG::GameOfPlot(*World, 0), nullptr);
    FLogCapture Capture;
    MG::Start(*Owner);
    EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " asked to start a game but owns no island with one."));
}

TEST_F(CreativeMinigame, AStartWalksTheStates)
{
    StartOnPlot();
    GameOption("TimeLimit", "10");
    const float T = World->TimeSeconds;
    FLogCapture Capture;
    MG::Start(*Owner);
    EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " starts plot 1's game with 2 player(s); time limit 10 s, timer counts down."));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeMinigame: plot 1 -> state 1 for 0.5 s."));
    EXPECT_FLOAT_EQ(Minigame().ServerTime.SetupTime, T + 0.5f);
    EXPECT_EQ(Minigame().PlayerArray.Items.size(), 2u);
    EXPECT_EQ(Minigame().MinigameStarter.Get(), Owner->PlayerState.Get());
    EXPECT_EQ(Minigame().CurrentRound, 1);
    struct FStep
    {
        float At;
        uint8_t State;
    };
    // Idle, setting up from t, preparing from t+0.5, starting from t+1,
    // warm-up from t+2, play from t+5, results from t+15 for 8 s, resetting
    // for 3 s, idle again.
    const FStep Steps[] = {{0.25f, 1}, {0.75f, 2}, {1.5f, 3}, {3.0f, 4}, {5.5f, 5}, {14.5f, 5},
                           {15.5f, 8}, {22.5f, 8}, {23.5f, 10}, {25.5f, 10}, {26.5f, 0}};
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.At);
        RunTo(T + Step.At);
        EXPECT_EQ(Minigame().CurrentState, Step.State);
        if (Step.State == 5)
        {
            EXPECT_NEAR(Minigame().ServerTime.EndTime, T + 15.0f, 0.1f);
        }
    }
    EXPECT_TRUE(Capture.Contains("ZorvCreativeMinigame: plot 1's time limit (10 s) is up."));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeMinigame: plot 1 -> state 8 for 8.0 s."));
    EXPECT_TRUE(Capture.Contains("ZorvCreativeMinigame: plot 1 -> state 0."));
    EXPECT_TRUE(Capture.Contains("plot 1's island is being put back as it was before the game."));
    EXPECT_TRUE(Minigame().PlayerArray.Items.empty());
    EXPECT_EQ(Minigame().MinigameStarter.Get(), nullptr);
    EXPECT_EQ(Minigame().CurrentRound, 0);
    EXPECT_EQ(Minigame().PlayerBuckets.size(), 2u) << "the last game's buckets stay";
}

TEST_F(CreativeMinigame, ThePlotBoxAndTheStatesEachLookupAnswersIn)
{
    StartOnPlot();
    const FVector C = Centre(0);
    const std::vector<std::pair<FVector, bool>> Points = {
        {{C.X + 28160, C.Y - 28160, C.Z}, true},  {{C.X + 28161, C.Y, C.Z}, false},
        {{C.X, C.Y + 28161, C.Z}, false},         {{C.X, C.Y, C.Z - 2000}, true},
        {{C.X, C.Y, C.Z - 2001}, false},          {{C.X, C.Y, C.Z + 40000}, true},
        {{C.X, C.Y, C.Z + 40001}, false}};
    for (const auto& [Point, bOn] : Points) EXPECT_EQ(MG::GameAt(*World, Point) != nullptr, bOn) << Point.ToString();
    EXPECT_EQ(MG::GameAt(*World, std::nullopt), nullptr);
    for (uint8_t State : {0, 1, 4, 5, 8})
    {
        SCOPED_TRACE(int(State));
        MG::SetState(*World, Game(), State, 0.0f);
        EXPECT_EQ(MG::InGame(*World, C), State == 4 || State == 5);
        EXPECT_EQ(MG::Playing(*World, C), State == 5);
        EXPECT_EQ(MG::GameAt(*World, C), &Minigame());
    }
    APlayerController* Stranger = Join(2);
    Stranger->CreativePlotLinkedVolume = Stranger->Pawn.Get();
    EXPECT_EQ(MG::GameOf(*World, *Stranger), nullptr);
}

TEST_F(CreativeMinigame, TeamsTimeLimitAndTimer)
{
    struct FCase
    {
        const char* Name;
        FPairs Options;
        std::vector<uint8_t> Teams;
        size_t Buckets;
        float TimeLimit;
        bool bDown;
    };
    const FCase Cases[] = {
        {"everyone their own team", {}, {4, 4, 7}, 3, 300.0f, true},
        {"teams by team byte", {{"TeamSetting", "1"}}, {4, 7, 4}, 2, 300.0f, true},
        {"no time limit counts up", {{"TimeLimit", "None"}, {"TimerDirection", "Down"}}, {3, 3, 3}, 3, 0.0f, false},
        {"counting up", {{"TimerDirection", "Up"}}, {3, 3, 3}, 3, 300.0f, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        StartOnPlot();
        APlayerController* Third = Join(2);
        Third->Pawn->SetActorLocation(OnPlot(0, -500.0f));
        APlayerController* Players[] = {Owner, Visitor, Third};
        for (size_t Index = 0; Index < 3; ++Index) Players[Index]->PlayerState->TeamIndex = Case.Teams[Index];
        for (const auto& [Key, Value] : Case.Options) GameOption(Key, Value);
        MG::Start(*Owner);
        ASSERT_EQ(Minigame().PlayerBuckets.size(), Case.Buckets);
        EXPECT_EQ(Minigame().PlayerBuckets[0].TeamIdAtGameStart, Case.Teams[0]);
        EXPECT_EQ(Minigame().PlayerBuckets[0].DesiredTeamSizePercent, 1.0f);
        if (Case.Buckets == 2)
        {
            EXPECT_EQ(Minigame().PlayerBuckets[0].PlayerIds.size(), 2u);
        }
        EXPECT_EQ(Minigame().PlayerStats.size(), 3u);
        EXPECT_EQ(Minigame().PlayerStats[0].Stats.size(), 3u) << "score, kills and deaths";
        EXPECT_EQ(Minigame().TimeLimit, Case.TimeLimit);
        EXPECT_EQ(Minigame().bTimerCountsDown, Case.bDown);
        TearDown();
        World.reset();
    }
}

TEST_F(CreativeMinigame, RefusedStartsEndsAndRestarts)
{
    StartOnPlot();
    const std::string Me = Owner->Name.ToString();
    {
        // Nobody on the plot: a game of none.
        Owner->Pawn->SetActorLocation(ZorvCreative::HubSpawn(*World));
        Visitor->Pawn->SetActorLocation(ZorvCreative::HubSpawn(*World));
        FLogCapture Capture;
        MG::Start(*Owner);
        EXPECT_TRUE(Capture.Contains("starts plot 1's game with 0 player(s)"));
        EXPECT_TRUE(Minigame().PlayerBuckets.empty());
        MG::Start(*Owner);
        EXPECT_TRUE(Capture.Contains("plot 1's game is already in state 1 - start ignored."));
    }
    // Abandoned in warm-up: state 9 for 1 s, then the reset.
    RunTo(World->TimeSeconds + 3.0f);
    ASSERT_EQ(Minigame().CurrentState, 4);
    {
        FLogCapture Capture;
        MG::End(*Owner, true);
        EXPECT_TRUE(Capture.Contains(Me + " ends plot 1's game (abandoned)."));
        EXPECT_TRUE(Capture.Contains("plot 1 -> state 9 for 1.0 s."));
        EXPECT_EQ(Minigame().RoundWinHistory.size(), 0u);
        RunTo(World->TimeSeconds + 1.1f);
        EXPECT_EQ(Minigame().CurrentState, 10);
        RunTo(World->TimeSeconds + 3.1f);
        EXPECT_EQ(Minigame().CurrentState, 0);
    }
    // Ended in play: results; an end in the results cuts them short.
    MG::Start(*Owner);
    RunTo(World->TimeSeconds + 5.5f);
    ASSERT_EQ(Minigame().CurrentState, 5);
    MG::End(*Owner, false);
    EXPECT_EQ(Minigame().CurrentState, 8);
    EXPECT_EQ(Minigame().RoundWinHistory, std::vector<int32_t>{-1});
    {
        FLogCapture Capture;
        MG::End(*Owner, false);
        EXPECT_TRUE(Capture.Contains(Me + " leaves plot 1's results early - the island comes back now."));
        Tick(0.05f);
        EXPECT_EQ(Minigame().CurrentState, 10);
    }
    RunTo(World->TimeSeconds + 3.1f);
    // A restart in play abandons the game and starts a new one after the reset.
    MG::Restart(*Owner);
    EXPECT_EQ(Minigame().CurrentState, 1) << "from idle a restart is a start";
    RunTo(World->TimeSeconds + 5.5f);
    {
        FLogCapture Capture;
        MG::Restart(*Owner);
        EXPECT_TRUE(Capture.Contains(Me + " asks for plot 1's game again - it starts once the island is back."));
        EXPECT_EQ(Minigame().CurrentState, 9);
        RunTo(World->TimeSeconds + 4.2f);
        EXPECT_EQ(Minigame().CurrentState, 1) << "started again for the requester";
        EXPECT_FALSE(Game().RestartRequester.IsValid());
    }
}

TEST_F(CreativeMinigame, TheResetSendsPlayersBackUnlessEliminated)
{
    StartOnPlot();
    const FVector OwnerWas = Owner->Pawn->Location, VisitorWas = Visitor->Pawn->Location;
    MG::Start(*Owner);
    RunTo(World->TimeSeconds + 5.5f);
    Owner->Pawn->SetActorLocation(OnPlot(0, 3000.0f));
    Visitor->Pawn->SetActorLocation(OnPlot(0, 4000.0f));
    Visitor->PlayerState->bEliminated = true;
    MG::End(*Owner, false);
    MG::End(*Owner, false);
    Tick(0.05f);
    EXPECT_EQ(Owner->Pawn->Location, OwnerWas);
    EXPECT_NE(Visitor->Pawn->Location, VisitorWas);
    EXPECT_EQ(State().TeleportedAt.at(TWeakObjectPtr<APawn>(Owner->Pawn.Get())), World->TimeSeconds);
}

TEST_F(CreativeMinigame, WinningBucketTiesAndDeciders)
{
    struct FCase
    {
        const char* Name;
        std::vector<std::vector<int32_t>> Keys;  // per bucket: score, kills, deaths
        bool bKillsThenDeaths;
        int32_t Winner;
    };
    const FCase Cases[] = {
        {"no buckets", {}, false, -1},
        {"equal", {{1, 0, 0}, {1, 0, 0}}, false, -1},
        {"5, 3, 3", {{5, 0, 0}, {3, 0, 0}, {3, 0, 0}}, false, 0},
        {"3, 5, 5", {{3, 0, 0}, {5, 0, 0}, {5, 0, 0}}, false, -1},
        {"a later better bucket clears a tie", {{3, 0, 0}, {3, 0, 0}, {4, 0, 0}}, false, 2},
        {"one bucket at 0", {{0, 0, 0}}, false, -1},
        {"one bucket at 1", {{1, 0, 0}}, false, 0},
        {"fewer deaths separate equal kills", {{0, 2, 3}, {0, 2, 1}}, true, 1},
    };
    StartOnPlot();
    AZorvMinigame& M = Minigame();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        M.PlayerBuckets.assign(Case.Keys.size(), FMinigamePlayerBucket{});
        M.PlayerBucketStats.clear();
        for (size_t Bucket = 0; Bucket < Case.Keys.size(); ++Bucket)
            M.PlayerBucketStats.push_back({{{AZorvMinigame::ScoreFilter(), Case.Keys[Bucket][0]},
                                            {AZorvMinigame::KillsFilter(), Case.Keys[Bucket][1]},
                                            {AZorvMinigame::DeathsFilter(), Case.Keys[Bucket][2]}},
                                           int32_t(Bucket)});
        M.ScoreboardStats.clear();
        if (Case.bKillsThenDeaths) M.ScoreboardStats = {AZorvMinigame::KillsFilter(), AZorvMinigame::DeathsFilter()};
        EXPECT_EQ(MG::WinningBucket(M), Case.Winner);
    }
}

TEST_F(CreativeMinigame, ScoresEliminationsAndEndConditions)
{
    StartOnPlot();
    MG::Start(*Owner);
    const FUniqueNetIdRepl& Me = Owner->PlayerState->UniqueId;
    RunTo(World->TimeSeconds + 3.0f);
    ASSERT_EQ(Minigame().CurrentState, 4);
    struct FAward
    {
        int32_t Amount;
        uint8_t Mode;
        int32_t After;
        const char* Change;
    };
    const FAward Awards[] = {{5, 1, 5, "+5"}, {12, 3, 12, "+7"}, {2, 2, 10, "-2"}, {9, 7, 10, "0"}};
    for (const FAward& Award : Awards)
    {
        FLogCapture Capture;
        MG::AwardScore(*World, Game(), *Owner, Award.Amount, Award.Mode, "the test");
        EXPECT_EQ(MG::PlayerStat(Minigame(), Me, AZorvMinigame::ScoreFilter()).Count, Award.After);
        EXPECT_TRUE(Capture.Contains(Owner->Name.ToString() + " scores " + Award.Change + " (the test) - " +
                                     std::to_string(Award.After) + " now, plot 1."))
            << Capture.Text();
    }
    const size_t Entries = Minigame().PlayerStats.size();
    MG::AwardScore(*World, Game(), *Owner, 5, 0, "none");
    EXPECT_EQ(Minigame().PlayerStats.size(), Entries);
    EXPECT_EQ(MG::BucketCount(Minigame(), 0, AZorvMinigame::ScoreFilter()), 10);
    // Counts wrap as 32-bit counters.
    MG::AwardScore(*World, Game(), *Owner, std::numeric_limits<int32_t>::max(), 3, "max");
    MG::AwardScore(*World, Game(), *Owner, 1, 1, "one more");
    EXPECT_EQ(MG::PlayerStat(Minigame(), Me, AZorvMinigame::ScoreFilter()).Count, std::numeric_limits<int32_t>::min());
    MG::AwardScore(*World, Game(), *Owner, 0, 3, "back");

    // Eliminations count in play only.
    APlayerState& Killer = *Owner->PlayerState.Get();
    APlayerState& Victim = *Visitor->PlayerState.Get();
    MG::OnElimination(*World, Victim, &Killer, OnPlot(0));
    EXPECT_EQ(MG::PlayerStat(Minigame(), Me, AZorvMinigame::KillsFilter()).Count, 0) << "warm-up";
    RunTo(World->TimeSeconds + 3.0f);
    ASSERT_EQ(Minigame().CurrentState, 5);
    struct FMultiplier
    {
        const char* Text;
        int32_t PerKill;
    };
    for (const FMultiplier& Case : {FMultiplier{"2.7", 2}, {"-1.5", -1}, {"", 0}})
    {
        SCOPED_TRACE(Case.Text);
        GameOption("StatMultiplier", Case.Text);
        const int32_t Before = MG::PlayerStat(Minigame(), Me, AZorvMinigame::ScoreFilter()).Count;
        FLogCapture Capture;
        MG::OnElimination(*World, Victim, &Killer, OnPlot(0));
        EXPECT_EQ(MG::PlayerStat(Minigame(), Me, AZorvMinigame::ScoreFilter()).Count, Before + Case.PerKill);
        EXPECT_EQ(Capture.Contains(" score ("), Case.PerKill != 0) << Capture.Text();
    }
    // A self-elimination counts the death only.
    const int32_t Deaths = MG::PlayerStat(Minigame(), Me, AZorvMinigame::DeathsFilter()).Count;
    FLogCapture Quiet;
    MG::OnElimination(*World, Killer, &Killer, OnPlot(0));
    EXPECT_EQ(MG::PlayerStat(Minigame(), Me, AZorvMinigame::DeathsFilter()).Count, Deaths + 1);
    EXPECT_FALSE(Quiet.Contains("eliminated"));
    // The third elimination ends the game at a limit of 3.
    GameOption("NumKillsForEndCondition", "3");
    FLogCapture Capture;
    MG::OnElimination(*World, Victim, &Killer, OnPlot(0));
    EXPECT_TRUE(Capture.Contains(Killer.Name.ToString() + " reached the eliminations to end (3) - plot 1's game is over."));
    EXPECT_EQ(Minigame().CurrentState, 8);
    MG::OnElimination(*World, Victim, &Killer, OnPlot(0));
    EXPECT_EQ(MG::PlayerStat(Minigame(), Me, AZorvMinigame::KillsFilter()).Count, 4);
    MG::AwardScore(*World, Game(), *Owner, 5, 1, "late");
    EXPECT_TRUE(Capture.Contains("won by bucket 0 (team"));
}

TEST_F(CreativeMinigame, HudSettings)
{
    StartOnPlot();
    AZorvMinigame& M = Minigame();
    EXPECT_EQ(M.UIExtensionTags.size(), 7u);
    EXPECT_TRUE(M.ScoreboardStats.empty());
    EXPECT_EQ(M.MinigameMapWidget, 1);
    EXPECT_EQ(M.WinCondition, 0);
    GameOption("TotalRounds", "1");
    MG::ApplyUiSettings(*World, Game());
    EXPECT_EQ(M.UIExtensionTags.size(), 7u);
    GameOption("TotalRounds", "2");
    MG::ApplyUiSettings(*World, Game());
    EXPECT_EQ(M.UIExtensionTags.back(), "Minigame.UIExtension.Rounds");
    GameOption("TotalRounds", "1");
    GameOption("TrackedScoreStat0", "ScoreStat");
    GameOption("TrackedScoreStat1", "EliminationsStat");
    GameOption("TrackedScoreStat2", "6");
    GameOption("TrackedScoreStat3", "11");
    GameOption("MinigameFullscreenMapWidgetType", "default_map");
    GameOption("WinCondition", "MostScoreWins");
    GameOption("WinnerDisplayTime", "None");
    GameOption("ScoreDisplayTime", "0");
    FLogCapture Capture;
    GameOption("UIExtensionSetting", "Score");
    MG::ApplyUiSettings(*World, Game());
    EXPECT_EQ(M.ScoreboardStats, (std::vector<UObject*>{AZorvMinigame::ScoreFilter(), AZorvMinigame::KillsFilter()}));
    EXPECT_EQ(M.MinigameMapWidget, 0);
    EXPECT_EQ(M.WinCondition, 1);
    EXPECT_EQ(M.GameWinnerDisplayTime, 0.0f);
    EXPECT_EQ(M.GameScoreDisplayTime, 0.0f);
    EXPECT_TRUE(Capture.Contains("plot 1's HUD shows [LeavingTheArea, PreGame, Timer, Warmup, PropCount, PropSoundTimer, "
                                 "Alerts, Score], its scoreboard lists 2 stat(s), map widget 0."))
        << Capture.Text();
    EXPECT_EQ(Capture.CountOf("'s HUD shows"), 1u);
    MG::ApplyUiSettings(*World, Game());
    EXPECT_EQ(Capture.CountOf("'s HUD shows"), 1u) << "unchanged: no line";
    // The results stay up their minimum of 4 s.
    MG::Start(*Owner);
    RunTo(World->TimeSeconds + 5.5f);
    MG::End(*Owner, false);
    EXPECT_TRUE(Capture.Contains("results stay up 4 s."));
}

TEST_F(CreativeMinigame, SpawnPadsAndRespawnSpots)
{
    StartOnPlot();
    APlayerController* Third = Join(2);
    Third->Pawn->SetActorLocation(OnPlot(0, -500.0f));
    ABuildingActor* Two = Pad("Pad_2", OnPlot(0, 1000.0f, 0.0f, 0.0f), 90.0f);
    ABuildingActor* Ten = Pad("Pad_10", OnPlot(0, 2000.0f, 0.0f, 0.0f), 0.0f,
                              "/Game/Orvane/Playset/MinigamePlayerStartPlate.minigameplayerstartplate_c");
    Pad("Pad_1", OnPlot(1), 0.0f);
    Pad("Pad_0", OnPlot(0), 0.0f)->Destroy();
    Pad("NotAPad", OnPlot(0), 0.0f, "/Game/Elsewhere/Thing.Thing_C");
    EXPECT_EQ(MG::PadsOn(*World, 0), (std::vector<ABuildingActor*>{Ten, Two}));
    const FVector TenAt = *MG::StandOn(*Ten), TwoAt = *MG::StandOn(*Two);
    EXPECT_NEAR(TenAt.Y - Ten->Location.Y, 256.0f, 0.01f);
    EXPECT_NEAR(TenAt.Z - Ten->Location.Z, 130.0f, 0.01f);
    EXPECT_NEAR(TwoAt.X - Two->Location.X, -256.0f, 0.01f);
    EXPECT_NEAR(TwoAt.Y - Two->Location.Y, 0.0f, 0.01f);

    EXPECT_EQ(MG::RespawnSpot(*World, 0, *Visitor), std::nullopt) << "idle";
    MG::Start(*Owner);
    FLogCapture Capture;
    RunTo(World->TimeSeconds + 1.2f);
    ASSERT_EQ(Minigame().CurrentState, 3);
    EXPECT_EQ(Owner->Pawn->Location, TenAt);
    EXPECT_EQ(Visitor->Pawn->Location, TwoAt);
    EXPECT_EQ(Third->Pawn->Location, TenAt);
    EXPECT_TRUE(Capture.Contains(Owner->Pawn->Name.ToString() + " starts on Pad_10."));
    RunTo(World->TimeSeconds + 1.0f);
    ASSERT_EQ(Minigame().CurrentState, 4);
    const std::optional<FVector> First = MG::RespawnSpot(*World, 0, *Visitor);
    const std::optional<FVector> Second = MG::RespawnSpot(*World, 0, *Visitor);
    ASSERT_TRUE(First && Second);
    EXPECT_NE(*First, *Second) << "the rotation moves on";
    EXPECT_EQ(*MG::RespawnSpot(*World, 0, *Visitor), *First);
    MG::End(*Owner, false);
    EXPECT_EQ(MG::RespawnSpot(*World, 0, *Visitor), std::nullopt) << "results";
}

TEST_F(CreativeMinigame, ThePlotWithoutPadsLeavesPlayersWhereTheyStand)
{
    StartOnPlot();
    const FVector Was = Owner->Pawn->Location;
    FLogCapture Capture;
    MG::Start(*Owner);
    RunTo(World->TimeSeconds + 1.2f);
    EXPECT_TRUE(Capture.Contains("plot 1 has no player spawn pads - players start where they stand."));
    EXPECT_EQ(Owner->Pawn->Location, Was);
}

TEST_F(CreativeMinigame, TheSelfTestPlaysOneGamePerPlayer)
{
    StartOnPlot({{"CREATIVE_TEST_MINIGAME", "1"}});
    const float T = World->TimeSeconds;
    RunTo(T + 7.9f);
    EXPECT_EQ(Minigame().CurrentState, 0);
    RunTo(T + 8.3f);
    EXPECT_NE(Minigame().CurrentState, 0);
    RunTo(T + 14.3f);
    EXPECT_EQ(MG::PlayerStat(Minigame(), Owner->PlayerState->UniqueId, AZorvMinigame::ScoreFilter()).Count, 12);
    RunTo(T + 20.3f);
    EXPECT_EQ(Minigame().CurrentState, 8);
}

} // namespace
} // namespace vorel::test
