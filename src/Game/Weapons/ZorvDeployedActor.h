#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <string>

namespace vorel
{

// A deployed gameplay actor (a placed gadget, a foraged item, a disguise).
// The client sees only the building actor's first block of properties.
class AZorvDeployedActor : public ABuildingActor
{
    VOREL_CLASS(AZorvDeployedActor)

    // The Blueprint class path it was deployed from; empty until deployed.
    std::string DeployedClassPath;
    // Set by a disguise: its bHidden, resp. its Owner and Instigator, go to
    // the client too.
    bool bReplicateHidden = false;
    bool bReplicateOwner = false;
    // Set from the deployable's rule when it is deployed (and for rifts):
    // structural support then ignores all damage to it.
    bool bNoDamage = false;
};

} // namespace vorel
