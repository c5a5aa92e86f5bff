#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

namespace vorel
{

class AZorvPickup;

// The toss of a pickup: its arc from a start with a launch velocity down to
// where it rests. Streaming the flight to clients and the arc against the
// collision world come with the pickups; until then no toss is streamed and
// an arc settles on the floor height it is given, straight below where its
// flight would end over flat ground.
struct ZorvPickupToss : FWorldSubsystem
{
    void Tick(float) {}

    // True when the toss system places the pickup itself; never yet.
    static bool BeginStreamed(ZorvPickupToss& State, AZorvPickup& Pickup, const FVector& Start,
                              const FVector& Velocity, float FloorHeight);
    // The location lowered, or raised, by the rest clearance.
    FVector Drop(const FVector& Location) const;
    FVector Lift(const FVector& Location) const;
    // The rest location of the arc; bLastSettled says whether it came to rest.
    FVector Settle(const FVector& Start, const FVector& Velocity, float FloorHeight);

    float Gravity() const;
    float MaxSpeed() const;
    float RestClearance() const;
    bool bLastSettled = false;
};

} // namespace vorel
