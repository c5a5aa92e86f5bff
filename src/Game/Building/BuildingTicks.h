#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

// The per-tick entry points of building, map structures and traps, empty
// until their code lands: the world tick and the phase tick call every
// feature in a fixed order, so each keeps its place under the name and
// arguments it will have.

#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "World/WorldSubsystem.h"

namespace vorel
{

class UWorld;

struct ZorvDynamicFoundations
{
    static void Tick(UWorld&) {}
    // minimal: until the dynamic foundations land. True when (X, Y, Z) lies
    // within a disabled dynamic foundation of the world (at most 7000 units
    // from its centre horizontally and 4000 in height); always false when
    // STREAM_DISABLED_FOUNDATIONS is exactly "1". A pure query: the world's
    // foundations are gathered once per world time.
    static bool InDisabledFoundation(UWorld& World, float X, float Y, float Z);
};
struct ZorvTrapSystem { static void Tick(UWorld&, float) {} };

} // namespace vorel
