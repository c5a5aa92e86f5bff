#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// One of the map's 68 ziplines: its two ends, replicated once the line is
// registered (until then zero, zero and false).
class AZorvOrvaneZipline : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneZipline)

    FVector StartPosition;
    FVector EndPosition;
    bool bInitialized = false;
};

} // namespace vorel
