// Writes the synthetic map's bakes: every file the server loads for the map,
// from one seeded description, so that they agree with each other.
//
//   vorel-map-bakes OUTPUT_DIR [--small]
//   vorel-map-bakes --foundation-rows FILE
//   vorel-map-bakes --harvest-rows FILE
//   vorel-map-bakes --wall-rows FILE
//   vorel-map-bakes --vehicle-spawner-rows FILE
//   vorel-map-bakes --zipline-rows FILE
//   vorel-map-bakes --island-template-points FILE
//
// The full map goes beside the server; --small writes the few-of-everything
// map the tests load. --foundation-rows writes the full map's table of
// dynamic foundations as the C++ source the server compiles in;
// --harvest-rows the harvest tables of both map sizes' actors, the same way;
// --wall-rows the full map's wall keys, wall placements and door leaves;
// --vehicle-spawner-rows the full map's vehicle spawners;
// --zipline-rows the full map's 68 ziplines;
// --island-template-points the creative island templates' sky starts and
// return portals, which lie on the island bakes both map sizes write into
// CreativeIslands/.

#include "BakeWriters.h"
#include "FoundationLayout.h"
#include "HarvestTables.h"
#include "HullLayout.h"
#include "IslandLayout.h"
#include "MapDescription.h"
#include "PropLayout.h"
#include "ShellLayout.h"
#include "TerrainLayout.h"
#include "TriangleLayout.h"
#include "VehicleSpawnerLayout.h"
#include "ZiplineLayout.h"

#include <filesystem>
#include <iostream>
#include <string>

using namespace vorel::mapgen;

namespace
{
// A C++ source the server compiles in, made by MakeSource, at Path.
template <typename FMakeSource>
int WriteSource(const std::string& Path, FMakeSource&& MakeSource)
{
    try
    {
        const std::string Source = MakeSource();
        FBakeBytes Out;
        for (const char C : Source) Out.Raw8(uint8_t(C));
        const std::filesystem::path Folder = std::filesystem::path(Path).parent_path();
        if (!Folder.empty()) std::filesystem::create_directories(Folder);
        Out.WriteTo(Path);
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << "vorel-map-bakes: " << Error.what() << "\n";
        return 1;
    }
}

int WriteFoundationRows(const std::string& Path)
{
    return WriteSource(Path, [] { return FoundationRowsSource(LayOutFoundations(DescribeMap(EMapSize::Full))); });
}

int WriteHarvestRows(const std::string& Path)
{
    return WriteSource(Path, [] {
        return HarvestRowsSource(LayOutHarvestTables(DescribeMap(EMapSize::Full), DescribeMap(EMapSize::Small)));
    });
}

int WriteIslandTemplatePoints(const std::string& Path)
{
    return WriteSource(Path, [] { return IslandTemplatePointsSource(LayOutIslands()); });
}

// Each island level's three bakes in Output/CreativeIslands, with a list of
// what was written.
void WriteIslandBakes(const std::string& Output)
{
    const std::filesystem::path Folder = std::filesystem::path(Output) / "CreativeIslands";
    std::filesystem::create_directories(Folder);
    std::string Listing = "# island level\tlandscape components\thull placements\ttriangle placements\n";
    for (const FIslandBake& Bake : LayOutIslands().Bakes)
    {
        LandscapeBake(Bake.Landscape).WriteTo((Folder / (Bake.World + ".landscape.bin")).string());
        HullBake(Bake.Hulls).WriteTo((Folder / (Bake.World + ".hulls.bin")).string());
        TriangleBake(Bake.Triangles).WriteTo((Folder / (Bake.World + ".tris.bin")).string());
        Listing += Bake.World + "\t" + std::to_string(Bake.Landscape.size()) + "\t" +
                   std::to_string(Bake.Hulls.Placements.size()) + "\t" +
                   std::to_string(Bake.Triangles.Placements.size()) + "\n";
    }
    FBakeBytes Out;
    for (const char C : Listing) Out.Raw8(uint8_t(C));
    Out.WriteTo((Folder / "CreativeIslands.txt").string());
}

int WriteWallRows(const std::string& Path)
{
    return WriteSource(Path, [] { return MapWallRowsSource(DescribeMap(EMapSize::Full).Walls); });
}

int WriteVehicleSpawnerRows(const std::string& Path)
{
    return WriteSource(Path, [] {
        const FMapDescription Map = DescribeMap(EMapSize::Full);
        return VehicleSpawnerRowsSource(LayOutVehicleSpawners(Map, LayOutFoundations(Map)));
    });
}

int WriteZiplineRows(const std::string& Path)
{
    return WriteSource(Path, [] { return ZiplineRowsSource(LayOutZiplines(DescribeMap(EMapSize::Full))); });
}
} // namespace

