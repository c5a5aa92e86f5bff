#include "Physics/TerrainHeightMap.h"

namespace vorel
{

bool TerrainHeightMap::ReloadPlacedMeshGridIfChanged() { return false; }

std::optional<float> TerrainHeightMap::GetSurfaceUnder(float, float, float, float, float) { return std::nullopt; }

} // namespace vorel
