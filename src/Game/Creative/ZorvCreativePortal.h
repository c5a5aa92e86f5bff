#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Game/Building/BuildingActor.h"
#include "Net/UniqueNetIdRepl.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// The portal of a creative plot: who owns it, who is ready to go through and
// whether it is open.
class AZorvCreativePortal : public ABuildingActor
{
    VOREL_CLASS(AZorvCreativePortal)

    FUniqueNetIdRepl OwningPlayer;
    std::vector<FUniqueNetIdRepl> PlayersReady;
    bool bUserInitiatedLoad = false;
    bool bPortalOpen = false;
};

} // namespace vorel
