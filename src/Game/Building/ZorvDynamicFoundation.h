#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A foundation that streams a level in and can be moved or switched as a whole.
class AZorvDynamicFoundation : public ABuildingActor
{
    VOREL_CLASS(AZorvDynamicFoundation)

    FName LevelToStream;
    FVector Translation;
    FVector Rotation;
    // 0 enabled; the client knows three states.
    uint8_t EnabledState = 0;
    bool bServerStreamedInLevel = false;
};

} // namespace vorel
