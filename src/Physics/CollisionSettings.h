#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vorel
{

class RErederIzuravi;

// One setting of the collision classes: its key, its built-in default as
// text, and what it does. The collision classes read their keys once, from
// the process settings, when they load.
struct FCollisionSettingKey
{
    std::string_view Key;
    std::string_view Default;
    std::string_view Meaning;

    // A path key: its value, or "" when the key is unset or empty.
    std::string Path(const RErederIzuravi& Options) const;
    // A switch tested against "0": on unless the value is exactly "0".
    bool IsOn(const RErederIzuravi& Options) const;
    // A switch tested against "1": on only when the value is exactly "1".
    bool IsOnlyIfOne(const RErederIzuravi& Options) const;
};

// Every key the collision world, the triangle meshes and the terrain read,
// declared once.
namespace CollisionSettings
{
inline constexpr FCollisionSettingKey WorldHullCollision{
    "WORLD_HULL_COLLISION", "on", "off only when exactly \"0\": the map's own hull bake is not loaded"};
inline constexpr FCollisionSettingKey HeightMapHulls{
    "TERRAIN_HEIGHTMAP_HULLS", "", "the map's hull bake; unset: TerrainHeightMap.hulls.bin beside the program"};
inline constexpr FCollisionSettingKey HubHulls{
    "CREATIVE_HUB_HULLS", "", "the creative hub's hull set; unset: CreativeHub.hulls.bin beside the map's bake"};
inline constexpr FCollisionSettingKey HullOwners{
    "TERRAIN_HEIGHTMAP_HULL_OWNERS", "", "the instance-owner file; unset: the bake's name with .hullowners.txt"};
inline constexpr FCollisionSettingKey BuildingActors{
    "TERRAIN_HEIGHTMAP_BUILDING_ACTORS", "",
    "the list of map building actors; unset: world.buildingactors.txt beside the map's bake"};
inline constexpr FCollisionSettingKey HeightMapTris{
    "TERRAIN_HEIGHTMAP_TRIS", "",
    "the complex-as-simple triangle meshes; unset: TerrainHeightMap.tris.bin beside the program"};
inline constexpr FCollisionSettingKey HubTris{
    "CREATIVE_HUB_TRIS", "", "the creative hub's triangles; unset: CreativeHub.tris.bin beside the map's mesh bake"};


// The landscape, the height grids, the wall spans, the complex meshes and the
// walked-ground recorder (process settings, read once each).
inline constexpr FCollisionSettingKey HeightMapLandscape{
    "TERRAIN_HEIGHTMAP_LANDSCAPE", "",
    "the landscape's heightfield bake; unset: TerrainHeightMap.landscape.bin beside the program"};
inline constexpr FCollisionSettingKey HubLandscape{
    "CREATIVE_HUB_LANDSCAPE", "", "the creative hub's heightfields; unset: CreativeHub.landscape.bin beside the map's"};
inline constexpr FCollisionSettingKey HeightMap{
    "TERRAIN_HEIGHTMAP", "", "the landscape height grid; unset: TerrainHeightMap.bin beside the program"};
inline constexpr FCollisionSettingKey HeightMapMeshes{
    "TERRAIN_HEIGHTMAP_MESHES", "", "the placed-mesh height grid; unset: TerrainHeightMap.meshes.bin beside the program"};
inline constexpr FCollisionSettingKey ReloadCheckMs{
    "TERRAIN_RELOAD_CHECK_MS", "2000",
    "least milliseconds between two checks of a height grid's file; a whole number, negative gives the default"};
inline constexpr FCollisionSettingKey LandscapeExact{
    "TERRAIN_LANDSCAPE_EXACT", "on",
    "off only when exactly \"0\": ground heights come from the height grid even where the landscape answers"};
inline constexpr FCollisionSettingKey HeightMapWalls{
    "TERRAIN_HEIGHTMAP_WALLS", "", "the baked wall spans; unset: TerrainHeightMap.walls.bin beside the program"};
inline constexpr FCollisionSettingKey WorldWallCollision{
    "WORLD_WALL_COLLISION", "on", "off only when exactly \"0\": the baked wall spans are not loaded"};
inline constexpr FCollisionSettingKey ProjectileComplex{
    "PROJECTILE_COMPLEX", "on", "off only when exactly \"0\": sweeps asking for complex meshes use the hulls"};
inline constexpr FCollisionSettingKey HeightMapComplex{
    "TERRAIN_HEIGHTMAP_COMPLEX", "", "the complex-mesh bake, tried first; unset: derived from the hull bake's path"};
inline constexpr FCollisionSettingKey GroundTruth{
    "TERRAIN_GROUNDTRUTH", "", "the walked-ground recording file; unset or empty: the recorder is off"};
inline constexpr FCollisionSettingKey GroundTruthCell{
    "TERRAIN_GROUNDTRUTH_CELL", "100", "edge of a recorder cell; a float above 0, else the default"};
inline constexpr FCollisionSettingKey GroundTruthLevel{
    "TERRAIN_GROUNDTRUTH_LEVEL", "150", "least height between two levels of a recorder cell; above 0, else the default"};
inline constexpr FCollisionSettingKey PawnCapsuleHalfHeight{
    "PAWN_CAPSULE_HALF_HEIGHT", "96", "from a pawn's location down to its feet; above 0, else the default"};

// The combined sweep and the moving bodies: read from the world's settings
// at every call (the process settings for a sweep without a world).
inline constexpr FCollisionSettingKey MapDoorLeaves{
    "MAP_DOOR_LEAVES", "on", "off only when exactly \"0\": the combined sweep passes through shut map doors"};
inline constexpr FCollisionSettingKey PhysicsVoxelWalls{
    "PHYSICS_VOXEL_WALLS", "off", "on only when exactly \"1\": the combined sweep also tests the baked wall spans"};
inline constexpr FCollisionSettingKey VehicleRadius{
    "PROJECTILE_VEHICLE_RADIUS", "120", "a vehicle's body radius for the moving-body sweep; unparsable: the default"};
inline constexpr FCollisionSettingKey VehicleHalfHeight{
    "PROJECTILE_VEHICLE_HALFHEIGHT", "60",
    "a vehicle's body half-height for the moving-body sweep; unparsable: the default, below 0: 0"};

inline constexpr FCollisionSettingKey Keys[] = {
    WorldHullCollision, HeightMapHulls,  HubHulls,          HullOwners,        BuildingActors,
    HeightMapTris,      HubTris,         HeightMapLandscape, HubLandscape,     HeightMap,
    HeightMapMeshes,    ReloadCheckMs,   LandscapeExact,    HeightMapWalls,    WorldWallCollision,
    ProjectileComplex,  HeightMapComplex, GroundTruth,      GroundTruthCell,   GroundTruthLevel,
    PawnCapsuleHalfHeight, MapDoorLeaves, PhysicsVoxelWalls, VehicleRadius,    VehicleHalfHeight};
} // namespace CollisionSettings

} // namespace vorel
