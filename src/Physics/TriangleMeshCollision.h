#pragma once

#include "Physics/SweepHit.h"

#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class FTriangleMeshCollisionState;

// The map's complex-as-simple meshes (lakes, ice cliffs and the like), whose
// collision is their triangles: every placed instance expanded into world
// triangles at load, indexed in 512-unit cells; the creative hub's triangles
// load with the map's, and creative islands add and remove their own sets.
//
// The state lives in one FTriangleMeshCollisionState; these static operations
// work on the process's instance. A test builds its own over its own files.
class FTriangleMeshCollision
{
public:
    static FTriangleMeshCollisionState& Process();

    static void EnsureLoaded();
    // Tests the island sets, then the indexed triangles, and improves the hit
    // where a triangle is met earlier.
    static void SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                            float DeltaZ, float Radius);
    // The island-set part of SweepSphere.
    static void SweepDynamic(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                             float DeltaZ, float Radius);
    // Adds, replaces or removes (absent, missing, not THMT or empty) one
    // island's triangle set, moved by the offset.
    static void SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX,
                           float OffsetY, float OffsetZ);
};

} // namespace vorel
