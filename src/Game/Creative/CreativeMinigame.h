#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class AActor;
class APlayerController;
class AZorvVolume;
class APlayerState;
class UWorld;

// The game of a creative plot. The plots and their games come with the
// creative islands; what the controller's commands reach today: a start or a
// restart asked for by a player whose island owns no plot, which is logged
// and ignored. No minigame runs, so an elimination counts for none.
struct ZorvCreativeMinigame
{
    static void Start(APlayerController& Controller);
    static void Restart(APlayerController& Controller);
    // Ends (or, with bAbandon, abandons) the plot's game.
    static void End(APlayerController& Controller, bool bAbandon);
    static void OnElimination(UWorld&, APlayerState&, APlayerState*, const std::optional<FVector>&) {}
    // minimal until the plots land: whether a game is warming up or running
    // on the plot at the location; without plots, the world's one game.
    static bool InGame(UWorld& World, const FVector& Location);
    struct FPlayState : FWorldSubsystem
    {
        bool bInGame = false;
    };

    // minimal until the plots' games land: EnsurePlot records the plot's
    // game once, idle (state 0), with the plot volume as the machine that
    // holds its settings; no game ever leaves idle.
    static void EnsurePlot(UWorld& World, int32_t Plot, AZorvVolume& Volume);
    // The plot's game state; none before EnsurePlot.
    static std::optional<uint8_t> MinigameState(UWorld& World, int32_t Plot);
    // The actor that holds the plot game's settings, or null.
    static AActor* SettingsMachine(UWorld& World, int32_t Plot);
    // minimal: the plain setting names that belong to a plot's game rather
    // than to its island.
    static bool IsGameSettingKey(std::string_view Key);
    static void ApplyUiSettings(UWorld&, int32_t) {}
    // minimal: no game warms up or runs, so no spawn pad is offered.
    static std::optional<FVector> RespawnSpot(UWorld&, int32_t, APlayerController&) { return std::nullopt; }
    static void Tick(UWorld&) {}
    struct FPlotGames : FWorldSubsystem
    {
        struct FGame
        {
            bool bMade = false;
            uint8_t MinigameState = 0;
            AActor* SettingsMachine = nullptr;
        };
        std::array<FGame, 12> Plots;
    };
};

} // namespace vorel
