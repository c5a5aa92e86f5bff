#include "IslandLayout.h"

#include "MapRandom.h"

#include "Game/Creative/CreativeIslandTemplateRows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace vorel::mapgen
{

namespace
{
// The islands draw from a stream of their own, the same on both map sizes.
constexpr uint64_t IslandSeed = 0x15A1D5EEDull;
// The lattice around a level's origin: 4 x 4 components of 32 quads of 400,
// covering the whole plot box (28,160 either side of its centre).
constexpr int32_t IslandComponents = 4;
constexpr int32_t IslandComponentSize = 33;
constexpr double IslandQuad = 400.0;
// How far the ground falls beyond the island's flat top.
constexpr double IslandDrop = 3000.0;
// The high sky starts of the two level sizes, and how far above its return
// portal the point beside it lies (the default template's own step).
constexpr double HighOf60 = 30288.0;
constexpr double HighOf105 = 30080.0;
constexpr double BesidePortalZ = 83.3;

double Tenths(double V) { return std::floor(V * 10.0 + 0.5) / 10.0; }

std::string WorldOf(std::string_view Level) { return std::string(Level.substr(Level.rfind('/') + 1)); }

bool IsSmallLevel(std::string_view Level) { return Level.find("/60x60/") != std::string_view::npos; }

// One level's ground: a flat top at Ground out to Radius (a square's
// half side), falling by IslandDrop over the next 6,000.
struct FIslandGround
{
    double Ground = 0.0;
    double Radius = 0.0;

    double At(double X, double Y) const
    {
        const double D = std::max(std::fabs(X), std::fabs(Y));
        const double T = std::clamp((D - Radius) / 6000.0, 0.0, 1.0);
        return Ground - IslandDrop * T * T * (3.0 - 2.0 * T);
    }
};

FIslandPoints DefaultPoints()
{
    FIslandPoints Points;
    Points.bHasReturnPortal = true;
    Points.ReturnPortalAt = {CreativeDefaultReturnPortalAt[0], CreativeDefaultReturnPortalAt[1],
                             CreativeDefaultReturnPortalAt[2]};
    for (const auto& P : CreativeDefaultSkyStarts) Points.SkyStarts.push_back({P[0], P[1], P[2]});
    return Points;
}

FIslandPoints DrawPoints(FMapRandom& Random, const FCreativeIslandTemplateRow& Row, double Ground)
{
    FIslandPoints Points;
    Points.bHasReturnPortal = !Row.ReturnPortal.empty();
    const int32_t High = Row.SkyStartCount - (Points.bHasReturnPortal ? 1 : 0);
    if (High != 16 && High != 32) throw std::logic_error("map bakes: island template " + std::string(Row.Name) +
                                                         " has neither 16 nor 32 high sky starts");
    const double Z = IsSmallLevel(Row.Level) ? HighOf60 : HighOf105;
    const double CentreX = Random.Range(-600.0, 600.0);
    const double CentreY = Random.Range(-8600.0, -7400.0);
    for (int32_t Index = 0; Index < High; ++Index)
        Points.SkyStarts.push_back({Tenths(CentreX + Random.Range(-520.0, 920.0)),
                                    Tenths(CentreY + Random.Range(-520.0, 520.0)), Z});
    if (Points.bHasReturnPortal)
    {
        Points.ReturnPortalAt = {Tenths(Random.Range(-400.0, 400.0)), Tenths(Random.Range(-14800.0, -13600.0)),
                                 Tenths(Ground)};
        Points.SkyStarts.push_back({Tenths(Points.ReturnPortalAt.X + Random.Range(-60.0, 60.0)),
                                    Tenths(Points.ReturnPortalAt.Y + Random.Range(480.0, 600.0)),
                                    Tenths(Ground + BesidePortalZ)});
    }
    return Points;
}

FIslandBake BakeFor(FMapRandom& Random, std::string World, const FIslandGround& Ground)
{
    FIslandBake Bake;
    Bake.World = std::move(World);
    FTerrainLattice Lattice;
    Lattice.QuadSize = IslandQuad;
    Lattice.ComponentSize = IslandComponentSize;
    Lattice.ComponentsX = Lattice.ComponentsY = IslandComponents;
    Lattice.OriginX = Lattice.OriginY = -0.5 * IslandComponents * (IslandComponentSize - 1) * IslandQuad;
    Bake.Landscape = LandscapeComponents(Lattice, [&](double X, double Y) { return Ground.At(X, Y); });

    // A rock on the island's top, away from the sky starts and the portal.
    const FMapVec RockAt{Random.Range(2000.0, 6000.0), Random.Range(1000.0, 6000.0), Ground.Ground};
    const FMapVec Half{Random.Range(300.0, 600.0), Random.Range(300.0, 600.0), Random.Range(400.0, 900.0)};
    FHullShape Rock;
    Rock.Key = "island rock";
    Rock.Min = {-Half.X, -Half.Y, -100.0};
    Rock.Max = {Half.X, Half.Y, Half.Z};
    Rock.Hulls.push_back(FMapHull::Box(Rock.Min, Rock.Max));
    Bake.Hulls.Shapes.push_back(std::move(Rock));
    Bake.Hulls.Placements.push_back({0, RockAt, {}, {1.0, 1.0, 1.0}, "", false});

    // A ramp up onto a ledge, as a triangle mesh.
    FTriangleMesh Ramp;
    const double Rise = Random.Range(300.0, 500.0);
    Ramp.Vertices = {{0.0, -400.0, 0.0}, {1600.0, -400.0, Rise}, {1600.0, 400.0, Rise}, {0.0, 400.0, 0.0}};
    Ramp.Indices = {0, 1, 2, 0, 2, 3};
    Bake.Triangles.Meshes.push_back(std::move(Ramp));
    Bake.Triangles.Placements.push_back(
        {0, {Random.Range(-6000.0, -2000.0), Random.Range(1000.0, 6000.0), Ground.Ground}, {}, {1.0, 1.0, 1.0}});
    return Bake;
}
} // namespace

FIslandLayout LayOutIslands()
{
    FIslandLayout Layout;
    const std::string_view DefaultLevel = CreativeIslandTemplateRows[CreativeDefaultTemplateRow].Level;
    std::map<std::string_view, size_t> FirstRowOfLevel;
    Layout.Rows.resize(CreativeIslandTemplateRows.size());
    // The default level first, so that its ground lies under the server's points.
    std::vector<size_t> Order{CreativeDefaultTemplateRow};
    for (size_t Row = 0; Row < CreativeIslandTemplateRows.size(); ++Row)
        if (Row != CreativeDefaultTemplateRow) Order.push_back(Row);
    for (const size_t Row : Order)
    {
        const FCreativeIslandTemplateRow& Template = CreativeIslandTemplateRows[Row];
        if (const auto Found = FirstRowOfLevel.find(Template.Level); Found != FirstRowOfLevel.end())
        {
            const FIslandPoints& Shared = Layout.Rows[Found->second];
            if (Shared.bHasReturnPortal != !Template.ReturnPortal.empty() ||
                Shared.SkyStarts.size() != size_t(Template.SkyStartCount))
                throw std::logic_error("map bakes: island templates of " + std::string(Template.Level) +
                                       " differ in their points");
            Layout.Rows[Row] = Shared;
            continue;
        }
        FirstRowOfLevel.emplace(Template.Level, Row);
        const std::string World = WorldOf(Template.Level);
        FMapRandom Random(IslandSeed, "island " + World);
        FIslandGround Ground;
        Ground.Radius = IsSmallLevel(Template.Level) ? 14000.0 : 22000.0;
        Ground.Ground = Template.Level == DefaultLevel ? CreativeDefaultReturnPortalAt[2] : Tenths(Random.Range(6200.0, 6900.0));
        Layout.Rows[Row] = Template.Level == DefaultLevel ? DefaultPoints() : DrawPoints(Random, Template, Ground.Ground);
        if (World != CreativeIslandWithoutBakes) Layout.Bakes.push_back(BakeFor(Random, World, Ground));
    }
    return Layout;
}

std::string IslandTemplatePointsSource(const FIslandLayout& Layout)
{
    const auto Float = [](double V) {
        char Text[32];
        std::snprintf(Text, sizeof Text, "%.1ff", V);
        return std::string(Text);
    };
    const auto Point = [&](const FMapVec& P) { return "{" + Float(P.X) + ", " + Float(P.Y) + ", " + Float(P.Z) + "}"; };
    std::string Out = "// Written by vorel-map-bakes --island-template-points from the island layout; not committed.\n\n"
                      "#include \"Game/Creative/CreativeIslandTemplatePoints.h\"\n\n#include <array>\n#include <optional>\n#include <stdexcept>\n#include <string>\n\n"
                      "namespace vorel\n{\n\nnamespace\n{\n";
    for (size_t Row = 0; Row < Layout.Rows.size(); ++Row)
    {
        Out += "constexpr std::array<float, 3> SkyStarts" + std::to_string(Row) + "[] = {\n";
        for (const FMapVec& P : Layout.Rows[Row].SkyStarts) Out += "    " + Point(P) + ",\n";
        Out += "};\n";
    }
    Out += "const FCreativeIslandTemplatePoints Rows[] = {\n";
    for (size_t Row = 0; Row < Layout.Rows.size(); ++Row)
    {
        const FIslandPoints& Points = Layout.Rows[Row];
        Out += "    {" +
               (Points.bHasReturnPortal ? "std::array<float, 3>" + Point(Points.ReturnPortalAt) : std::string("std::nullopt")) +
               ", SkyStarts" + std::to_string(Row) + "},\n";
    }
    Out += "};\n} // namespace\n\n"
           "const FCreativeIslandTemplatePoints& GeneratedIslandTemplatePoints(size_t Row)\n{\n"
           "    if (Row >= std::size(Rows)) throw std::out_of_range(\"no island template row \" + std::to_string(Row));\n"
           "    return Rows[Row];\n}\n\n} // namespace vorel\n";
    return Out;
}

} // namespace vorel::mapgen
