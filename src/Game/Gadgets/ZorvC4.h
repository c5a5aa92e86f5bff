#pragma once

// stand-in: subsystem 17 (special items and powers)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <optional>

namespace vorel
{

// A remote explosive charge.
class AZorvC4 : public ABuildingActor
{
    VOREL_CLASS(AZorvC4)

    // Set when the charge sticks.
    std::optional<FVector> Impact_Loc;
    float Activation_Radius = 0.0f;
    float LandedTime = 0.0f;
    bool bExploded = false;
    // Set off (by the detonator or by damage) and due to go off at DetonateAt.
    bool bTriggered = false;
    bool bScheduled = false;
    float DetonateAt = 0.0f;
    bool IsDead = false;
};

} // namespace vorel
