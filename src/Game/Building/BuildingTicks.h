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

class AZorvDecoTool;
class UObject;
class UWorld;
struct FRotator;
struct FVector;

struct ZorvDynamicFoundations { static void Tick(UWorld&) {} };
// The traps. Minimal until the traps land: no trap item resolves from a
// tool (the trap table has no definitions yet), so a placement request
// places nothing.
struct ZorvTrapSystem
{
    static void Tick(UWorld&, float) {}
    static void SpawnDeco(AZorvDecoTool&, const FVector&, const FRotator&, UObject*, uint8_t) {}
    static void CreateBuildingAndSpawnDeco(AZorvDecoTool&, const FVector&, const FRotator&, const FVector&,
                                           const FRotator&, uint8_t) {}
};

} // namespace vorel