int main(int Count, char** Arguments)
{
    std::string Output;
    EMapSize Size = EMapSize::Full;
    if (Count == 3 && std::string(Arguments[1]) == "--foundation-rows")
        return WriteFoundationRows(Arguments[2]);
    if (Count == 3 && std::string(Arguments[1]) == "--harvest-rows") return WriteHarvestRows(Arguments[2]);
    if (Count == 3 && std::string(Arguments[1]) == "--wall-rows") return WriteWallRows(Arguments[2]);
    if (Count == 3 && std::string(Arguments[1]) == "--vehicle-spawner-rows") return WriteVehicleSpawnerRows(Arguments[2]);
    if (Count == 3 && std::string(Arguments[1]) == "--zipline-rows") return WriteZiplineRows(Arguments[2]);
    if (Count == 3 && std::string(Arguments[1]) == "--island-template-points")
        return WriteIslandTemplatePoints(Arguments[2]);
    for (int Index = 1; Index < Count; ++Index)
    {
        const std::string Argument = Arguments[Index];
        if (Argument == "--small")
            Size = EMapSize::Small;
        else if (Output.empty() && !Argument.starts_with("--"))
            Output = Argument;
        else
        {
            std::cerr << "usage: vorel-map-bakes OUTPUT_DIR [--small] | --foundation-rows FILE | --harvest-rows FILE\n"
                         "       | --wall-rows FILE | --vehicle-spawner-rows FILE | --zipline-rows FILE\n"
                         "       | --island-template-points FILE\n";
            return 2;
        }
    }
    if (Output.empty())
    {
        std::cerr << "usage: vorel-map-bakes OUTPUT_DIR [--small] | --foundation-rows FILE | --harvest-rows FILE\n"
                         "       | --wall-rows FILE | --vehicle-spawner-rows FILE | --zipline-rows FILE\n"
                         "       | --island-template-points FILE\n";
        return 2;
    }
    try
    {
        std::filesystem::create_directories(Output);
        const FMapDescription Map = DescribeMap(Size);
        const FHullLayout Hulls = LayOutHulls(Map);
        const FTriangleLayout Triangles = LayOutTriangles(Map);
        const FTerrainLayout Terrain = LayOutTerrain(Map, Hulls);
        const FWallMap Walls = LayOutWalls(Map);
        const FComplexSet Complex = LayOutComplex(Hulls);
        const auto In = [&](const char* Name) { return (std::filesystem::path(Output) / Name).string(); };

        HullBake(Hulls.Map).WriteTo(In("TerrainHeightMap.hulls.bin"));
        HullOwners(Hulls.Map).WriteTo(In("TerrainHeightMap.hullowners.txt"));
        BuildingActors(Hulls.Map).WriteTo(In("world.buildingactors.txt"));
        PlacedContainers(Map.Containers).WriteTo(In("PlacedContainers.txt"));
        FloorLootPoints(Map.FloorLoot).WriteTo(In("FloorLootPoints.bin"));
        PlacedActors(Map.VendingMachines).WriteTo(In("VendingMachines.txt"));
        PlacedActors(Map.Campfires).WriteTo(In("Campfires.txt"));
        ForagedSpawners(Map.ForagedSpawners).WriteTo(In("ForagedSpawners.txt"));
        CoconutPalms(Map.Palms).WriteTo(In("CoconutPalms.txt"));
        HullBake(Hulls.Hub).WriteTo(In("CreativeHub.hulls.bin"));
        TriangleBake(Triangles.Map).WriteTo(In("TerrainHeightMap.tris.bin"));
        TriangleBake(Triangles.Hub).WriteTo(In("CreativeHub.tris.bin"));
        LandscapeBake(Terrain.Landscape).WriteTo(In("TerrainHeightMap.landscape.bin"));
        LandscapeBake(Terrain.HubLandscape).WriteTo(In("CreativeHub.landscape.bin"));
        HeightGridBake(Terrain.Ground).WriteTo(In("TerrainHeightMap.bin"));
        HeightGridBake(Terrain.PlacedMeshes).WriteTo(In("TerrainHeightMap.meshes.bin"));
        WallBake(Walls).WriteTo(In("TerrainHeightMap.walls.bin"));
        ComplexBake(Complex).WriteTo(In("TerrainHeightMap.complex.bin"));
        const FPropSet Props = LayOutProps(Map, Hulls);
        PropBake(Props).WriteTo(In("TerrainHeightMap.props.bin"));
        const FTransformSet Transforms = LayOutTransforms(Props, Terrain);
        TransformBake(Transforms).WriteTo(In("world.transforms.bin"));
        WriteIslandBakes(Output);

        size_t TriangleCount = 0;
        for (const FTrianglePlacement& Placement : Triangles.Map.Placements)
            TriangleCount += Triangles.Map.Meshes[size_t(Placement.Mesh)].Indices.size() / 3;
        size_t Buildings = 0;
        for (const FTown& Town : Map.Towns) Buildings += Town.Buildings.size();
        std::cout << "map bakes (" << (Size == EMapSize::Full ? "full" : "small") << ") in " << Output << ": "
                  << Hulls.Map.Shapes.size() << " shapes placed " << Hulls.Map.Placements.size() << " times ("
                  << Map.Towns.size() << " towns of " << Buildings << " buildings, " << Map.Trees.size() << " trees, "
                  << Map.Rocks.size() << " rocks, " << Map.Landforms.size() << " landforms, "
                  << Map.Containers.size() << " containers), " << Map.Lakes.size()
                  << " lakes and " << Map.Cliffs.size() << " cliffs of " << TriangleCount << " triangles; hub "
                  << Hulls.Hub.Placements.size() << " placements; landscape " << Terrain.Landscape.size()
                  << " components (hub " << Terrain.HubLandscape.size() << "), height grids "
                  << Terrain.Ground.Width << "x" << Terrain.Ground.Height << ", " << Walls.Spans.size()
                  << " wall spans, " << Complex.Meshes.size() << " complex meshes; " << Props.Records.size()
                  << " prop records in " << Props.Packages.size() << " packages, " << Transforms.Placements.size()
                  << " component placements\n";
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cerr << "vorel-map-bakes: " << Error.what() << "\n";
        return 1;
    }
}
