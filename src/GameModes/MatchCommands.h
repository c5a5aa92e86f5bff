#pragma once

#include "Core/Rotator.h"

#include <optional>
#include <string_view>

namespace vorel
{

class APlayerController;
class APlayerState;

// The player controller's commands about the match itself: leaving the bus,
// the team, the loading screen, leaving the match and giving up.
class ZorvMatchCommands
{
public:
    // The player jumps where the bus is: off the bus, a new skydiving pawn at
    // the bus's position now, facing the client's rotation unless
    // BUS_KEEP_VIEW is "0". Also the game mode's drop of whoever is still
    // aboard when the drop window closes.
    static void LeaveAircraft(APlayerController& Controller, APlayerState& PlayerState, std::string_view Reason,
                              const std::optional<FRotator>& ClientRotation);
};

} // namespace vorel
