#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Creative/MinigamePlayer.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"
#include "World/Info.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class APlayerState;

// One count of a minigame: what it counts (one of the stat filters, compared
// by object) and how often.
struct FMinigameStat
{
    UObject* Filter = nullptr;
    int32_t Count = 0;
};

// The counts of one player, in order of first use.
struct FMinigamePlayerStats
{
    std::vector<FMinigameStat> Stats;
    FUniqueNetIdRepl Player;
};

// The counts of one team bucket, in order of first use.
struct FMinigameBucketStats
{
    std::vector<FMinigameStat> Stats;
    // The bucket's place in PlayerBuckets.
    int32_t BucketIndex = 0;
};

// One team of a running game.
struct FMinigamePlayerBucket
{
    std::vector<FUniqueNetIdRepl> PlayerIds;
    float DesiredTeamSizePercent = 1.0f;
    // The team byte of the bucket's first player; sent as the team at game
    // start and at round start.
    uint8_t TeamIdAtGameStart = 0;
};

// The world times of a game's phases.
struct FMinigameServerTime
{
    // The start request + 0.5 s.
    float SetupTime = 0.0f;
    float WarmupTime = 0.0f;
    float StartTime = 0.0f;
    // The planned end while running; the actual end once finished.
    float EndTime = 0.0f;
    float ResetTime = 0.0f;
};

// A creative plot's minigame as clients read it: its state, clocks, players,
// teams and scores. One per plot, made with the plot's settings machine and
// relevant to every connection.
class AZorvMinigame : public AInfo
{
    VOREL_CLASS(AZorvMinigame)

public:
    static constexpr size_t StatCount = 11;
    // The stat filter assets in stat order: PlayerKills, PlayerAssists,
    // PlayerDeaths, Challenge_All, PlayerHealth, AIKills, Score,
    // Destructible_All, Time, PlayerLivesLeft, LapTime.
    static const std::array<UObject*, StatCount>& StatFilters();
    // Entry 6, the Score filter.
    static UObject* ScoreFilter() { return StatFilters()[6]; }
    static UObject* KillsFilter() { return StatFilters()[0]; }
    static UObject* DeathsFilter() { return StatFilters()[2]; }

    AZorvMinigame();

    // Play time of the running game; 0 or less: no limit.
    float TimeLimit = 0.0f;
    TWeakObjectPtr<AActor> Volume;
    TWeakObjectPtr<APlayerState> MinigameStarter;
    FFastArraySerializer<FMinigamePlayer> PlayerArray;
    std::vector<UObject*> TrackedStats;
    std::vector<UObject*> ScoreboardStats;
    std::vector<std::string> UIExtensionTags;
    // Sent both as the game's and as the round's stats.
    std::vector<FMinigamePlayerStats> PlayerStats;
    std::vector<FMinigamePlayerBucket> PlayerBuckets;
    // The winning bucket of each round; -1 for none.
    std::vector<int32_t> RoundWinHistory;
    std::vector<FMinigameBucketStats> PlayerBucketStats;
    int32_t CurrentRound = 0;
    int32_t TotalRounds = 1;
    float WarmupDuration = 3.0f;
    float PostGameResetDelay = 3.0f;
    FMinigameServerTime ServerTime;
    float GameWinnerDisplayTime = 3.0f;
    float GameScoreDisplayTime = 5.0f;
    float RoundWinnerDisplayTime = 3.0f;
    float RoundScoreDisplayTime = 10.0f;
    // MinigameState: 0 idle ... 10 resetting.
    uint8_t CurrentState = 0;
    bool bTimerCountsDown = true;
    // 0 the default map widget, 1 otherwise.
    uint8_t MinigameMapWidget = 1;
    // 0 most round wins, 1 most score.
    uint8_t WinCondition = 0;
};

// A plot's settings machine: the actor whose options hold the plot game's
// settings. Relevant to every connection.
class AZorvMinigameSettingsBuilding : public AInfo
{
    VOREL_CLASS(AZorvMinigameSettingsBuilding)

public:
    AZorvMinigameSettingsBuilding();

    TWeakObjectPtr<AActor> SettingsVolume;
};

} // namespace vorel
