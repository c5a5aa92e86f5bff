#pragma once

#include "BakeBytes.h"
#include "HullLayout.h"
#include "TriangleLayout.h"

namespace vorel::mapgen
{

// Each writer turns one layout into one file's bytes.

// "THMX": every shape record ends with its exact spheres and capsules.
FBakeBytes HullBake(const FHullSet& Set);
// One owner line per placement, in placement order.
FBakeBytes HullOwners(const FHullSet& Set);
// The owners of map buildings, each once, in order of first placement.
FBakeBytes BuildingActors(const FHullSet& Set);
// "THMT": meshes, then placements.
FBakeBytes TriangleBake(const FTriangleSet& Set);

} // namespace vorel::mapgen
