#pragma once

// stand-in: subsystem 13 (loot)

#include "Game/Weapons/ZorvDeployedActor.h"

#include <cstdint>

namespace vorel
{

// A foraged item lying in the world (fruit, mushrooms, gravity stones).
class AZorvForagedItem : public AZorvDeployedActor
{
    VOREL_CLASS(AZorvForagedItem)

    // Set with bResumeSimulation for the two gravity-enabled classes; picks
    // the layout that carries the simulation flags.
    bool bGravity = false;
    // Sent as both bResumeSimulation and RepCollision.
    bool bResumeSimulation = false;
};

} // namespace vorel
