#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <vector>

namespace vorel
{

class AZorvPickup;

// A streamed toss the world re-simulates one substep per tick once some
// client has its pickup open.
struct FWatchedToss
{
    TWeakObjectPtr<AZorvPickup> Pickup;
    // The settled rest point, raised to an actor location.
    FVector RestPoint;
    // The simulated bottom point and its velocity (units/s).
    FVector Position;
    FVector Velocity;
    float ArcTime = 0.0f;
    // World time a client was first seen with the pickup open; 0: not yet.
    float WatchedSince = 0.0f;
    int32_t Substeps = 0;
};

// The arc of a dropped item: it leaves the dropper forward and up, falls,
// bounces off terrain, a floor plane, player builds, the collision world
// and the baked walls, and comes to rest. The server works the whole arc
// out first (settling), tells clients the launch and the rest point, and
// re-simulates it while a client watches. All in 32-bit floats, on the
// world's tick thread. The simulation moves the item's bottom point, which
// lies RestClearance below the actor location (Drop and Lift convert).
class ZorvPickupToss : public FWorldSubsystem
{
public:
    // 1/30 s as a float.
    static constexpr float SubstepSeconds = 0.033333335f;
    static constexpr int32_t MaxSubsteps = 300;
    static constexpr float RestSpeed = 20.0f;
    static constexpr float PushOff = 0.5f;
    static constexpr float TerrainMargin = 128.0f;
    static constexpr float ShortestArcTime = 0.05f;

    struct FContact
    {
        bool bHit = false;
        FVector Point;
        FVector Normal;
    };
    struct FStep
    {
        FVector Position;
        FVector Velocity;
        bool bRested = false;
    };
    struct FSettled
    {
        FVector Point;
        float Seconds = 0.0f;
        bool bSettled = false;
    };

    // The world's options, read at every use.
    float Gravity() const;
    float MaxSpeed() const;
    float Bounciness() const;
    float BounceFriction() const;
    float RestClearance() const;
    bool Streaming() const;
    bool ReplicateMovement() const;

    FVector Lift(const FVector& Point) const;
    FVector Drop(const FVector& Point) const;
    static FVector Normalize(const FVector& V);
    FVector Clamp(const FVector& Velocity) const;
    // A unit normal along the axis (0 X, 1 Y, else Z) against the motion.
    static FVector AxisNormal(int32_t Axis, const FVector& To, const FVector& From);

    // The nearest contact on one substep's segment.
    FContact FirstContact(const FVector& From, const FVector& To) const;
    FStep Step(const FVector& Position, const FVector& Velocity) const;
    // Where an item started at Start with Velocity ends, against a floor
    // plane at Floor (0: none); sets Floor, LastSubsteps and LastSettled.
    FVector Settle(const FVector& Start, const FVector& Velocity, float NewFloor);
    FSettled SettleTimed(const FVector& Start, const FVector& Velocity, float NewFloor);
    // Starts a streamed toss of Pickup; false, with the pickup unchanged,
    // when streaming is off or the item finds no rest.
    bool BeginStreamed(AZorvPickup& Pickup, const FVector& Start, const FVector& Velocity, float NewFloor);
    // Advances the watched tosses, the latest begun first.
    void Tick(float Now);

    std::vector<FWatchedToss> Watched;
    float Floor = 0.0f;
    int32_t LastSubsteps = 0;
    bool LastSettled = false;

private:
    bool IsOpenOnSomeConnection(const AZorvPickup& Pickup) const;
};

} // namespace vorel
