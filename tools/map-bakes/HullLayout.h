#pragma once

#include "MapDescription.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel::mapgen
{

// The convex collision of the map as the hull bakes carry it: the shape
// catalogue and every placement, with the owner of each placement. Derived
// from the description alone, so the hull bake, its owner file, the
// building-actor list and any later bake that counts the hull bake's
// instances all see the same layout.
struct FHullShape
{
    // The shape's key in the catalogue ("kit PBWA_W1_Solid", "tree 12", ...).
    std::string Key;
    FMapVec Min;
    FMapVec Max;
    std::vector<FMapHull> Hulls;
    // (x, y, z, radius) and (ax, ay, az, bx, by, bz, radius).
    std::vector<std::array<double, 4>> Spheres;
    std::vector<std::array<double, 7>> Capsules;
};

struct FHullPlacement
{
    int32_t Shape = 0;
    FMapVec Translation;
    FMapQuat Rotation;
    FMapVec Scale{1.0, 1.0, 1.0};
    // The owning map actor as "level TAB actor"; empty for the hub set.
    std::string Owner;
    // The owner is a map building (a kit piece) rather than the world itself.
    bool bBuildingActor = false;
};

struct FHullSet
{
    std::vector<FHullShape> Shapes;
    std::vector<FHullPlacement> Placements;
};

struct FHullLayout
{
    FHullSet Map;
    FHullSet Hub;
};

FHullLayout LayOutHulls(const FMapDescription& Map);

// The building kit comes first in the map's shape catalogue, in material,
// level, shape order: shape index M × 16 + (L − 1) × 8 + S.
inline constexpr int32_t KitCatalogueSize = KitMaterialCount * KitLevels * KitShapeCount;

// The local render geometry of one building-kit piece: convex parts whose
// faces are the piece's render triangles, a window wall's opening left open.
std::vector<FMapHull> KitPieceParts(EKitMaterial Material, int32_t Level, EKitShape Shape);

// The local collision shape of one building-kit piece (shared with later bakes
// that need the kit's shapes, such as the build-piece hulls): its render
// parts as hulls, except that a window wall's hull closes the window.
FHullShape KitPieceShape(EKitMaterial Material, int32_t Level, EKitShape Shape);

} // namespace vorel::mapgen
