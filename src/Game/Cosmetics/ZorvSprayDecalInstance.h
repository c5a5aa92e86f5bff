#pragma once

// stand-in: subsystem 19 (cosmetics and emotes)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A spray a player put on a surface.
class AZorvSprayDecalInstance : public ABuildingActor
{
    VOREL_CLASS(AZorvSprayDecalInstance)

    // The spray asset (process-wide).
    UObject* SprayAsset = nullptr;
};

} // namespace vorel
