#pragma once

#include "Game/Building/BuildingActor.h"

namespace vorel
{

// A spray a player put on a surface: a building actor the spray system
// spawns, turned to face out of the surface, and owned by the player's
// controller.
class AZorvSprayDecalInstance : public ABuildingActor
{
    VOREL_CLASS(AZorvSprayDecalInstance)

    struct FSprayInfo
    {
        // The spray asset (process-wide); the only field the server sends.
        UObject* SprayAsset = nullptr;
    } SprayInfo;
};

} // namespace vorel
