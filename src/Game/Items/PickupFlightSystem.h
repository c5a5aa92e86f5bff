#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <functional>
#include <vector>

namespace vorel
{

class APawn;
class AZorvPickup;
class UWorld;

// A collected pickup flying to its collector: the grant runs when it arrives.
struct FPickupFlight
{
    TWeakObjectPtr<AZorvPickup> Pickup;
    TWeakObjectPtr<APawn> Pawn;
    std::function<void()> OnArrival;
    float ArriveAt = 0.0f;
};

// One world's flights, in the order they began, and their duration.
struct FPickupFlightState : FWorldSubsystem
{
    // PICKUP_FLY_TIME of the world, read once.
    void Initialize() override;

    float FlyTime = 0.4f;
    std::vector<FPickupFlight> Flights;
};

// Collecting a pickup: the clients animate the item flying to the pawn for
// the flight time, and only at arrival does the caller's grant run and the
// pickup go away. Runs on the world's tick thread.
class ZorvPickupFlightSystem
{
public:
    // Starts the flight of Pickup to Pawn; Now is the world time. A pickup in
    // no world is left as it is. The start direction comes from the client
    // and every client receives it: a vector that is not finite becomes zero
    // and one longer than 1 is scaled to unit length.
    static void Begin(AZorvPickup& Pickup, APawn& Pawn, const FVector& StartDirection, bool bPlayPickupSound,
                      std::function<void()> OnArrival, float Now);
    // Arrives the flights due at Now, the latest begun first. The grant of a
    // pawn that is gone is dropped and its pickup put back at rest where it
    // lies, so the item stays in the world.
    static void Tick(UWorld& World, float Now);

    // The start direction a client's request may set.
    static FVector SafeStartDirection(const FVector& Direction);
};

} // namespace vorel
