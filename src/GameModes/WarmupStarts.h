#pragma once

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <cstdint>

namespace vorel
{

class UWorld;

// The warmup island's start points, handed out in turn to joining and
// respawning players; row 0, the anchor, is the island's reference point.
class ZorvWarmupStarts
{
public:
    // How many start points one world has handed out.
    struct FStartsState : FWorldSubsystem
    {
        int32_t NextIndex = 0;
    };

    // Row Index (0 to 120); another index is the caller's error
    // (std::out_of_range).
    static FVector At(int32_t Index);
    // The mean of all rows, summed in row order in single precision.
    static FVector Centroid();
    static FVector Anchor();
    // The world's next row, going round after the last.
    static FVector Next(UWorld& World);
};

} // namespace vorel
