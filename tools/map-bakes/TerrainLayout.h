#pragma once

#include "HullLayout.h"
#include "MapDescription.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vorel::mapgen
{

// The terrain as its bakes carry it: the landscape's heightfield components
// (of the map and of the creative hub) and the two height grids, the ground
// and the tops of the placed buildings and rocks. Derived from the
// description and the hull layout alone.

// One heightfield component: Size × Size raw heights, 32768 being height 0
// and 128 steps one local unit, which Scale.Z turns into world units.
struct FLandscapeComponent
{
    FMapVec Location;
    FMapQuat Rotation;
    FMapVec Scale{1.0, 1.0, 1.0};
    int32_t Size = 0;
    std::vector<uint16_t> Heights;
};

// A grid of whole-unit heights, cell (0, 0) centred on the origin;
// NoData where nothing is.
struct FHeightGrid
{
    static constexpr int16_t NoData = -32768;

    double OriginX = 0.0;
    double OriginY = 0.0;
    double CellSize = 1.0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Row by row, row 0 first.
    std::vector<int16_t> Cells;
};

struct FTerrainLayout
{
    std::vector<FLandscapeComponent> Landscape;
    std::vector<FLandscapeComponent> HubLandscape;
    FHeightGrid Ground;
    FHeightGrid PlacedMeshes;
};

// World units per local unit of a component's heights: local heights span
// -256 to 256, so the ground may lie 8,192 units either side of 0.
inline constexpr double LandscapeHeightScale = 32.0;

FTerrainLayout LayOutTerrain(const FMapDescription& Map, const FHullLayout& Hulls);

// The landscape components of a lattice whose ground is Height (x, y), as
// the map's are made (components wholly on the sea floor left out).
std::vector<FLandscapeComponent> LandscapeComponents(const FTerrainLattice& Lattice,
                                                     const std::function<double(double, double)>& Height);

} // namespace vorel::mapgen
