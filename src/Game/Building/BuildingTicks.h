#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

// The per-tick entry points of building and map structures, empty
// until their code lands: the world tick and the phase tick call every
// feature in a fixed order, so each keeps its place under the name and
// arguments it will have.

#include "Game/Building/Map/DynamicFoundations.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/Traps/TrapSystem.h"
#include "World/WorldSubsystem.h"

namespace vorel
{

class AZorvDecoTool;
class UObject;
class UWorld;
struct FRotator;
struct FVector;


} // namespace vorel
