#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A falling star of the map event: whether it has landed and is still shown.
class AZorvSleepyStar : public ABuildingActor
{
    VOREL_CLASS(AZorvSleepyStar)

    bool Landed = false;
    bool Hide = false;
};

} // namespace vorel
