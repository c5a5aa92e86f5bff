#pragma once

#include "Game/Building/BuildingActor.h"
#include "Game/Zones/LevelBoundActor.h"

#include <optional>
#include <string>

namespace vorel
{

// The server's double of a roadside speed sign of its streamed level:
// clients draw VehicleSpeed, in miles per hour with one decimal (0 shows
// nothing).
class AZorvSpeedSign : public ABuildingActor
{
    VOREL_CLASS(AZorvSpeedSign)

    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>&) const override
    {
        return IsLevelBoundRelevant(*this, World, LevelPath, Viewer);
    }

    UWorld* World = nullptr;
    // The full path of the map actor it stands for.
    std::optional<std::string> LevelPath;
    float VehicleSpeed = 0.0f;
};

} // namespace vorel
