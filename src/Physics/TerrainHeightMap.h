#pragma once

#include <optional>

namespace vorel
{

// The baked height grids of the map (the landscape and the placed meshes).
// Not part of the server yet: no grid file exists, so every grid is empty and
// no surface is found.
class TerrainHeightMap
{
public:
    // Reloads the placed-mesh height grid when its file changed; true when it
    // then holds data.
    static bool ReloadPlacedMeshGridIfChanged();
    // The ground height under (X, Y) near Z, searching HalfSize around the
    // point and Margin above it.
    static std::optional<float> GetSurfaceUnder(float X, float Y, float HalfSize, float Z, float Margin);
};

} // namespace vorel
