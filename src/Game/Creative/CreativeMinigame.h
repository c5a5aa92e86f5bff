#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

namespace vorel
{

class APlayerController;

// The game of a creative plot. The plots and their games come with the
// creative islands; what the controller's commands reach today: a start or a
// restart asked for by a player whose island owns no plot, which is logged
// and ignored.
struct ZorvCreativeMinigame
{
    static void Start(APlayerController& Controller);
    static void Restart(APlayerController& Controller);
    // Ends (or, with bAbandon, abandons) the plot's game.
    static void End(APlayerController& Controller, bool bAbandon);
};

} // namespace vorel
