#pragma once

#include "Core/Vector.h"
#include "Physics/BodyTransform.h"
#include "Physics/ConvexBody.h"
#include "Physics/SweepHit.h"

#include <cstdint>
#include <span>

namespace vorel
{

// The exact geometry under every sweep: the earliest moment at which a
// sphere of radius R, its centre moving from Start to Start + Delta, touches
// a convex body, a triangle, a sphere, a capsule, a segment or a point, and
// whether it already overlaps the shape where it starts. Times are fractions
// of Delta and are not bounded above. Every cast changes the hit only by its
// two rules (FSweepHit::RecordContact, RecordOverlap), never its Name or
// Actor, and returns true exactly when it changed it.
//
// All casts are thread-safe: bodies are read-only, CastConvex's scratch is
// per thread, and the hit belongs to the caller.
class FSphereCast
{
public:
    // The distance from a centre outside some plane to the body, with the
    // body's normal there and its nearest point.
    struct FDistance
    {
        float Distance = 0.0f;
        FVector Normal;
        FVector Point;
    };

    // Scratch entries each thread starts with; casts allocate nothing once a
    // thread's scratch holds the largest body it meets.
    static constexpr size_t MinScratch = 64;

    static bool CastConvex(const FConvexBody& Body, const FBodyTransform& Transform, FSweepHit& Hit,
                           const FVector& Start, const FVector& Delta, float Radius);
    // The body already in world space.
    static bool Cast(std::span<const FPlane> Planes, std::span<const uint8_t> IsFace, std::span<const FVector> Vertices,
                     std::span<const int32_t> Edges, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                     float Radius);
    // Only used to find a start inside: Index is the plane of greatest
    // separation Separation from Centre.
    static FDistance Distance(std::span<const FPlane> Planes, std::span<const uint8_t> IsFace,
                              std::span<const FVector> Vertices, std::span<const int32_t> Edges, int32_t Index,
                              const FVector& Centre, float Separation);
    static bool CastTriangle(FSweepHit& Hit, const FVector& A, const FVector& B, const FVector& C,
                             const FVector& Start, const FVector& Delta, float Radius);
    // A contact records the sphere's centre as its point.
    static bool CastSphere(FSweepHit& Hit, const FVector& Centre, float SphereRadius, const FVector& Start,
                           const FVector& Delta, float Radius);
    // A contact records the point on the axis segment.
    static bool CastCapsule(FSweepHit& Hit, const FVector& A, const FVector& B, float CapsuleRadius,
                            const FVector& Start, const FVector& Delta, float Radius);
    static bool CastEdge(FSweepHit& Hit, const FVector& A, const FVector& B, const FVector& Start,
                         const FVector& Delta, float Radius);
    static bool CastVertex(FSweepHit& Hit, const FVector& V, const FVector& Start, const FVector& Delta,
                           float Radius);
    // The point of triangle ABC nearest to P.
    static FVector ClosestOnTriangle(const FVector& P, const FVector& A, const FVector& B, const FVector& C);
};

} // namespace vorel
