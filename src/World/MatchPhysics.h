#pragma once

#include "Physics/PhysicsScene.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorel
{

class AActor;
class UWorld;
struct FSweepHit;
struct FVector;

// What a gameplay area adds to its match's sweeps: geometry the match puts
// into the map (the player builds, the map's doors), map shapes it takes out
// (destroyed props), and whether its geometry fills a point. An area declares
// its row beside its code and registers it once (FMatchPhysicsRegistrar); the
// world's scene asks the rows in Order: 100 the player builds, 200 the map's
// doors, 300 the map props.
struct FMatchPhysicsRow
{
    std::string_view Name = {};
    int32_t Order = 0;
    // Improves the hit with the area's geometry.
    void (*Sweep)(UWorld& World, const AActor* Ignore, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                  float Radius) = nullptr;
    // The map shapes the area has taken out near the segment; at most one
    // row says.
    std::optional<FSkippedShapes> (*SkippedShapesNear)(UWorld& World, const FVector& Start, const FVector& End,
                                                        float Radius) = nullptr;
    // Whether the area's geometry fills the point.
    bool (*IsSolid)(UWorld& World, const FVector& Point) = nullptr;
};

// Registers a row, from a static object beside it. Registering after the
// first sweep of any match is a programming error and throws.
class FMatchPhysicsRegistrar
{
public:
    explicit FMatchPhysicsRegistrar(const FMatchPhysicsRow& Row);
};

namespace MatchPhysics
{
// Every registered row, in Order; the first call closes registration.
std::span<const FMatchPhysicsRow* const> Rows();
} // namespace MatchPhysics

} // namespace vorel
