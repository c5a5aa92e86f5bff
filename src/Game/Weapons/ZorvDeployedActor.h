#pragma once

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A deployed gameplay actor (a placed gadget, a foraged item, a disguise).
// The client sees only the building actor's first block of properties.
class AZorvDeployedActor : public ABuildingActor
{
    VOREL_CLASS(AZorvDeployedActor)
};

} // namespace vorel
