#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Core/Vector.h"
#include "Physics/SweepHit.h"
#include "World/WorldSubsystem.h"

namespace vorel
{

class AActor;
class ABuildingActor;

// Structural support of a world's player builds. Until it is part of the
// server, it registers nothing: its tick and a piece's removal do nothing,
// no point lies inside a build and no sweep meets one.
struct BuildingStructuralSupportSystem : FWorldSubsystem
{
    void Tick(float) {}
    void Unregister(ABuildingActor&) {}

    // Whether the point lies inside a registered piece (Ignore left out).
    bool IsSolid(const FVector&, const ABuildingActor* /*Ignore*/) const { return false; }
    // Improves the hit with the pieces near the sweep's start and end.
    void SweepSphere(const AActor* /*Ignore*/, FSweepHit&, const FVector& /*Start*/, const FVector& /*Delta*/,
                     float /*Radius*/) const
    {
    }
};

} // namespace vorel
