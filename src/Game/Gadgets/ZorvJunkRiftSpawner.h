#pragma once

// stand-in: subsystem 17 (special items and powers)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// The rift that drops junk; the client sees only the building actor's first
// block of properties.
class AZorvJunkRiftSpawner : public ABuildingActor
{
    VOREL_CLASS(AZorvJunkRiftSpawner)
};

} // namespace vorel
