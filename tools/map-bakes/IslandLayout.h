#pragma once

#include "HullLayout.h"
#include "TerrainLayout.h"
#include "TriangleLayout.h"

#include <string>
#include <vector>

namespace vorel::mapgen
{

// The creative island levels: for each island level of the server's island
// templates but one, a landscape, a hull and a triangle bake around the
// level's own origin (the server moves them onto a plot), and for every
// template row the sky starts and return-portal point, on that ground. Rows
// that share a level share its points; the default template's points are the
// server's own, and its level's ground is laid under them. The same on both
// map sizes, so the test map's islands are the server's.
struct FIslandPoints
{
    bool bHasReturnPortal = false;
    FMapVec ReturnPortalAt;
    std::vector<FMapVec> SkyStarts;
};

struct FIslandBake
{
    // The level's last path segment, which names the bake files.
    std::string World;
    std::vector<FLandscapeComponent> Landscape;
    FHullSet Hulls;
    FTriangleSet Triangles;
};

struct FIslandLayout
{
    // One per template row, in the table's order.
    std::vector<FIslandPoints> Rows;
    std::vector<FIslandBake> Bakes;
};

FIslandLayout LayOutIslands();

// The server's table of generated template points, as C++ source.
std::string IslandTemplatePointsSource(const FIslandLayout& Layout);

} // namespace vorel::mapgen
