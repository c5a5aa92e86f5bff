#pragma once

#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

// A fire hydrant: the one building actor whose custom state the client
// shows; "Exploded" once it has burst.
class AZorvHydrant : public ABuildingActor
{
    VOREL_CLASS(AZorvHydrant)

    std::optional<std::string> CustomState;
};

} // namespace vorel
