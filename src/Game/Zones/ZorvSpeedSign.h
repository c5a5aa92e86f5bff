#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A road sign that shows the speed of the vehicle passing it.
class AZorvSpeedSign : public ABuildingActor
{
    VOREL_CLASS(AZorvSpeedSign)

    float VehicleSpeed = 0.0f;
};

} // namespace vorel
