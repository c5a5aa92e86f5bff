#pragma once

// The per-tick entry points of building, map structures, dynamic foundations
// and traps, in one include for the world tick, the phase tick and the
// handlers that call them: each is called by name in a fixed order, not
// through a registry.

#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/TrapSystem.h"
