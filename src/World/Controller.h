#pragma once

#include "Core/WeakObjectPtr.h"
#include "World/Actor.h"

#include <span>
#include <string_view>

namespace vorel
{

class APawn;
class APlayerState;

// What drives a pawn: a player's controller or an AI.
class AController : public AActor
{
    VOREL_CLASS(AController)

    // The controller owns and controls the pawn, hands it its player state
    // and grants the default abilities (once per controller). The pawn held
    // before is not un-possessed: the caller does that.
    void Possess(APawn* InPawn);
    void UnPossess();
    // Once per controller, even when the player state has no ability
    // component yet: the default abilities, the grenade re-throw and (unless
    // SURFACE_EFFECTS is "0") the surface change.
    void GrantDefaultAbilities();

    // The ten default abilities' object paths, in grant order: jump, sprint,
    // ranged-weapon firing, interact-search, death, rift skydive, enter,
    // exit and in-vehicle, zipline smash.
    static std::span<const std::string_view> DefaultAbilityPaths();

    TWeakObjectPtr<APawn> Pawn;
    TWeakObjectPtr<APlayerState> PlayerState;
    bool bDefaultAbilitiesGranted = false;
};

} // namespace vorel
