#pragma once

#include "Game/Building/BuildingActor.h"
#include "Game/Zones/LevelBoundActor.h"

#include <optional>
#include <string>

namespace vorel
{

// The server's double of the updraft's geyser actor of its streamed level:
// clients show the geyser while IsActive.
class AZorvDudeBroVent : public ABuildingActor
{
    VOREL_CLASS(AZorvDudeBroVent)

    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>&) const override
    {
        return IsLevelBoundRelevant(*this, World, LevelPath, Viewer);
    }

    UWorld* World = nullptr;
    // The full path of the map actor it stands for.
    std::optional<std::string> LevelPath;
    bool IsActive = false;
};

} // namespace vorel
