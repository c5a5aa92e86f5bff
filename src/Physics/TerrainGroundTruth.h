#pragma once

// stand-in: subsystem 8 (collision and terrain)

// The ground-truth recorder's per-tick entry point (the periodic summary of
// walked ground heights), empty until the recorder lands.

namespace vorel
{

struct TerrainGroundTruth { static void Tick(double) {} };

} // namespace vorel
