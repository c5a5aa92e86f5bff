#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <optional>

namespace vorel
{

class APlayerController;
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
};

} // namespace vorel
