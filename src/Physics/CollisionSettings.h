#pragma once

#include "Core/Setting.h"

#include <cstdint>

// The keys the collision world, the triangle meshes and the terrain read. The
// loaders read theirs once, from the process settings, when they load; a path
// key unset or empty means the default place.
namespace vorel::CollisionSettings
{

// A float above 0 (white space, sign, ".", exponent and digits grouped with
// "," allowed); absent, unparsable, 0 or below gives the default.
class FPositiveFloatSetting final : public TSetting<float>
{
public:
    FPositiveFloatSetting(std::string_view Key, float Default, std::string_view Meaning);
};

// A whole number of milliseconds, signed 64-bit (white space and a sign
// allowed); absent, unparsable or negative gives the default.
class FMillisecondsSetting final : public TSetting<int64_t>
{
public:
    FMillisecondsSetting(std::string_view Key, int64_t Default, std::string_view Meaning);
};

inline const FSwitchSetting WorldHullCollision{"WORLD_HULL_COLLISION", ESettingSwitch::OnUnlessZero,
                                               "load the map's own hull bake"};
inline const FOptionalTextSetting HeightMapHulls{
    "TERRAIN_HEIGHTMAP_HULLS", "the map's hull bake; unset: TerrainHeightMap.hulls.bin beside the program"};
inline const FOptionalTextSetting HubHulls{
    "CREATIVE_HUB_HULLS", "the creative hub's hull set; unset: CreativeHub.hulls.bin beside the map's bake"};
inline const FOptionalTextSetting HullOwners{
    "TERRAIN_HEIGHTMAP_HULL_OWNERS", "the instance-owner file; unset: the bake's name with .hullowners.txt"};
inline const FOptionalTextSetting BuildingActors{
    "TERRAIN_HEIGHTMAP_BUILDING_ACTORS",
    "the list of map building actors; unset: world.buildingactors.txt beside the map's bake"};
inline const FOptionalTextSetting HeightMapTris{
    "TERRAIN_HEIGHTMAP_TRIS", "the complex-as-simple triangle meshes; unset: TerrainHeightMap.tris.bin beside the "
                              "program"};
inline const FOptionalTextSetting HubTris{
    "CREATIVE_HUB_TRIS", "the creative hub's triangles; unset: CreativeHub.tris.bin beside the map's mesh bake"};

// The landscape, the height grids, the wall spans, the complex meshes and the
// walked-ground recorder (process settings).
inline const FOptionalTextSetting HeightMapLandscape{
    "TERRAIN_HEIGHTMAP_LANDSCAPE",
    "the landscape's heightfield bake; unset: TerrainHeightMap.landscape.bin beside the program"};
inline const FOptionalTextSetting HubLandscape{
    "CREATIVE_HUB_LANDSCAPE", "the creative hub's heightfields; unset: CreativeHub.landscape.bin beside the map's"};
inline const FOptionalTextSetting HeightMap{
    "TERRAIN_HEIGHTMAP", "the landscape height grid; unset: TerrainHeightMap.bin beside the program"};
inline const FOptionalTextSetting HeightMapMeshes{
    "TERRAIN_HEIGHTMAP_MESHES", "the placed-mesh height grid; unset: TerrainHeightMap.meshes.bin beside the program"};
inline const FMillisecondsSetting ReloadCheckMs{
    "TERRAIN_RELOAD_CHECK_MS", 2000,
    "least milliseconds between two checks of a height grid's file for a change; 0: every query checks"};
inline const FSwitchSetting LandscapeExact{
    "TERRAIN_LANDSCAPE_EXACT", ESettingSwitch::OnUnlessZero,
    "ground heights come from the exact landscape where it answers, not from the height grid"};
inline const FOptionalTextSetting HeightMapWalls{
    "TERRAIN_HEIGHTMAP_WALLS", "the baked wall spans; unset: TerrainHeightMap.walls.bin beside the program"};
inline const FSwitchSetting WorldWallCollision{"WORLD_WALL_COLLISION", ESettingSwitch::OnUnlessZero,
                                               "load the baked wall spans"};
inline const FSwitchSetting ProjectileComplex{"PROJECTILE_COMPLEX", ESettingSwitch::OnUnlessZero,
                                              "sweeps that ask for them test the complex meshes of the map"};
inline const FOptionalTextSetting HeightMapComplex{
    "TERRAIN_HEIGHTMAP_COMPLEX", "the complex-mesh bake, tried first; unset: derived from the hull bake's path"};
inline const FOptionalTextSetting GroundTruth{
    "TERRAIN_GROUNDTRUTH", "the walked-ground recording file; unset or empty: the recorder is off"};
inline const FPositiveFloatSetting GroundTruthCell{"TERRAIN_GROUNDTRUTH_CELL", 100.0f,
                                                   "edge of one cell of the walked-ground recorder"};
inline const FPositiveFloatSetting GroundTruthLevel{
    "TERRAIN_GROUNDTRUTH_LEVEL", 150.0f, "least height between two walked levels of one recorder cell"};
inline const FPositiveFloatSetting PawnCapsuleHalfHeight{"PAWN_CAPSULE_HALF_HEIGHT", 96.0f,
                                                         "from a pawn's location down to its feet"};

// The combined sweep and the moving bodies: read from the world's settings
// at every call (the process settings for a sweep without a world).
inline const FSwitchSetting MapDoorLeaves{"MAP_DOOR_LEAVES", ESettingSwitch::OnUnlessZero,
                                          "the combined sweep stops at the leaves of shut map doors"};
inline const FSwitchSetting PhysicsVoxelWalls{"PHYSICS_VOXEL_WALLS", ESettingSwitch::OnOnlyIfOne,
                                              "the combined sweep also tests the baked wall spans"};
inline const FFloatSetting VehicleRadius{"PROJECTILE_VEHICLE_RADIUS", 120.0f,
                                         "a vehicle's body radius in the moving-body sweep"};
inline const FFloatSetting VehicleHalfHeight{"PROJECTILE_VEHICLE_HALFHEIGHT", 60.0f,
                                             "a vehicle's body half-height in the moving-body sweep; below 0: 0"};

} // namespace vorel::CollisionSettings
