#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "World/WorldSubsystem.h"

namespace vorel
{

class ABuildingActor;

// Structural support of a world's player builds. Until it is part of the
// server, it registers nothing: its tick and a piece's removal do nothing.
struct BuildingStructuralSupportSystem : FWorldSubsystem
{
    void Tick(float) {}
    void Unregister(ABuildingActor&) {}
};

} // namespace vorel
