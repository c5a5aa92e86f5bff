// stand-in: subsystem 8 (collision and terrain)

#include "Physics/TerrainHeightMap.h"

#include <atomic>
#include <limits>

namespace vorel
{

namespace
{

// NaN while no flat ground is laid.
std::atomic<float> TerrainFlatGround{std::numeric_limits<float>::quiet_NaN()};

} // namespace

bool TerrainHeightMap::ReloadPlacedMeshGridIfChanged() { return false; }

std::optional<float> TerrainHeightMap::GetSurfaceUnder(float, float, float, float Z, float Margin)
{
    const float Ground = TerrainFlatGround.load(std::memory_order_relaxed);
    if (Ground != Ground || Ground > Z + Margin) return std::nullopt;
    return Ground;
}

void TerrainHeightMap::SetFlatGround(std::optional<float> Height)
{
    TerrainFlatGround.store(Height ? *Height : std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
}

} // namespace vorel
