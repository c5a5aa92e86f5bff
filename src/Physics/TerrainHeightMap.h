#pragma once

// stand-in: subsystem 8 (collision and terrain)

#include <optional>

namespace vorel
{

// The baked height grids of the map (the landscape and the placed meshes).
// Not part of the server yet: no grid file exists, so every grid is empty and
// no surface is found, unless a flat ground has been laid in their place.
class TerrainHeightMap
{
public:
    // Reloads the placed-mesh height grid when its file changed; true when it
    // then holds data.
    static bool ReloadPlacedMeshGridIfChanged();
    // The ground height under (X, Y) near Z, searching HalfSize around the
    // point and Margin above it.
    static std::optional<float> GetSurfaceUnder(float X, float Y, float HalfSize, float Z, float Margin);

    // Until the grids are baked, one flat ground at a height can stand in for
    // them (process-wide; none by default). A surface is found under any
    // point not more than Margin below it.
    static void SetFlatGround(std::optional<float> Height);
};

} // namespace vorel
