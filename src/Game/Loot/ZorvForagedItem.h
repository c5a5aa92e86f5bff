#pragma once

#include "Game/Weapons/ZorvDeployedActor.h"

namespace vorel
{

// A foraged item lying in the world: a snack, a coconut, the green glop or
// the ghost mist. It uses the deployed actor's ClassPath and Indestructible.
class AZorvForagedItemActor : public AZorvDeployedActor
{
    VOREL_CLASS(AZorvForagedItemActor)

    // A player has started eating it; nobody else can, though it still lies
    // there until it is removed.
    bool bConsumed = false;
    // The two gravity items fall and roll: they replicate with the physics
    // layout, which adds ReplicatedCanInteract, bResumeSimulation and
    // RepCollision.
    bool bSimulatesPhysics = false;
    // Sent as both bResumeSimulation and RepCollision.
    bool bResumeSimulation = false;
};

} // namespace vorel
