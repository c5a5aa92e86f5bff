#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorel
{

// One bounding plane: the points x with N·x = D, N pointing out of the body.
// A point is inside when N·x - D is at most a tolerance named at each use.
struct FPlane
{
    float NX = 0.0f;
    float NY = 0.0f;
    float NZ = 0.0f;
    float D = 0.0f;

    FVector Normal() const { return FVector{NX, NY, NZ}; }
    // N·p - D, evaluated as ((nx·x + ny·y) + nz·z) - d.
    float Separation(const FVector& P) const { return NX * P.X + NY * P.Y + NZ * P.Z - D; }

    bool operator==(const FPlane&) const = default;
};

// A convex polytope prepared once from its bounding planes: its corners, the
// planes that are real faces, and its edges. Immutable once built and shared
// by every thread; the build costs on the order of n⁴ for n planes, so each
// owner builds a body once and keeps it.
class FConvexBody
{
public:
    // The planes, unchanged and in input order.
    std::vector<FPlane> Planes;
    // Per plane: at least 3 vertices lie on it (a real face), rather than an
    // edge, a vertex or nothing.
    std::vector<uint8_t> IsFace;
    // Per plane: the lowest-numbered vertex lying on it, -1 when none does.
    std::vector<int32_t> PlaneVertex;
    // The corners, in order of discovery.
    std::vector<FVector> Vertices;
    // Pairs of vertex indices (i, j) with i < j, two entries per edge.
    std::vector<int32_t> Edges;

    // Planes as (nx, ny, nz, d) per plane; a trailing one to three numbers
    // are ignored.
    static FConvexBody FromPlanes(std::span<const float> PlaneValues);

    bool operator==(const FConvexBody&) const = default;
    std::string ToString() const;
};

} // namespace vorel
