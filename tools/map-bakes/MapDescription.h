#pragma once

#include "MapMath.h"
#include "MapWallTables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel::mapgen
{

// The one synthetic map every bake is written from: a seeded description of
// what stands where (towns of building-kit pieces, trees, rocks, props, the
// large landforms, lakes, ice cliffs, the warmup island and the creative
// hub) and the ground under it. Each bake writer derives its file from this
// description alone and draws no random numbers of its own, so that the
// files agree with each other and a writer added later changes none of the
// others. A feature added later draws from a random stream of its own.

enum class EMapSize
{
    // The whole drop square: about 1,024 shapes placed about 88,000 times.
    Full,
    // A few of each feature near the map centre, for tests.
    Small,
};

enum class EKitMaterial : uint8_t
{
    Wood,
    Stone,
    Metal,
};

// The building kit's piece shapes; walls first.
enum class EKitShape : uint8_t
{
    Solid,
    DoorC,
    WindowC,
    Half,
    Pillar,
    Floor,
    StairW,
    RoofC,
};
inline constexpr int32_t KitShapeCount = 8;
inline constexpr int32_t KitMaterialCount = 3;
inline constexpr int32_t KitLevels = 2;

// The building grid: cells of 512 × 512 units, storeys of 384.
inline constexpr double KitCell = 512.0;
inline constexpr double KitStorey = 384.0;

// One piece of the building kit placed in the map: a map actor of its own.
struct FKitPiece
{
    EKitMaterial Material = EKitMaterial::Wood;
    int32_t Level = 1;
    EKitShape Shape = EKitShape::Solid;
    // The piece's pivot (a wall's bottom centre, a floor's edge centre) on the grid.
    FMapVec Pivot;
    // Quarter turns about Z.
    int32_t Quarters = 0;
    // The actor's name in its level ("PBWA_W1_Solid_C_17").
    std::string Actor;
};

struct FBuilding
{
    // The south-west cell's floor pivot.
    FMapVec Origin;
    int32_t CellsX = 1;
    int32_t CellsY = 1;
    int32_t Storeys = 1;
    EKitMaterial Material = EKitMaterial::Wood;
    int32_t Level = 1;
    std::vector<FKitPiece> Pieces;
    // A balcony on one pillar, standing alone: built so that it falls when
    // its pillar goes.
    bool bFreeStanding = false;
};

// A prop of a town (crates, barrels, fences, cars): one actor, one or more parts.
struct FProp
{
    int32_t Kind = 0;
    std::vector<FMapVec> Parts;
    double Yaw = 0.0;
    std::string Actor;
};

struct FTown
{
    std::string Name;
    // The level package that holds the town's actors.
    std::string Level;
    FMapVec Centre;
    double Radius = 0.0;
    // The flattened ground the town stands on, on the storey grid.
    double BaseZ = 0.0;
    std::vector<FBuilding> Buildings;
    std::vector<FProp> Props;
    // Small props standing on the buildings' floors (one of them, upstairs
    // in the first town, a vending machine).
    std::vector<FProp> FloorProps;
    // Towns with a shadow proxy: one flat shape over them that darkens the
    // ground from afar and that nothing collides with.
    bool bShadowProxy = false;
};

// A small level placed more than once: each copy is a streamed instance of
// the same level package, with the same actor names, at its own place.
struct FLevelCopy
{
    std::string Level;
    uint32_t InstanceId = 0;
    FMapVec Centre;
    std::vector<FProp> Props;
};

// A searchable container a town places: a chest or an ammo box, named in the
// level of its town.
struct FPlacedContainer
{
    // The level's short name (the town's name).
    std::string Level;
    std::string Actor;
    // 'C' a chest, 'A' an ammo box.
    char Kind = 'C';
    FMapVec Location;
};

// A placed actor the server knows only from its table: a vending machine or
// a campfire of a level.
struct FPlacedActor
{
    // The level's package path.
    std::string Level;
    std::string Actor;
    FMapVec Location;
};

// A tree or a rock of the open land.
struct FScatter
{
    int32_t Kind = 0;
    FMapVec Location;
    double Yaw = 0.0;
    FMapVec Scale{1.0, 1.0, 1.0};
    std::string Level;
    std::string Actor;
};

// A spawner of foraged items: one biome's snacks grow in the ring between
// the two radii around it. Query names the placement query the map used; the
// server never reads it.
struct FForagedSpawner
{
    std::string Name;
    FMapVec Location;
    std::string Group;
    double InnerRadius = 0.0;
    double OuterRadius = 0.0;
    std::string Query;
};

// A coconut palm: its class names its canopy, Yaw (degrees) turns it.
struct FPalm
{
    std::string Class;
    FMapVec Base;
    double Yaw = 0.0;
};

struct FTreeKind
{
    std::string Species;
    double TrunkRadius = 0.0;
    double TrunkHeight = 0.0;
    // Canopy spheres as (height of the centre, radius).
    std::vector<std::pair<double, double>> Canopy;
};

struct FRockKind
{
    std::string Name;
    // One or two hulls, each as outward plane normals and distances.
    std::vector<std::vector<FMapPlane>> Hulls;
};

struct FPropKind
{
    std::string Name;
    FMapVec HalfExtents;
    // An octagonal prism (barrels) instead of a box.
    bool bOctagonal = false;
};

// A landform so large that it covers hundreds of grid cells (a mesa top).
struct FLandform
{
    FMapVec Centre;
    FMapVec HalfExtents;
    double Yaw = 0.0;
    std::string Actor;
};

struct FLake
{
    FMapVec Centre;
    double Radius = 0.0;
    double Depth = 0.0;
    // Rings and segments of the bowl; a coarse bowl has triangles over
    // thousands of 512-unit cells.
    int32_t Rings = 0;
    int32_t Segments = 0;
};

// An ice cliff: a jagged wall of triangles along a line, placed one or more times.
struct FCliffKind
{
    double Length = 0.0;
    double Height = 0.0;
    int32_t Segments = 0;
    // Per column of the wall, how far each of its rows juts out.
    std::vector<std::vector<double>> Jut;
};

struct FCliff
{
    int32_t Kind = 0;
    FMapVec Start;
    double Yaw = 0.0;
};

// A hub pad's top lies this far under its portal: a pawn standing on it is
// at the portal's height.
inline constexpr double HubPadBelowPortal = 90.0;

struct FHubArea
{
    // The plaza's centre, its top at Origin.Z.
    FMapVec Origin;
    double HalfSize = 0.0;
    // The pads, each at its top centre.
    std::vector<FMapVec> Plots;
    std::vector<FMapVec> Arches;
};

struct FWarmupIsland
{
    FMapVec Anchor;
    double Radius = 0.0;
    // The server's own warmup start points; the island's ground lies under each.
    std::vector<FMapVec> StartPoints;
    std::vector<FScatter> Trees;
    std::vector<FScatter> Rocks;
};

// Where the terrain is sampled: a square lattice of heights laid out as
// landscape components of ComponentSize vertices a side, neighbouring
// components sharing their edge vertices. The ground height grid's cells are
// the lattice's vertices, so grid and landscape agree where both have data.
struct FTerrainLattice
{
    // Vertex (0, 0); z is 0, heights are absolute.
    double OriginX = 0.0;
    double OriginY = 0.0;
    // The edge of a quad (and of a grid cell).
    double QuadSize = 200.0;
    int32_t ComponentSize = 64;
    int32_t ComponentsX = 0;
    int32_t ComponentsY = 0;

    int32_t VerticesX() const { return ComponentsX * (ComponentSize - 1) + 1; }
    int32_t VerticesY() const { return ComponentsY * (ComponentSize - 1) + 1; }
};

// Open ground that nothing else the map places stands on: the fiend zone
// ("Raruvo Ziv"), flat at BaseZ within Radius and blending into the land
// beyond it. The full map's floor there is its landscape; the small map's
// lattice does not reach so far, so its floor is a slab over the whole area
// the fiends may walk (the hull bake's last placement).
struct FClearing
{
    FMapVec Centre;
    double Radius = 0.0;
    double Blend = 0.0;
    double BaseZ = 0.0;
    // The small map's slab: its top at BaseZ.
    FMapVec SlabCentre;
    FMapVec SlabHalfExtents;
};

// Below the coasts the land falls to this sea floor.
inline constexpr double MapSeaFloor = -600.0;

struct FMapDescription
{
    EMapSize Size = EMapSize::Full;
    uint64_t Seed = 0;
    // The map centre and the half extent of the drop square around it.
    FMapVec Centre{32256.0, -25600.0, 1536.0};
    double DropHalfExtent = 110000.0;

    std::vector<FTreeKind> TreeKinds;
    std::vector<FRockKind> RockKinds;
    std::vector<FPropKind> PropKinds;
    std::vector<FCliffKind> CliffKinds;

    std::vector<FTown> Towns;
    // The camp level, loaded twice.
    std::vector<FLevelCopy> LevelCopies;
    // The same count of each kind on both map sizes: the server's table of
    // placed containers has one row for each.
    std::vector<FPlacedContainer> Containers;
    // The floor-loot spawn points in their significant order (whole units),
    // the vending machines and the campfires: the same counts on both sizes.
    std::vector<FMapVec> FloorLoot;
    std::vector<FPlacedActor> VendingMachines;
    std::vector<FPlacedActor> Campfires;
    // The foraged-item spawners (228, by biome) and the coconut palms (136,
    // by class), on open land: the same counts on both sizes.
    std::vector<FForagedSpawner> ForagedSpawners;
    std::vector<FPalm> Palms;
    std::vector<FScatter> Trees;
    std::vector<FScatter> Rocks;
    std::vector<FLandform> Landforms;
    std::vector<FLake> Lakes;
    std::vector<FCliff> Cliffs;
    FWarmupIsland Island;
    FClearing Clearing;
    FHubArea Hub;
    // The drop square and the warmup island; the creative hub's own area.
    FTerrainLattice Terrain;
    FTerrainLattice HubTerrain;
    // The map's wall tables (the full map's only: the server compiles them in).
    FMapWalls Walls;

    // The ground height at (X, Y): the land inside the drop square falling
    // below 0 at the coasts, towns flattened to their base, lakes sunk, the
    // clearing flattened to its base, the warmup island under its start
    // points, sea elsewhere.
    double GroundHeight(double X, double Y) const;
    // Within Margin of the clearing's flat ground or its blend.
    bool InClearing(double X, double Y, double Margin) const;
    // The same without the towns' flattening (where a town is put).
    double NaturalHeight(double X, double Y) const;
    // The creative hub's ground: just under its plaza, rising to a rim
    // beyond it.
    double HubGroundHeight(double X, double Y) const;
};

FMapDescription DescribeMap(EMapSize Size);

// The prop kind of the towns' fire hydrants: their actors are "Prop_" and
// this name and a number, which the server tells a hydrant by.
inline constexpr const char* HydrantKindName = "FireHydrant";

// "PBWA_" + material code + level + "_" + shape: the kit piece's class name.
// A wall of the kit: solid, door, window or half.
bool IsKitWallShape(EKitShape Shape);
// How many of the full map's town walls keep the kit's name (see
// NameTownWalls): the wall key list holds 1,129 keys that begin "PBWA", and
// the small map's kit walls and a few of the list's own walls take the rest.
inline constexpr int32_t KitNamedWalls = 1000;
std::string KitClassName(EKitMaterial Material, int32_t Level, EKitShape Shape);

} // namespace vorel::mapgen
