#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

class UPlaysetLevelStreamComponent;
class UZorvLevelSaveComponent;
class UZorvMinigameVolumeComponent;

// A creative plot volume: the playset loaded into it and its load state.
class AZorvVolume : public ABuildingActor
{
    VOREL_CLASS(AZorvVolume)

    // The plot's components; any may be none.
    UZorvLevelSaveComponent* LevelSaveComponent = nullptr;
    UPlaysetLevelStreamComponent* PlaysetLevelStreamComponent = nullptr;
    UZorvMinigameVolumeComponent* MinigameVolumeComponent = nullptr;
    // The playset asset (process-wide), or none.
    UObject* CurrentPlayset = nullptr;
    // 0 empty; the client knows four states.
    uint8_t VolumeState = 0;
};

} // namespace vorel
