#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A wall piece that may carry a door.
class ABuildingWall : public ABuildingActor
{
    VOREL_CLASS(ABuildingWall)

    FRotator DoorDesiredRotOffset;
    bool bDoorOpen = false;
    bool bDoorCollisionDisabled = false;
};

} // namespace vorel
