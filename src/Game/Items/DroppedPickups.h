#pragma once

#include "Core/Vector.h"

#include <cstdint>

namespace vorel
{

class APawn;
class APlayerController;
struct FZorvItemEntry;

// An item that leaves a player's inventory or a container as a pickup in the
// world, tossed from in front of the player.
class ZorvDroppedPickups
{
public:
    // The toss geometry, in engine units: the floor below a pawn's origin,
    // and how high above its origin a toss starts.
    static constexpr float FeetOffset = 96.0f;
    static constexpr float StartHeight = 100.0f;

    // Where a drop flies: where the client looked in its latest accepted
    // move; before any move there is no view, and drops fly along +X.
    static float TossFacingYaw(const APawn& Pawn);

    // A given toss, or (absent) the default forward toss.
    struct FTossOverride
    {
        bool bPresent = false;
        FVector Start;
        FVector Velocity;
    };
    // A pickup of Count of Source's item, thrown from the controller's pawn
    // and settled on the ground (none without a pawn).
    static void SpawnDroppedPickup(APlayerController& Controller, const FZorvItemEntry& Source, int32_t Count,
                                   const FTossOverride& Override, bool bTossedFromContainer);
};

} // namespace vorel
