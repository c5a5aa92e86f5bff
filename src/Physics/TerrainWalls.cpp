// stand-in: subsystem 8 (collision and terrain)

#include "Physics/TerrainWalls.h"

namespace vorel
{

void TerrainWalls::EnsureLoaded() {}
bool TerrainWalls::IsLoaded() { return false; }
int32_t TerrainWalls::SpanCount() { return 0; }

} // namespace vorel
