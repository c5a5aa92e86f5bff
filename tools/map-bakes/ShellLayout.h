#pragma once

#include "HullLayout.h"
#include "MapDescription.h"
#include "TriangleLayout.h"

#include <cstdint>
#include <vector>

namespace vorel::mapgen
{

// The shells of the map's buildings as the bakes beside the hull bake carry
// them: the walls as vertical spans over a fine grid of columns, and every
// kit piece as its render triangles standing in for its hull. Derived from
// the description and the hull layout alone.

// One solid span of a column: the cell is column + row × the map's width.
struct FWallSpan
{
    int32_t Cell = 0;
    int16_t Bottom = 0;
    int16_t Top = 0;
};

struct FWallMap
{
    // 32-unit cells, their centres on the building grid's lines, so that a
    // kit wall lies along one row or column of cells.
    static constexpr double Cell = 32.0;

    double OriginX = 0.0;
    double OriginY = 0.0;
    int32_t Width = 1;
    int32_t Height = 1;
    // Sorted by cell, spans of one cell bottom first; touching spans merged.
    std::vector<FWallSpan> Spans;
};

// The render meshes of the kit, one per kit shape in catalogue order, and
// for each placement of the map's hull bake the mesh that replaces its hull
// (-1 for everything that is not a kit piece).
struct FComplexSet
{
    std::vector<FTriangleMesh> Meshes;
    std::vector<int32_t> InstanceMesh;
};

FWallMap LayOutWalls(const FMapDescription& Map);
FComplexSet LayOutComplex(const FHullLayout& Hulls);

// The faces of a convex part as triangles, wound counter-clockwise seen from
// outside; each face has vertices of its own.
void AppendFaces(const FMapHull& Part, FTriangleMesh& Mesh);

} // namespace vorel::mapgen
