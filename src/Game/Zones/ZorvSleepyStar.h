#pragma once

#include "Game/Building/BuildingActor.h"

namespace vorel
{

// A loot star of the ruined town: clients animate its fall from where it was
// spawned, show it on the ground once Landed and take it away at Hide.
class AZorvSleepyStar : public ABuildingActor
{
    VOREL_CLASS(AZorvSleepyStar)

    bool Landed = false;
    bool Hide = false;
};

} // namespace vorel
