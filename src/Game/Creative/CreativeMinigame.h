#pragma once

#include "Core/TransparentStringHash.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class ABuildingActor;
class APawn;
class APlayerController;
class APlayerState;
class AZorvMinigame;
class AZorvMinigameSettingsBuilding;
class AZorvVolume;
class FUniqueNetIdRepl;
class UWorld;
struct FMinigamePlayer;
struct FMinigameStat;

// The game of each creative plot: a state machine that takes the players on
// the plot from setting up through warm-up and play to the results and back,
// with team buckets, per-player and per-team counts and scores, end
// conditions, spawn pads, HUD settings and the island put back from the save
// made at the start. Everything runs on the world's tick thread.
class ZorvCreativeMinigame
{
public:
    // MinigameState, the game's state byte.
    enum EState : uint8_t
    {
        Idle = 0,
        SettingUp = 1,
        Preparing = 2,
        Starting = 3,
        Warmup = 4,
        InProgress = 5,
        Results = 8,
        Abandoned = 9,
        Resetting = 10,
    };

    static constexpr std::string_view SettingsMachinePath =
        "/Game/Orvane/Items/Gameplay/MinigameSettingsControl/MinigameSettingsMachine.MinigameSettingsMachine_C";
    static constexpr std::string_view MinigamePath =
        "/Game/Orvane/Playset/Minigames/Minigame_PlayerCreated.Minigame_PlayerCreated_C";
    static constexpr std::string_view PadSuffix = ".MinigamePlayerStartPlate_C";

    // One plot's game. Actors are held weakly: none of them is destroyed by
    // the minigame, but a reference kept across ticks checks liveness.
    struct FGame
    {
        TWeakObjectPtr<AZorvVolume> Volume;
        TWeakObjectPtr<AZorvMinigame> Minigame;
        TWeakObjectPtr<AZorvMinigameSettingsBuilding> SettingsMachine;
        TWeakObjectPtr<APlayerController> RestartRequester;
        int32_t PlotIndex = 0;
        // When the state's timed step is due; 0 for none.
        float StateDeadline = 0.0f;
    };

    struct FState : FWorldSubsystem
    {
        // In the order the plots' games were made.
        std::vector<std::unique_ptr<FGame>> Games;
        std::unordered_map<TWeakObjectPtr<APlayerController>, float> TestFirstSeen;
        std::unordered_map<TWeakObjectPtr<APlayerController>, int32_t> TestStep;
        uint32_t RespawnRotation = 0;
    };

    // A player of a game who is connected and has a pawn.
    struct FPlaying
    {
        APlayerController* Controller = nullptr;
        APawn* Pawn = nullptr;
        FMinigamePlayer* Player = nullptr;
    };

    // ---- The state machine ---------------------------------------------------------------
    // CREATIVE_MINIGAME is not exactly "0".
    static bool Enabled(UWorld& World);
    // Makes the plot's settings machine, game actor and volume component
    // once, when minigames are on.
    static void EnsurePlot(UWorld& World, int32_t Plot, AZorvVolume& Volume);
    static bool InGame(UWorld& World, const std::optional<FVector>& Location);
    static bool Playing(UWorld& World, const std::optional<FVector>& Location);
    static AZorvMinigame* GameAt(UWorld& World, const std::optional<FVector>& Location);
    static FGame* GameOf(UWorld& World, const APlayerController& Controller);
    static FGame* GameOfPlot(UWorld& World, int32_t Plot);
    // The plot box around the plot's centre.
    static bool OnPlot(const FGame& Game, const std::optional<FVector>& Location);
    // The only writer of CurrentState and the state's deadline.
    static void SetState(UWorld& World, FGame& Game, uint8_t State, float Seconds);
    static void Tick(UWorld& World);
    static void TickTest(UWorld& World, FState& State);
    // The game's players that are connected and have a pawn, in the order of
    // the driver's connections.
    static std::vector<FPlaying> PlayersOf(UWorld& World, FGame& Game);

    // For the creative hub: the plot's state (none before its game is made),
    // its settings machine and whether a plain island setting key belongs to
    // the plot's game.
    static std::optional<uint8_t> MinigameState(UWorld& World, int32_t Plot);
    static AActor* SettingsMachine(UWorld& World, int32_t Plot);
    static bool IsGameSettingKey(std::string_view Key);

    // ---- Starting, ending and resetting ---------------------------------------------------
    static void Start(APlayerController& Controller);
    static void End(APlayerController& Controller, bool bAbandon);
    static void Restart(APlayerController& Controller);
    // The game setting as a number: the settings machine's option, else the
    // plot's island setting, mapped by the option table and parsed.
    static std::optional<float> GameSetting(UWorld& World, const FGame& Game, std::string_view Key);
    // The stored text of a game setting, unmapped.
    static std::optional<std::string> GameSettingText(UWorld& World, const FGame& Game, std::string_view Key);
    static void ClearPlayers(AZorvMinigame& Minigame);
    static void Reset(UWorld& World, FGame& Game);
    static const std::unordered_set<std::string_view, FCaseFoldHash, FCaseFoldEqual>& GameSettingKeys();
    static const std::array<std::string_view, 7>& BaseHudTags();
    static const std::array<std::string_view, 3>& ExtensionHudTags();

    // ---- HUD --------------------------------------------------------------------------------
    static void ApplyUiSettings(UWorld& World, FGame& Game);
    static void ApplyUiSettings(UWorld& World, int32_t Plot);

    // ---- Stats, scores and end conditions -----------------------------------------------------
    static FMinigameStat& StatOf(std::vector<FMinigameStat>& Stats, UObject* Filter);
    static FMinigameStat& PlayerStat(AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player, UObject* Filter);
    static FMinigameStat* BucketStat(AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player, UObject* Filter);
    // Adds to the player's and the bucket's count, wrapping as 32-bit
    // counters do, and returns the player's new count.
    static int32_t AddStat(AZorvMinigame& Minigame, const FUniqueNetIdRepl& Player, UObject* Filter, int32_t Delta);
    static int32_t BucketCount(const AZorvMinigame& Minigame, int32_t Bucket, UObject* Filter);
    // Modes: 0 none, 1 add, 2 subtract, 3 set.
    static void AwardScore(UWorld& World, FGame& Game, APlayerController& Controller, int32_t Amount, uint8_t Mode,
                           std::string_view Reason);
    static void AwardScore(UWorld& World, APlayerController& Controller, int32_t Amount, uint8_t Mode,
                           std::string_view Reason);
    static void CheckEnd(UWorld& World, FGame& Game, std::string_view Who, std::string_view Key, int32_t Value,
                         std::string_view What);
    static void OnElimination(UWorld& World, APlayerState& Victim, APlayerState* Killer,
                              const std::optional<FVector>& Location);
    static int32_t WinningBucket(const AZorvMinigame& Minigame);
    static void Finish(UWorld& World, FGame& Game, bool bAbandoned);

    // ---- Spawn pads -----------------------------------------------------------------------
    static std::vector<ABuildingActor*> PadsOn(UWorld& World, int32_t Plot);
    static std::optional<FVector> StandOn(const ABuildingActor& Pad);
    // A pad's standing point for a player coming back in a game on the plot,
    // turning through the pads; the controller stands for the player, whose
    // pawn is not there yet.
    static std::optional<FVector> RespawnSpot(UWorld& World, int32_t Plot, APlayerController& Controller);
    static void ToSpawnPads(UWorld& World, FGame& Game);
};

} // namespace vorel
