#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A vent of the map event that blows players up into the air.
class AZorvDudeBroVent : public ABuildingActor
{
    VOREL_CLASS(AZorvDudeBroVent)

    bool IsActive = false;
};

} // namespace vorel
