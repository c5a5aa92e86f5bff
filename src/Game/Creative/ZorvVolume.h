#pragma once

#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class UPlaysetLevelStreamComponent;
class UZorvLevelSaveComponent;
class UZorvMinigameVolumeComponent;

// A creative plot volume on the hub: the playset loaded into it, its load
// state and its components.
class AZorvVolume : public ABuildingActor
{
    VOREL_CLASS(AZorvVolume)

    // Relevant to every viewer while it has no map-actor path; otherwise as
    // the portal: to clients that have its level loaded.
    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const override;

    // The plot's components; any may be none.
    UZorvLevelSaveComponent* LevelSaveComponent = nullptr;
    UPlaysetLevelStreamComponent* PlaysetLevelStreamComponent = nullptr;
    UZorvMinigameVolumeComponent* MinigameVolumeComponent = nullptr;
    // The playset asset (process-wide), or none.
    UObject* CurrentPlayset = nullptr;
    // 0 empty, 3 claimed; the client knows four states.
    uint8_t VolumeState = 0;
    // The world the volume was made for and its map-actor path.
    UWorld* MadeForWorld = nullptr;
    std::optional<std::string> MapActorPath;
};

} // namespace vorel
