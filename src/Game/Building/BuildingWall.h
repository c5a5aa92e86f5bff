#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

class UWorld;

// A wall piece that may carry a door.
class ABuildingWall : public ABuildingActor
{
    VOREL_CLASS(ABuildingWall)

    // The door collision windows of the world's walls, each tick; empty until
    // the walls' doors land.
    static void TickCollisionWindows(UWorld&, float) {}

    FRotator DoorDesiredRotOffset;
    bool bDoorOpen = false;
    bool bDoorCollisionDisabled = false;
};

} // namespace vorel
