#include "Physics/WorldCollision.h"

#include "Core/ErederIzuravi.h"
#include "Core/ProgramFolder.h"
#include "Physics/ComplexCollision.h"
#include "Physics/TriangleMeshCollision.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollisionState.h"

#include <fmt/format.h>

#include <cmath>

#include <atomic>

namespace vorel
{

using namespace VectorMath;

// ---- Records -----------------------------------------------------------------------

WorldCollision::Hull::Hull(std::vector<float> InPlanes) : Planes(std::move(InPlanes)) {}

WorldCollision::Hull::FLazyBody::~FLazyBody() { delete Built.load(std::memory_order_acquire); }

const FConvexBody& WorldCollision::Hull::Body() const
{
    if (const FConvexBody* Ready = Lazy->Built.load(std::memory_order_acquire)) return *Ready;
    const FConvexBody* Mine = new FConvexBody(FConvexBody::FromPlanes(Planes));
    const FConvexBody* Expected = nullptr;
    // The first store wins; a thread that lost the race drops its equal copy.
    if (Lazy->Built.compare_exchange_strong(Expected, Mine, std::memory_order_acq_rel, std::memory_order_acquire))
        return *Mine;
    delete Mine;
    return *Expected;
}

std::string WorldCollision::Hull::ToString() const
{
    return fmt::format("Hull {{ Planes = {} }}", Planes.size() / 4);
}

std::string WorldCollision::Shape::ToString() const
{
    return fmt::format("Shape {{ Hulls = {}, Min = {}, Max = {}, Spheres = {}, Capsules = {} }}", Hulls.size(),
                       Min.ToString(), Max.ToString(), Spheres.size(), Capsules.size());
}

std::string WorldCollision::Instance::ToString() const
{
    return fmt::format("Instance {{ Shape = {}, Translation = {}, Qx = {}, Qy = {}, Qz = {}, Qw = {}, Scale = {}, "
                       "WorldMin = {}, WorldMax = {} }}",
                       Shape, Translation.ToString(), Qx, Qy, Qz, Qw, Scale.ToString(), WorldMin.ToString(),
                       WorldMax.ToString());
}

std::string WorldCollision::FTraceHit::ToString() const
{
    return fmt::format("FTraceHit {{ bHit = {}, Location = {}, Normal = {} }}", bHit ? "True" : "False",
                       Location.ToString(), Normal.ToString());
}

// ---- The process's world -------------------------------------------------------------

FWorldCollisionState& WorldCollision::Process()
{
    static FWorldCollisionState State(ZIvorevIzozuzo::Options(), ProgramFolder().string(),
                                      &FTriangleMeshCollision::Process());
    return State;
}

void WorldCollision::EnsureLoaded() { Process().EnsureLoaded(); }
namespace
{
std::atomic<uint64_t> GWorldCollisionDynamicGeneration{0};
}

void WorldCollision::SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX,
                                float OffsetY, float OffsetZ)
{
    Process().SetDynamic(Key, Path, OffsetX, OffsetY, OffsetZ);
    // After the new sets are published: a reader that saw the old count may
    // have seen either world, and sees the new count next time.
    GWorldCollisionDynamicGeneration.fetch_add(1, std::memory_order_release);
}
uint64_t WorldCollision::DynamicGeneration() { return GWorldCollisionDynamicGeneration.load(std::memory_order_acquire); }
bool WorldCollision::Enabled() { return Process().Enabled(); }
bool WorldCollision::Loaded() { return Process().Loaded(); }
int32_t WorldCollision::InstanceCount() { return Process().InstanceCount(); }
int32_t WorldCollision::ShapeCount() { return Process().ShapeCount(); }
std::optional<FBodyTransform> WorldCollision::InstanceTransform(int32_t Index)
{
    return Process().InstanceTransform(Index);
}
WorldCollision::FTraceHit WorldCollision::Sweep(const FVector& From, const FVector& To,
                                                FTranslationFilter TranslationFilter, FIndexFilter IndexFilter)
{
    return Process().Sweep(From, To, TranslationFilter, IndexFilter);
}
void WorldCollision::SweepSphere(FTranslationFilter TranslationFilter, FIndexFilter IndexFilter, FSweepHit& Hit,
                                 float StartX, float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                                 float Radius)
{
    Process().SweepSphere(TranslationFilter, IndexFilter, Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}
bool WorldCollision::WorldOverlapsBox(const FVector& Min, const FVector& Max)
{
    return Process().WorldOverlapsBox(Min, Max);
}
bool WorldCollision::InstancesOverlapBox(std::span<const int32_t> Indices, const FVector& Min, const FVector& Max)
{
    return Process().InstancesOverlapBox(Indices, Min, Max);
}
bool WorldCollision::IsSolid(const FVector& Point) { return Process().IsSolid(Point); }
std::optional<std::vector<int32_t>> WorldCollision::InstancesOwnedBy(std::string_view Level, std::string_view Actor)
{
    return Process().InstancesOwnedBy(Level, Actor);
}
std::vector<int32_t> WorldCollision::InstancesAt(const FVector& Point, float Tolerance)
{
    return Process().InstancesAt(Point, Tolerance);
}
std::pair<FVector, FVector> WorldCollision::InstanceBounds(int32_t Index) { return Process().InstanceBounds(Index); }
bool WorldCollision::IsBuildingActorInstance(int32_t Index) { return Process().IsBuildingActorInstance(Index); }
std::vector<std::string> WorldCollision::ShapesAround(const FVector& Point, float Radius)
{
    return Process().ShapesAround(Point, Radius, &FComplexCollision::Covers);
}

// ---- Geometry ----------------------------------------------------------------------

FVector WorldCollision::RotateBy(const FVector& V, float Qx, float Qy, float Qz, float Qw)
{
    const float TX = 2.0f * (Qy * V.Z - Qz * V.Y);
    const float TY = 2.0f * (Qz * V.X - Qx * V.Z);
    const float TZ = 2.0f * (Qx * V.Y - Qy * V.X);
    return FVector{V.X + Qw * TX + (Qy * TZ - Qz * TY), V.Y + Qw * TY + (Qz * TX - Qx * TZ),
                   V.Z + Qw * TZ + (Qx * TY - Qy * TX)};
}

FVector WorldCollision::Unrotate(const Instance& Placement, const FVector& V)
{
    return RotateBy(V, -Placement.Qx, -Placement.Qy, -Placement.Qz, Placement.Qw);
}

FVector WorldCollision::ToLocal(const Instance& Placement, const FVector& Point)
{
    const FVector V = Unrotate(Placement, Sub(Point, Placement.Translation));
    // A flattened axis counts as unscaled rather than dividing by nothing.
    const auto Unscale = [](float Value, float Scale) { return Value / (std::fabs(Scale) < 0.0001f ? 1.0f : Scale); };
    return FVector{Unscale(V.X, Placement.Scale.X), Unscale(V.Y, Placement.Scale.Y), Unscale(V.Z, Placement.Scale.Z)};
}

FVector WorldCollision::Normalize(const FVector& V)
{
    const float VectorLength = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    if (VectorLength < 0.0001f) return FVector{0.0f, 0.0f, 1.0f};
    return Div(V, VectorLength);
}

} // namespace vorel
