#pragma once

#include "MapDescription.h"

#include <cstdint>
#include <vector>

namespace vorel::mapgen
{

// The complex-as-simple meshes of the map (lakes' bowls, ice cliffs) and of
// the creative hub, as the triangle-mesh bakes carry them.
struct FTriangleMesh
{
    std::vector<FMapVec> Vertices;
    // Every three consecutive indices form a triangle.
    std::vector<int32_t> Indices;
};

struct FTrianglePlacement
{
    int32_t Mesh = 0;
    FMapVec Translation;
    FMapQuat Rotation;
    FMapVec Scale{1.0, 1.0, 1.0};
};

struct FTriangleSet
{
    std::vector<FTriangleMesh> Meshes;
    std::vector<FTrianglePlacement> Placements;
};

struct FTriangleLayout
{
    FTriangleSet Map;
    FTriangleSet Hub;
};

FTriangleLayout LayOutTriangles(const FMapDescription& Map);

} // namespace vorel::mapgen
