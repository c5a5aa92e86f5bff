#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

// The per-tick entry points of building, map structures and traps, empty
// until their code lands: the world tick and the phase tick call every
// feature in a fixed order, so each keeps its place under the name and
// arguments it will have.

#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "World/WorldSubsystem.h"

namespace vorel
{

class UWorld;

struct ZorvTrapSystem { static void Tick(UWorld&, float) {} };

} // namespace vorel
