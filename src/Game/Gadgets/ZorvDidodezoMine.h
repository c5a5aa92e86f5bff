#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <limits>
#include <unordered_set>

namespace vorel
{

class APawn;

// A didodezo stuck where it first touched something: a proximity mine. The
// surface normal (wire name ImpactNormal) and whether it is live (wire name
// RepCollision) reach clients; the rest stays on the server.
class AZorvDidodezoMine : public ABuildingActor
{
    VOREL_CLASS(AZorvDidodezoMine)

    // The surface normal at the sticking point.
    FVector ImpactNormal;
    // The thrower.
    TWeakObjectPtr<APawn> OwnerPawn;
    // The enemies the mine beeps at now.
    std::unordered_set<TWeakObjectPtr<APawn>> BeepingFor;
    // When the mine goes off; NaN while it is not triggered.
    float TriggerAt = std::numeric_limits<float>::quiet_NaN();
    // When an exploded mine is destroyed.
    float RemoveAt = std::numeric_limits<float>::quiet_NaN();
    // Live until it goes off.
    bool RepCollision = true;
    // The thrower's team, 255 without one. The building actor's own team
    // (what clients read as the builder's) stays empty.
    uint8_t Team = 255;
    bool bDetonated = false;
};

} // namespace vorel
