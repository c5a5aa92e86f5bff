#pragma once

#include "BakeBytes.h"
#include "HullLayout.h"
#include "MapDescription.h"
#include "ShellLayout.h"
#include "TerrainLayout.h"
#include "TriangleLayout.h"

#include <span>

namespace vorel::mapgen
{

// Each writer turns one layout into one file's bytes.

// "THMX": every shape record ends with its exact spheres and capsules.
FBakeBytes HullBake(const FHullSet& Set);
// One owner line per placement, in placement order.
FBakeBytes HullOwners(const FHullSet& Set);
// The owners of map buildings, each once, in order of first placement.
FBakeBytes BuildingActors(const FHullSet& Set);
// The placed containers, one "level.actor<TAB>C|A" line each, in order.
FBakeBytes PlacedContainers(std::span<const FPlacedContainer> Containers);
// The floor-loot points: x, y, z as little-endian float32, in order.
FBakeBytes FloorLootPoints(std::span<const FMapVec> Points);
// Placed actors, one "level<TAB>actor<TAB>x<TAB>y<TAB>z" line each, in order.
FBakeBytes PlacedActors(std::span<const FPlacedActor> Actors);
// "name<TAB>x<TAB>y<TAB>z<TAB>group<TAB>inner<TAB>outer<TAB>query", whole units.
FBakeBytes ForagedSpawners(std::span<const FForagedSpawner> Spawners);
// "class<TAB>x<TAB>y<TAB>z<TAB>yaw", whole units and degrees.
FBakeBytes CoconutPalms(std::span<const FPalm> Palms);
// "THMT": meshes, then placements.
FBakeBytes TriangleBake(const FTriangleSet& Set);
// "THLC": heightfield components.
FBakeBytes LandscapeBake(std::span<const FLandscapeComponent> Components);
// "THM1": a height grid.
FBakeBytes HeightGridBake(const FHeightGrid& Grid);
// "THMW": wall spans.
FBakeBytes WallBake(const FWallMap& Walls);
// "THMC": meshes, then each hull instance's mesh.
FBakeBytes ComplexBake(const FComplexSet& Set);

} // namespace vorel::mapgen
