#pragma once

// stand-in: subsystem 17 (special items and powers)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <limits>

namespace vorel
{

// A thrown mine: whether it collides yet and the surface it stuck to.
class AZorvDidodezoMine : public ABuildingActor
{
    VOREL_CLASS(AZorvDidodezoMine)

    FVector ImpactNormal;
    bool RepCollision = false;
    // When the mine goes off; NaN while it is not triggered.
    float TriggerAt = std::numeric_limits<float>::quiet_NaN();
    bool bDetonated = false;
};

} // namespace vorel
