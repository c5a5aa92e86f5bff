#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/WeakObjectPtr.h"
#include "Game/Creative/MinigamePlayer.h"
#include "Net/UniqueNetIdRepl.h"
#include "Replication/FastArraySerializer.h"
#include "World/Info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

// One tracked statistic: what it counts (a filter asset) and how often.
struct FMinigameStat
{
    UObject* Filter = nullptr;
    int32_t Count = 0;
};

// The statistics of one player.
struct FMinigamePlayerStats
{
    std::vector<FMinigameStat> Stats;
    FUniqueNetIdRepl Player;
};

// The statistics of one team bucket.
struct FMinigameBucketStats
{
    std::vector<FMinigameStat> Stats;
    int32_t BucketIndex = 0;
};

// A team bucket: its team, its share of the players and who is in it.
struct FMinigamePlayerBucket
{
    // Sent as both the team at game start and at round start.
    uint8_t TeamId = 0;
    float DesiredTeamSizePercent = 0.0f;
    std::vector<FUniqueNetIdRepl> PlayerIds;
};

// A creative minigame: its rounds, timers, statistics and players.
class AZorvMinigame : public AInfo
{
    VOREL_CLASS(AZorvMinigame)

    std::vector<std::string> UIExtensionTags;
    // One list each, sent both as the round's and as the game's statistics.
    std::vector<FMinigamePlayerStats> PlayerStats;
    std::vector<FMinigameBucketStats> PlayerBucketStats;
    std::vector<UObject*> TrackedStats;
    std::vector<UObject*> ScoreboardStats;
    // The winning bucket of each round played.
    std::vector<int32_t> RoundWinHistory;
    std::vector<FMinigamePlayerBucket> PlayerBuckets;
    FFastArraySerializer<FMinigamePlayer> PlayerArray;
    TWeakObjectPtr<AActor> Volume;
    TWeakObjectPtr<AActor> MinigameStarter;
    float TimeLimit = 0.0f;
    float WarmupDuration = 0.0f;
    float PostGameResetDelay = 0.0f;
    float GameWinnerDisplayTime = 0.0f;
    float GameScoreDisplayTime = 0.0f;
    float RoundWinnerDisplayTime = 0.0f;
    float RoundScoreDisplayTime = 0.0f;
    // World times of the phase changes.
    float SetupTime = 0.0f;
    float WarmupTime = 0.0f;
    float StartTime = 0.0f;
    float EndTime = 0.0f;
    float ResetTime = 0.0f;
    int32_t CurrentRound = 0;
    int32_t TotalRounds = 1;
    // 0 idle; the client knows eleven states.
    uint8_t CurrentState = 0;
    uint8_t MinigameMapWidget = 0;
    uint8_t WinCondition = 0;
    bool bTimerCountsDown = false;
};

// The building that holds a minigame's settings: the plot volume it sets up.
class AZorvMinigameSettingsBuilding : public AActor
{
    VOREL_CLASS(AZorvMinigameSettingsBuilding)

    TWeakObjectPtr<AActor> SettingsVolume;
};

} // namespace vorel
