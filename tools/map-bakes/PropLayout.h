#pragma once

#include "BakeBytes.h"
#include "HullLayout.h"
#include "MapDescription.h"
#include "TerrainLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorel::mapgen
{

// The map's destructible actors as the prop bake carries them, and the
// component transforms of every baked actor and landscape component, derived
// from the description and the hull layout: each record's bounds are the
// union of its owner's hull placements near its pivot, so the prop bake and
// the hull bake agree.

// The prop bake's flag bits.
inline constexpr uint8_t PropDestroyOnPlacement = 0x01;
inline constexpr uint8_t PropDoNotBlock = 0x02;
inline constexpr uint8_t PropForceBlock = 0x04;
inline constexpr uint8_t PropUseCentroid = 0x08;
inline constexpr uint8_t PropNoHarvest = 0x10;
inline constexpr uint8_t PropNotBuildingActor = 0x20;

// The piece kinds, as the server numbers them.
enum class EPropKind : uint8_t
{
    Other = 0,
    Wall = 1,
    Floor = 2,
    Stairs = 3,
    Roof = 4,
    Pillar = 5,
    Corner = 6,
    PropWall = 7,
    PropCorner = 8,
};

struct FPropRecord
{
    int32_t Package = 0;
    FMapVec Location;
    double RadiusXY = 0.0;
    double CenterZ = 0.0;
    double HalfZ = 0.0;
    double Yaw = 0.0;
    EPropKind Kind = EPropKind::Other;
    uint8_t Flags = 0;
    FMapVec CentroidOffset;
    int32_t Pattern = -1;
    std::string Name;
    bool bHasInstance = false;
    uint32_t InstanceId = 0;
};

struct FPropSet
{
    std::vector<std::string> Packages;
    // The connectivity table's map-only pattern names the records use.
    std::vector<std::string> Patterns;
    std::vector<FPropRecord> Records;
};

struct FComponentPlacement
{
    int32_t Package = 0;
    FMapVec Translation;
    FMapQuat Rotation;
    FMapVec Scale{1.0, 1.0, 1.0};
    // Actor name, ".", component name.
    std::string Name;
};

struct FTransformSet
{
    std::vector<std::string> Packages;
    std::vector<FComponentPlacement> Placements;
};

// Throws std::logic_error when a record breaks a rule the server relies on
// (a prop without a hull instance within 1,500 of its pivot, two props of
// one name in one level copy, a pattern the table lacks).
FPropSet LayOutProps(const FMapDescription& Map, const FHullLayout& Hulls);
FTransformSet LayOutTransforms(const FPropSet& Props, const FTerrainLayout& Terrain);

// The prop bake, version 7 ("THMP"), and the transform bake ("THMT", version 1).
FBakeBytes PropBake(const FPropSet& Set);
FBakeBytes TransformBake(const FTransformSet& Set);

} // namespace vorel::mapgen
