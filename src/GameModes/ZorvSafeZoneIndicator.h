#pragma once

#include "World/Actor.h"

namespace vorel
{

// The storm circle clients draw: the circle the storm closes from, the one it
// closes to, the forecast after that, and the closing window. Centres are
// values: no two fields share one.
class AZorvSafeZoneIndicator : public AActor
{
    VOREL_CLASS(AZorvSafeZoneIndicator)

    // Makes Centre both the last and the next circle and holds it from Time.
    void HoldUntil(const FVector& Centre, float NewRadius, float Time);
    // The next circle becomes the last, the forecast the next; the window is
    // the storm system's to set.
    void AnnounceNext();
    // Radius at Now: the last radius before and while holding, the next one
    // from the end of the window, linear in between.
    void UpdateCurrentRadius(float Now);
    // The centre at Now, by the same rule.
    FVector CurrentCentre(float Now) const;
    static FVector Copy(const FVector& Vector) { return Vector; }

    FVector LastCenter;
    FVector NextCenter;
    FVector NextNextCenter;
    float LastRadius = 0.0f;
    float NextRadius = 0.0f;
    float NextNextRadius = 0.0f;
    float SafeZoneStartShrinkTime = 0.0f;
    float SafeZoneFinishShrinkTime = 0.0f;
    float MegaStormDelayTimeBeforeDestruction = 0.75f;
    float Radius = 0.0f;

private:
    // -1 before the window (or while holding), 1 from its end, else the
    // fraction of the window that has passed.
    float ShrinkFraction(float Now) const;
};

} // namespace vorel
