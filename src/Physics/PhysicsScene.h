#pragma once

#include "Core/Name.h"
#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class RErederIzuravi;
struct FSweepHit;

// What the sweeps ask of a moving body's class: the sizes that the match's
// settings give the bodies whose size is a setting.
struct FBodyQuery
{
    float VehicleRadius = 0.0f;
    float VehicleHalfHeight = 0.0f;
    float PlayerHalfHeight = 0.0f;
};

// A body that moves during a match, as the sweeps meet it: an upright
// capsule of Radius whose axis runs HalfHeight below and above Centre,
// labelled for the hit's name.
struct FBodyCapsule
{
    const AActor* Actor = nullptr;
    // The actor's name, for the hit's.
    FName ActorName;
    std::string_view Label;
    float Radius = 0.0f;
    float HalfHeight = 0.0f;
    FVector Centre;
};

// The collision instances a sweep leaves out: the map shapes of props a
// match has destroyed (or that are falling). Ascending.
struct FSkippedShapes
{
    std::vector<int32_t> Instances;

    bool operator()(int32_t Instance) const;
};

// A match as its sweeps see it beyond the map's static geometry: its
// settings, its moving bodies, the map shapes it has taken out, and the
// geometry its players add (their builds, the map's doors). The world is
// one; the physics never looks past this.
class IPhysicsScene
{
public:
    virtual ~IPhysicsScene() = default;

    // The match's settings, which its sweeps read.
    virtual const RErederIzuravi& PhysicsSettings() const = 0;
    // Appends every moving body, in the match's order of network actors:
    // among bodies met at the same time the earlier one wins.
    virtual void GatherBodies(const FBodyQuery& Query, std::vector<FBodyCapsule>& Out) = 0;
    // The map shapes taken out of the match near the segment from Start to
    // End, for a sphere of Radius; none when there is nothing to leave out.
    virtual std::optional<FSkippedShapes> SkippedShapesNear(const FVector& Start, const FVector& End,
                                                             float Radius) = 0;
    // Improves the hit with the geometry the match adds to the map, in its
    // fixed order.
    virtual void SweepMatchGeometry(const AActor* Ignore, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                                    float Radius) = 0;
    // Whether the match's added geometry (a player build) fills the point.
    virtual bool IsMatchGeometrySolid(const FVector& Point) = 0;
};

} // namespace vorel
