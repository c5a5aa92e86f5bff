#pragma once

// stand-in: subsystem 13 (loot)

#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

// A fire hydrant: the one building actor whose custom state the client shows.
class AZorvHydrant : public ABuildingActor
{
    VOREL_CLASS(AZorvHydrant)

    std::optional<std::string> CustomState;
};

} // namespace vorel
