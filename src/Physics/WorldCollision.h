#pragma once

// stand-in: subsystem 8 (collision and terrain)

#include "Core/Vector.h"

#include <cstdint>
#include <string>

namespace vorel
{

// What a line trace through the world's collision found.
struct FSweepHit
{
    bool bHit = false;
    FVector Location;
    FVector Normal;

    bool operator==(const FSweepHit&) const = default;
    std::string ToString() const;
};

// The baked hull collision of the map. The collision world is not part of the
// server yet: until it is, no bake loads, so nothing is ever hit.
class WorldCollision
{
public:
    // Loads the hull bake once per process when needed; true when at least
    // one hull placement exists.
    static bool Loaded();
    static int32_t ShapeCount();
    static int32_t InstanceCount();
    // A line trace from From to To; the hit location is backed off 0.1 unit
    // along the ray.
    static FSweepHit Sweep(const FVector& From, const FVector& To);
};

} // namespace vorel
