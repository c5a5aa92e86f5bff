#pragma once

#include "World/Info.h"

namespace vorel
{

// The base of the always-relevant match management actors the game mode
// spawns (team records, POI and announcement managers, ...).
class AZorvManagementActor : public AInfo
{
    VOREL_CLASS(AZorvManagementActor)
};

} // namespace vorel
