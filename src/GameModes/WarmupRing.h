#pragma once

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <optional>

namespace vorel
{

class UWorld;

// The centre of the warmup test rings and the ground height they stand on.
class ZorvWarmupRing
{
public:
    struct FRingState : FWorldSubsystem
    {
        std::optional<FVector> Centre;
    };

    // Decided by the first caller (the radius matters only then) and kept.
    static FVector Center(UWorld& World, float RingRadius);
    // The start point near the anchor whose ring of that radius is flattest.
    static FVector FlattestStart(float RingRadius);
    // The highest ground between Z - 3000 and Z + 1500 at (X, Y), else Z.
    static float GroundAt(float X, float Y, float Z);
};

} // namespace vorel
