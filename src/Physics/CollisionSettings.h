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
};

// Every key the collision world and the triangle meshes read, declared once.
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

inline constexpr FCollisionSettingKey Keys[] = {WorldHullCollision, HeightMapHulls, HubHulls, HullOwners,
                                                BuildingActors,     HeightMapTris,  HubTris};
} // namespace CollisionSettings

} // namespace vorel
