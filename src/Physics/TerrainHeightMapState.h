#pragma once

#include "Core/ErederIzuravi.h"
#include "Physics/TerrainHeightMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class FLandscapeCollisionState;

// The two height grids of one process and the exact landscape they defer
// to. TerrainHeightMap's static operations are this class's members on the
// process's instance.
class FTerrainHeightMapState
{
public:
    // The probe of the exact landscape starts this high.
    static constexpr float LandscapeProbeZ = 1000000.0f;

    // Options are the process settings, read here, once; ProgramFolder is
    // where the default grids are looked for. Landscape, when given, is the
    // exact landscape that LandscapeAt asks first.
    FTerrainHeightMapState(const RErederIzuravi& Options, std::string_view ProgramFolder,
                           FLandscapeCollisionState* Landscape);

    TerrainHeightMap::Grid Landscape;
    TerrainHeightMap::Grid PlacedMeshes;

    std::optional<float> LandscapeAt(float X, float Y);
    std::optional<float> Highest(TerrainHeightMap::Grid& Of, float X, float Y, float HalfSize, float MaxZ);
    std::optional<float> GetSurfaceUnder(float X, float Y, float HalfSize, float Z, float Margin);

private:
    // The exact landscape's ground, when it is in use and answers.
    std::optional<float> ExactAt(float X, float Y);

    FLandscapeCollisionState* const Exact;
    const bool bExact;
};

} // namespace vorel
