#pragma once

#include "Game/Building/BuildingActor.h"
#include "Net/UniqueNetIdRepl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

// The portal of a creative plot on the hub, or an island's return portal:
// who owns it, who is ready to go through and whether it is open. It stands
// for an actor of a streamed level, so only clients that have that level
// loaded are told of it.
class AZorvCreativePortal : public ABuildingActor
{
    VOREL_CLASS(AZorvCreativePortal)

    // Relevant exactly to a player controller whose client reported the
    // level of MapActorPath (up to its first ".") visible.
    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const override;

    FUniqueNetIdRepl OwningPlayer;
    std::vector<FUniqueNetIdRepl> PlayersReady;
    bool bUserInitiatedLoad = false;
    bool bPortalOpen = false;
    // The world the portal was made for and its map-actor path.
    UWorld* MadeForWorld = nullptr;
    std::optional<std::string> MapActorPath;
};

} // namespace vorel
