// stand-in: subsystem 11 (inventory, items and pickups)

#include "Game/Items/PickupToss.h"

#include "Game/Items/ItemSettings.h"
#include "World/World.h"

#include <cmath>

namespace vorel
{

bool ZorvPickupToss::BeginStreamed(ZorvPickupToss&, AZorvPickup&, const FVector&, const FVector&, float) { return false; }

float ZorvPickupToss::Gravity() const { return World != nullptr ? World->Options[ItemSettings::PickupGravity] : 2800.0f; }
float ZorvPickupToss::MaxSpeed() const { return World != nullptr ? World->Options[ItemSettings::PickupMaxSpeed] : 500.0f; }
float ZorvPickupToss::RestClearance() const
{
    return World != nullptr ? World->Options[ItemSettings::PickupRestClearance] : 10.0f;
}

FVector ZorvPickupToss::Drop(const FVector& Location) const
{
    return FVector{Location.X, Location.Y, Location.Z - RestClearance()};
}

FVector ZorvPickupToss::Lift(const FVector& Location) const
{
    return FVector{Location.X, Location.Y, Location.Z + RestClearance()};
}

FVector ZorvPickupToss::Settle(const FVector& Start, const FVector& Velocity, float FloorHeight)
{
    // Over flat ground at the floor height: the time the arc takes to come
    // down to it, then straight there.
    const float G = Gravity();
    const float Drop = Start.Z - FloorHeight;
    bLastSettled = G > 0.0f && Drop >= 0.0f;
    if (!bLastSettled) return Start;
    const float Time = (Velocity.Z + std::sqrt(Velocity.Z * Velocity.Z + 2.0f * G * Drop)) / G;
    return FVector{Start.X + Velocity.X * Time, Start.Y + Velocity.Y * Time, FloorHeight};
}

} // namespace vorel
