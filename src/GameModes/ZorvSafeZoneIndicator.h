#pragma once

#include "World/Actor.h"

namespace vorel
{

// The storm circle every client draws: the last, next and following circle,
// the shrink times and the current radius.
class AZorvSafeZoneIndicator : public AActor
{
    VOREL_CLASS(AZorvSafeZoneIndicator)

    FVector LastCenter;
    FVector NextCenter;
    FVector NextNextCenter;
    float LastRadius = 0.0f;
    float NextRadius = 0.0f;
    float NextNextRadius = 0.0f;
    float SafeZoneStartShrinkTime = 0.0f;
    float SafeZoneFinishShrinkTime = 0.0f;
    float MegaStormDelayTimeBeforeDestruction = 0.0f;
    float Radius = 0.0f;
};

} // namespace vorel
