#pragma once

#include "Core/Vector.h"
#include "Physics/BodyTransform.h"
#include "Physics/CollisionFilter.h"
#include "Physics/ConvexBody.h"
#include "Physics/SweepHit.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class FWorldCollisionState;

// The static collision world of the map's placed convex shapes, loaded once
// per process from the hull bake on the first query of any match and shared
// by every match; on top of the map's own shapes it holds the creative hub's
// set and the creative-island sets added while the server runs.
//
// The state lives in one FWorldCollisionState; these static operations work
// on the process's instance (built from the process settings on first use).
// A test builds its own state over its own files.
class WorldCollision
{
public:
    // One convex hull in its shape's local space.
    struct Hull
    {
        // Four floats per plane, (nx, ny, nz, d), normals pointing out: a local
        // point is inside when nx·x + ny·y + nz·z - d <= 0 for every plane.
        std::vector<float> Planes;

        Hull() = default;
        explicit Hull(std::vector<float> InPlanes);

        // Built from Planes on first use and kept. Two threads that ask first
        // at the same moment may both build it; the first to publish wins and
        // every reader sees that one.
        const FConvexBody& Body() const;

        // The body is derived from the planes, so they alone decide equality.
        bool operator==(const Hull& Other) const { return Planes == Other.Planes; }
        std::string ToString() const;

    private:
        struct FLazyBody
        {
            std::atomic<const FConvexBody*> Built{nullptr};
            ~FLazyBody();
        };
        // Shared by every copy of the hull (the base lists, each snapshot).
        std::shared_ptr<FLazyBody> Lazy = std::make_shared<FLazyBody>();
    };

    // One collision shape of a mesh, in local space.
    struct Shape
    {
        std::vector<Hull> Hulls;
        FVector Min;
        FVector Max;
        // Exact sphere elements (x, y, z, radius); none in a "THMH" bake.
        std::vector<std::array<float, 4>> Spheres;
        // Exact capsule elements (ax, ay, az, bx, by, bz, radius): the segment
        // from a to b swept by the radius; none in a "THMH" bake.
        std::vector<std::array<float, 7>> Capsules;

        bool operator==(const Shape&) const = default;
        std::string ToString() const;
    };

    // One placement of a shape in the world.
    struct Instance
    {
        int32_t Shape = 0;
        // The bake's value plus the set's offset.
        FVector Translation;
        float Qx = 0.0f;
        float Qy = 0.0f;
        float Qz = 0.0f;
        float Qw = 1.0f;
        // Per axis, applied in local space before the rotation.
        FVector Scale{1.0f, 1.0f, 1.0f};
        // The world-space box of the placement.
        FVector WorldMin;
        FVector WorldMax;

        FBodyTransform Transform() const { return FBodyTransform{Translation, FBodyRotation{Qx, Qy, Qz, Qw}, Scale}; }

        bool operator==(const Instance&) const = default;
        std::string ToString() const;
    };

    // What a line trace found: where it stopped (backed off 0.1 units along
    // the ray) and the surface's normal; both are zero when nothing was hit.
    struct FTraceHit
    {
        bool bHit = false;
        FVector Location;
        FVector Normal;

        bool operator==(const FTraceHit&) const = default;
        std::string ToString() const;
    };

    // True leaves out the instance placed at that translation, or of that index.
    using FTranslationFilter = TCollisionFilter<const FVector&>;
    using FIndexFilter = TCollisionFilter<int32_t>;

    // The process's world, built on first use from the process settings.
    static FWorldCollisionState& Process();

    // Loading and island sets.
    static void EnsureLoaded();
    // Adds or replaces the island set Key (its bake at Path, every instance
    // moved by the offset), or removes it when Path is absent or names no file.
    static void SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX,
                           float OffsetY, float OffsetZ);
    static bool Enabled();
    // Counts the changes of the island sets, so that a cache of answers that
    // depend on them knows when to forget them.
    static uint64_t DynamicGeneration();

    // Getters (each loads the world first).
    static bool Loaded();
    static int32_t InstanceCount();
    static int32_t ShapeCount();
    static std::optional<FBodyTransform> InstanceTransform(int32_t Index);

    // Sweeps.
    static FTraceHit Sweep(const FVector& From, const FVector& To, FTranslationFilter TranslationFilter = nullptr,
                           FIndexFilter IndexFilter = nullptr);
    static void SweepSphere(FTranslationFilter TranslationFilter, FIndexFilter IndexFilter, FSweepHit& Hit,
                            float StartX, float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                            float Radius);

    // Overlap and inside tests.
    static bool WorldOverlapsBox(const FVector& Min, const FVector& Max);
    static bool InstancesOverlapBox(std::span<const int32_t> Indices, const FVector& Min, const FVector& Max);
    static bool IsSolid(const FVector& Point);

    // Instance lookups.
    static std::optional<std::vector<int32_t>> InstancesOwnedBy(std::string_view Level, std::string_view Actor);
    static std::vector<int32_t> InstancesAt(const FVector& Point, float Tolerance);
    static std::pair<FVector, FVector> InstanceBounds(int32_t Index);
    static bool IsBuildingActorInstance(int32_t Index);
    static std::vector<std::string> ShapesAround(const FVector& Point, float Radius);

    // Geometry shared by the loader and the queries.
    // v rotated by the quaternion as stored (not normalised first).
    static FVector RotateBy(const FVector& V, float Qx, float Qy, float Qz, float Qw);
    static FVector Unrotate(const Instance& Placement, const FVector& V);
    static FVector ToLocal(const Instance& Placement, const FVector& Point);
    // Length 1, or (0, 0, 1) for a vector shorter than 0.0001.
    static FVector Normalize(const FVector& V);
    // The exact test of one placement against an axis-aligned box.
    static bool InstanceOverlapsBox(const Instance& Placement, std::span<const Shape> Shapes, const FVector& Min,
                                    const FVector& Max);
    // The separating-axis test of one hull, its vertices already in the world.
    static bool ConvexOverlapsBox(std::span<const FVector> WorldVertices, const FConvexBody& Body,
                                  const FBodyTransform& Transform, const FVector& Centre, const FVector& HalfExtents);
};

} // namespace vorel
