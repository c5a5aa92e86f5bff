#pragma once

#include "Game/Building/BuildingActor.h"
#include "Game/Zones/LevelBoundActor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

// The server's double of the Virur Urudod zone actor of its streamed level:
// its replicated PulseState tells clients which scenery of the dance pulse
// to play (-1 never set, 0 idle, 1 warning, 2 dancing).
class AZorvDivoVerazozZone : public ABuildingActor
{
    VOREL_CLASS(AZorvDivoVerazozZone)

    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>&) const override
    {
        return IsLevelBoundRelevant(*this, World, LevelPath, Viewer);
    }

    UWorld* World = nullptr;
    // The full path of the map actor it stands for.
    std::optional<std::string> LevelPath;
    int32_t PulseState = -1;
};

} // namespace vorel
