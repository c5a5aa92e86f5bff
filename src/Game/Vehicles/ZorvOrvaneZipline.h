#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A zipline placed with the map: its two ends.
class AZorvOrvaneZipline : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneZipline)

    FVector StartPosition;
    FVector EndPosition;
    bool bInitialized = false;
};

} // namespace vorel
