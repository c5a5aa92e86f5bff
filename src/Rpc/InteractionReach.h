#pragma once

// minimal: the interaction handler's reach bound, until the handler of
// "players build and interact" lands with its own.

#include "Core/Vector.h"

namespace vorel
{

class APlayerController;

struct InteractionReach
{
    // How far an interaction target may lie from where the server has the
    // player: generous for latency and for the size of what is interacted with.
    static constexpr float MaxReach = 1500.0f;

    // True when the player has no pawn with a known location (nothing to
    // check against) or Target lies within MaxReach of it.
    static bool Allows(const APlayerController& Player, const FVector& Target);
};

} // namespace vorel
