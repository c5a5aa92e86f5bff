#pragma once

#include "Core/Vector.h"
#include "Physics/CollisionFilter.h"
#include "Physics/SweepHit.h"

#include <cstdint>
#include <vector>

namespace vorel
{

class FComplexCollisionState;

// The map's buildings as their render triangles: a bake beside the hull bake
// (".complex.bin", "THMC") holds triangle meshes and, for each hull instance
// of the map, the mesh that stands in its place. A convex hull closes every
// opening of a building; a sweep that asks for complex collision skips the
// covered hulls (Covers) and sweeps their meshes instead (SweepSphere), so a
// projectile flies through an open window and stops at the wall beside it.
// Loaded lazily, once per process, and shared by every match.
//
// The state lives in one FComplexCollisionState; these static operations work
// on the process's instance. A test builds its own over its own files.
class FComplexCollision
{
public:
    // One mesh with its bounding-volume tree; immutable once built.
    class FMesh
    {
    public:
        std::vector<FVector> Vertices;
        // Three per triangle; a trailing one or two are ignored.
        std::vector<int32_t> Indices;
        // One entry per node: its box, its children (-1 for a leaf) and its
        // slice of Order. Node 0 is the root; nodes are numbered depth first,
        // a node before its children, the left subtree before the right.
        std::vector<FVector> NodeMin;
        std::vector<FVector> NodeMax;
        std::vector<int32_t> NodeLeft;
        std::vector<int32_t> NodeRight;
        std::vector<int32_t> NodeFirst;
        std::vector<int32_t> NodeCount;
        // The triangle numbers, grouped so that every node's are one slice.
        std::vector<int32_t> Order;
        FVector Min;
        FVector Max;

        int32_t TriangleCount() const { return int32_t(Indices.size() / 3); }
    };

    using FIndexFilter = TCollisionFilter<int32_t>;

    // A leaf holds at most this many triangles, and no node lies deeper.
    static constexpr int32_t LeafTriangles = 8;
    static constexpr int32_t MaxDepth = 28;
    // The query's stack; a deeper walk collects whole subtrees instead.
    static constexpr int32_t QueryStack = 64;

    static FComplexCollisionState& Process();

    static void EnsureLoaded();
    // True when the instance of the map's hull bake has a mesh in its place.
    static bool Covers(int32_t InstanceIndex);
    // Improves the hit with the covered instances' triangles, leaving out
    // those the filter names.
    static void SweepSphere(FIndexFilter SkipFilter, FSweepHit& Hit, float StartX, float StartY, float StartZ,
                            float DeltaX, float DeltaY, float DeltaZ, float Radius);

    // The mesh's tree over its triangles.
    static FMesh Build(std::vector<FVector> Vertices, std::vector<int32_t> Indices);
    // Appends every triangle whose leaf box overlaps the box (touching counts).
    static void Query(const FMesh& Mesh, std::vector<int32_t>& Candidates, float MinX, float MinY, float MinZ,
                      float MaxX, float MaxY, float MaxZ);
    // Appends every triangle below the node.
    static void CollectAll(const FMesh& Mesh, int32_t Node, std::vector<int32_t>& Candidates);
    // Each component whose magnitude is below 1e-6 replaced by +1e-6.
    static FVector SafeScale(const FVector& Scale);
};

} // namespace vorel
