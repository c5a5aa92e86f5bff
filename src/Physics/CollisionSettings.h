#pragma once

#include "Core/Setting.h"

// The keys the collision world and the triangle meshes read, once, from the
// process settings, when they load. A path key unset or empty means the
// default place.
namespace vorel::CollisionSettings
{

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

} // namespace vorel::CollisionSettings
