#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <string>

namespace vorel
{

class FTerrainWallsState;

// A cheap, coarse solid test for the map's walls, baked into "THMW": the map
// is cut into square columns, each listing the vertical spans that are
// solid wall. A point is solid when it lies in one of its column's spans; a
// segment is swept by testing points along it, one every half cell. Player
// builds have their own collision and are not in this map. Loaded once per
// process, on first use, and never reloaded.
//
// The state lives in one FTerrainWallsState; these static operations work on
// the process's instance. A test builds its own over its own files.
class TerrainWalls
{
public:
    // What a sweep found: whether a sample was solid, the last free sample
    // before it, and which way the wall was crossed (0 along X, 1 along Y).
    struct FSweep
    {
        bool bHit = false;
        FVector LastFree;
        int32_t Axis = 0;

        bool operator==(const FSweep&) const = default;
        std::string ToString() const;
    };

    // However long a sweep or small a cell, no sweep tests more samples than
    // this; a longer one spaces them further apart.
    static constexpr int64_t MaxSweepSamples = 65536;

    static FTerrainWallsState& Process();

    // False only when WORLD_WALL_COLLISION is exactly "0".
    static bool Enabled();
    static void EnsureLoaded();
    // Whether a wall map was read (it may hold no span).
    static bool IsLoaded();
    static int32_t SpanCount();
    // The point lies in a span of its cell, each span stretched by Margin
    // downwards and upwards.
    static bool IsSolid(const FVector& Point, float Margin);
    static FSweep Sweep(const FVector& From, const FVector& To, float Margin);
};

} // namespace vorel
