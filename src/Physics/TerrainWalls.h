#pragma once

// stand-in: subsystem 8 (collision and terrain)

#include <cstdint>

namespace vorel
{

// The baked voxel wall map. Not part of the server yet: nothing loads, so the
// map reports itself as not loaded with no spans.
class TerrainWalls
{
public:
    // Loads the wall map once per process.
    static void EnsureLoaded();
    static bool IsLoaded();
    static int32_t SpanCount();
};

} // namespace vorel
