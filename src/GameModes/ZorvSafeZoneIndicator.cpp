#include "GameModes/ZorvSafeZoneIndicator.h"

namespace vorel
{

void AZorvSafeZoneIndicator::HoldUntil(const FVector& Centre, float NewRadius, float Time)
{
    LastCenter = Centre;
    NextCenter = Centre;
    LastRadius = NewRadius;
    NextRadius = NewRadius;
    Radius = NewRadius;
    SafeZoneStartShrinkTime = Time;
    SafeZoneFinishShrinkTime = Time;
}

void AZorvSafeZoneIndicator::AnnounceNext()
{
    LastCenter = NextCenter;
    LastRadius = NextRadius;
    NextCenter = NextNextCenter;
    NextRadius = NextNextRadius;
}

float AZorvSafeZoneIndicator::ShrinkFraction(float Now) const
{
    const float Start = SafeZoneStartShrinkTime;
    const float Finish = SafeZoneFinishShrinkTime;
    if (Finish - Start <= 0.0f || Now <= Start) return -1.0f;
    if (Now >= Finish) return 1.0f;
    return (Now - Start) / (Finish - Start);
}

void AZorvSafeZoneIndicator::UpdateCurrentRadius(float Now)
{
    const float Fraction = ShrinkFraction(Now);
    if (Fraction < 0.0f)
        Radius = LastRadius;
    else if (Fraction >= 1.0f)
        Radius = NextRadius;
    else
        Radius = LastRadius + (NextRadius - LastRadius) * (Now - SafeZoneStartShrinkTime) /
                                  (SafeZoneFinishShrinkTime - SafeZoneStartShrinkTime);
}

FVector AZorvSafeZoneIndicator::CurrentCentre(float Now) const
{
    const float Fraction = ShrinkFraction(Now);
    if (Fraction < 0.0f) return LastCenter;
    if (Fraction >= 1.0f) return NextCenter;
    return FVector{LastCenter.X + (NextCenter.X - LastCenter.X) * Fraction,
                   LastCenter.Y + (NextCenter.Y - LastCenter.Y) * Fraction,
                   LastCenter.Z + (NextCenter.Z - LastCenter.Z) * Fraction};
}

} // namespace vorel
