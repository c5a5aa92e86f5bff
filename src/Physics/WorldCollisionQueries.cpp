#include "Physics/WorldCollisionState.h"

#include "Core/BoolText.h"
#include "Physics/SphereCast.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/VectorMath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vorel
{

using namespace VectorMath;

namespace
{
using FSnapshot = FWorldCollisionState::FSnapshot;

bool QueryUsable(const FSnapshot* World) { return World != nullptr && !World->Instances.empty() && World->Grid; }

// Boxes that only touch still overlap.
bool QueryBoxesOverlap(const FVector& MinA, const FVector& MaxA, const FVector& MinB, const FVector& MaxB)
{
    return !(MaxA.X < MinB.X || MinA.X > MaxB.X || MaxA.Y < MinB.Y || MinA.Y > MaxB.Y || MaxA.Z < MinB.Z ||
             MinA.Z > MaxB.Z);
}

// Per thread: the cells of a range too wide to walk cell by cell, and the
// instances one overlap test has seen.
struct FQueryScratch
{
    std::vector<uint64_t> Cells;
    std::vector<FVector> Vertices;
    std::vector<uint32_t> Seen;
    uint32_t SeenStamp = 0;
};

FQueryScratch& QueryThreadScratch()
{
    thread_local FQueryScratch Scratch;
    return Scratch;
}

// Calls Visit for the list of every cell of the range that the grid holds,
// rows (Y) outside and columns (X) inside, both ends included. A range with
// more cells than the grid is found from the grid's own keys, in the same
// order, so that no range costs more than the grid is large.
template <typename FVisit>
void QueryEachCell(const FCellGrid& Grid, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, FVisit&& Visit)
{
    if (X1 < X0 || Y1 < Y0 || Grid.Cells.empty()) return;
    if (FCellGrid::CellCountAtMost(X0, Y0, X1, Y1, Grid.Cells.size()))
    {
        for (int64_t Y = Y0; Y <= Y1; ++Y)
            for (int64_t X = X0; X <= X1; ++X)
                if (const std::vector<int32_t>* List = Grid.Find(int32_t(X), int32_t(Y))) Visit(*List);
        return;
    }
    std::vector<uint64_t>& Keys = QueryThreadScratch().Cells;
    Keys.clear();
    for (const auto& [Key, List] : Grid.Cells)
    {
        const int32_t X = FCellGrid::CellXOf(Key);
        const int32_t Y = FCellGrid::CellYOf(Key);
        if (X >= X0 && X <= X1 && Y >= Y0 && Y <= Y1)
            Keys.push_back(uint64_t(uint32_t(Y) ^ 0x80000000u) << 32 | (uint32_t(X) ^ 0x80000000u));
    }
    // Sorted as (Y, X) with the sign bits flipped, which orders signed values.
    std::sort(Keys.begin(), Keys.end());
    for (const uint64_t Sorted : Keys)
    {
        const int32_t Y = int32_t(uint32_t(Sorted >> 32) ^ 0x80000000u);
        const int32_t X = int32_t(uint32_t(Sorted) ^ 0x80000000u);
        Visit(*Grid.Find(X, Y));
    }
}

// Radius of a sphere element under the placement's scale: the smallest
// absolute scale; a capsule's the larger of the absolute X and Y scales.
float QuerySphereScale(const FVector& Scale)
{
    return std::min(std::fabs(Scale.X), std::min(std::fabs(Scale.Y), std::fabs(Scale.Z)));
}
float QueryCapsuleScale(const FVector& Scale) { return std::max(std::fabs(Scale.X), std::fabs(Scale.Y)); }

FVector QueryElementPoint(const WorldCollision::Instance& Placement, float X, float Y, float Z)
{
    const FVector R = WorldCollision::RotateBy(FVector{X * Placement.Scale.X, Y * Placement.Scale.Y, Z * Placement.Scale.Z},
                                               Placement.Qx, Placement.Qy, Placement.Qz, Placement.Qw);
    return Add(Placement.Translation, R);
}

bool QuerySphereReachesBox(const FVector& C, float Radius, const FVector& Min, const FVector& Max)
{
    const FVector Closest{std::clamp(C.X, Min.X, Max.X), std::clamp(C.Y, Min.Y, Max.Y), std::clamp(C.Z, Min.Z, Max.Z)};
    return LengthSquared(Sub(C, Closest)) <= Radius * Radius;
}
} // namespace

// ---- Exact box tests --------------------------------------------------------------

bool WorldCollision::ConvexOverlapsBox(std::span<const FVector> WorldVertices, const FConvexBody& Body,
                                       const FBodyTransform& Transform, const FVector& Centre,
                                       const FVector& HalfExtents)
{
    const auto Separates = [&](const FVector& Axis) {
        if (Dot(Axis, Axis) < 1e-8f) return false;
        float Lo = 3.4028235e38f;
        float Hi = -3.4028235e38f;
        for (const FVector& Vertex : WorldVertices)
        {
            const float P = Dot(Sub(Vertex, Centre), Axis);
            Lo = std::min(Lo, P);
            Hi = std::max(Hi, P);
        }
        const float Reach =
            std::fabs(Axis.X) * HalfExtents.X + std::fabs(Axis.Y) * HalfExtents.Y + std::fabs(Axis.Z) * HalfExtents.Z;
        return Lo > Reach || Hi < -Reach;
    };
    if (Separates({1.0f, 0.0f, 0.0f}) || Separates({0.0f, 1.0f, 0.0f}) || Separates({0.0f, 0.0f, 1.0f})) return false;

    const FVector& Scale = Transform.Scale;
    for (size_t P = 0; P < Body.Planes.size(); ++P)
    {
        if (!Body.IsFace[P]) continue;
        const FPlane& Plane = Body.Planes[P];
        const FVector Scaled{std::fabs(Scale.X) >= 0.000001f ? Plane.NX / Scale.X : Plane.NX,
                             std::fabs(Scale.Y) >= 0.000001f ? Plane.NY / Scale.Y : Plane.NY,
                             std::fabs(Scale.Z) >= 0.000001f ? Plane.NZ / Scale.Z : Plane.NZ};
        const FVector Rotated = Transform.Rotation.Rotate(Scaled);
        const float RotatedLength = Length(Rotated);
        const FVector Axis = RotatedLength < 0.000000001f ? FVector{0.0f, 0.0f, 1.0f} : Div(Rotated, RotatedLength);
        if (Separates(Axis)) return false;
    }
    for (size_t E = 0; E + 1 < Body.Edges.size(); E += 2)
    {
        const FVector U = Sub(WorldVertices[size_t(Body.Edges[E + 1])], WorldVertices[size_t(Body.Edges[E])]);
        if (Separates({0.0f, U.Z, -U.Y}) || Separates({-U.Z, 0.0f, U.X}) || Separates({U.Y, -U.X, 0.0f}))
            return false;
    }
    return true;
}

bool WorldCollision::InstanceOverlapsBox(const Instance& Placement, std::span<const Shape> Shapes, const FVector& Min,
                                         const FVector& Max)
{
    if (!QueryBoxesOverlap(Placement.WorldMin, Placement.WorldMax, Min, Max)) return false;
    const FVector Centre = Mul(Add(Min, Max), 0.5f);
    const FVector HalfExtents = Mul(Sub(Max, Min), 0.5f);
    const FBodyTransform Transform = Placement.Transform();
    const Shape& Local = Shapes[size_t(Placement.Shape)];

    std::vector<FVector>& WorldVertices = QueryThreadScratch().Vertices;
    for (const Hull& Part : Local.Hulls)
    {
        const FConvexBody& Body = Part.Body();
        if (Body.Vertices.empty()) continue;
        WorldVertices.resize(Body.Vertices.size());
        for (size_t V = 0; V < Body.Vertices.size(); ++V) WorldVertices[V] = Transform.Point(Body.Vertices[V]);
        if (ConvexOverlapsBox(WorldVertices, Body, Transform, Centre, HalfExtents)) return true;
    }

    const float SphereScale = QuerySphereScale(Placement.Scale);
    for (const std::array<float, 4>& Sphere : Local.Spheres)
        if (QuerySphereReachesBox(QueryElementPoint(Placement, Sphere[0], Sphere[1], Sphere[2]),
                                  Sphere[3] * SphereScale, Min, Max))
            return true;
    const float CapsuleScale = QueryCapsuleScale(Placement.Scale);
    for (const std::array<float, 7>& Capsule : Local.Capsules)
    {
        const FVector A = QueryElementPoint(Placement, Capsule[0], Capsule[1], Capsule[2]);
        const FVector B = QueryElementPoint(Placement, Capsule[3], Capsule[4], Capsule[5]);
        // Five spheres along the axis: an approximation, not an exact test.
        for (int K = 0; K <= 4; ++K)
        {
            const float Along = float(K) / 4.0f;
            if (QuerySphereReachesBox(Add(Mul(A, 1.0f - Along), Mul(B, Along)), Capsule[6] * CapsuleScale, Min, Max))
                return true;
        }
    }
    return false;
}

// ---- Getters ---------------------------------------------------------------------

bool FWorldCollisionState::Loaded()
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    return World && !World->Instances.empty();
}

int32_t FWorldCollisionState::InstanceCount()
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    return World ? static_cast<int32_t>(World->Instances.size()) : 0;
}

int32_t FWorldCollisionState::ShapeCount()
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    return World ? static_cast<int32_t>(World->Shapes.size()) : 0;
}

std::optional<FBodyTransform> FWorldCollisionState::InstanceTransform(int32_t Index)
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!World || Index < 0 || size_t(Index) >= World->Instances.size()) return std::nullopt;
    return World->Instances[size_t(Index)].Transform();
}

// ---- Sweeps ----------------------------------------------------------------------

void FWorldCollisionState::TestInstance(const FSnapshot& World, int32_t Index, const FVector& BoxMin,
                                        const FVector& BoxMax, WorldCollision::FTranslationFilter TranslationFilter,
                                        WorldCollision::FIndexFilter IndexFilter, FSweepHit& Hit,
                                        const FVector& Start, const FVector& Delta, float Radius) const
{
    const Instance& Placement = World.Instances[size_t(Index)];
    if (!QueryBoxesOverlap(Placement.WorldMin, Placement.WorldMax, BoxMin, BoxMax)) return;
    if (TranslationFilter && TranslationFilter(Placement.Translation)) return;
    if (IndexFilter && IndexFilter(Index)) return;
    // Shadow proxies only darken the ground; nothing collides with them.
    if (ShadowProxies && size_t(Index) < ShadowProxies->size() && (*ShadowProxies)[size_t(Index)]) return;

    const FBodyTransform Transform = Placement.Transform();
    const Shape& Local = World.Shapes[size_t(Placement.Shape)];
    bool bImproved = false;
    for (const WorldCollision::Hull& Hull : Local.Hulls)
        bImproved |= FSphereCast::CastConvex(Hull.Body(), Transform, Hit, Start, Delta, Radius);
    if (!Local.Spheres.empty() || !Local.Capsules.empty())
    {
        const float SphereScale = QuerySphereScale(Placement.Scale);
        for (const std::array<float, 4>& Sphere : Local.Spheres)
            bImproved |= FSphereCast::CastSphere(Hit, QueryElementPoint(Placement, Sphere[0], Sphere[1], Sphere[2]),
                                                 Sphere[3] * SphereScale, Start, Delta, Radius);
        const float CapsuleScale = QueryCapsuleScale(Placement.Scale);
        for (const std::array<float, 7>& Capsule : Local.Capsules)
            bImproved |= FSphereCast::CastCapsule(Hit, QueryElementPoint(Placement, Capsule[0], Capsule[1], Capsule[2]),
                                                  QueryElementPoint(Placement, Capsule[3], Capsule[4], Capsule[5]),
                                                  Capsule[6] * CapsuleScale, Start, Delta, Radius);
    }
    if (bImproved)
    {
        Hit.Name = "world collision";
        Hit.Actor = nullptr;
    }
}

void FWorldCollisionState::SweepSphere(WorldCollision::FTranslationFilter TranslationFilter,
                                       WorldCollision::FIndexFilter IndexFilter, FSweepHit& Hit, float StartX,
                                       float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                                       float Radius)
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!QueryUsable(World.get())) return;
    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    const FVector End = Add(Start, Delta);
    const FVector Grow{Radius, Radius, Radius};
    const FVector BoxMin = Sub(Min(Start, End), Grow);
    const FVector BoxMax = Add(Max(Start, End), Grow);

    for (const int32_t Index : World->Unindexed)
        TestInstance(*World, Index, BoxMin, BoxMax, TranslationFilter, IndexFilter, Hit, Start, Delta, Radius);
    // An instance listed in several cells is tested once per cell; the
    // repeated tests cannot change the result.
    QueryEachCell(*World->Grid, FWorldCollisionGrid::CellOf(BoxMin.X), FWorldCollisionGrid::CellOf(BoxMin.Y),
                  FWorldCollisionGrid::CellOf(BoxMax.X), FWorldCollisionGrid::CellOf(BoxMax.Y),
                  [&](const std::vector<int32_t>& List) {
                      for (const int32_t Index : List)
                          TestInstance(*World, Index, BoxMin, BoxMax, TranslationFilter, IndexFilter, Hit, Start,
                                       Delta, Radius);
                  });
}

WorldCollision::FTraceHit FWorldCollisionState::Sweep(const FVector& From, const FVector& To,
                                                      WorldCollision::FTranslationFilter TranslationFilter,
                                                      WorldCollision::FIndexFilter IndexFilter)
{
    const FVector Delta = Sub(To, From);
    FSweepHit Hit;
    SweepSphere(TranslationFilter, IndexFilter, Hit, From.X, From.Y, From.Z, Delta.X, Delta.Y, Delta.Z, 0.0f);
    if (Triangles != nullptr) Triangles->SweepSphere(Hit, From.X, From.Y, From.Z, Delta.X, Delta.Y, Delta.Z, 0.0f);
    // A ray that starts inside a shape reports nothing; contacts beyond its end are not its.
    if (Hit.bStartPenetrating || !(Hit.Time <= 1.0f)) return {};
    const float RayLength = Length(Delta);
    // The contact backed off 0.1 units towards the start, never before it.
    const float T = std::max(Hit.Time - (RayLength > 0.0001f ? 0.1f / RayLength : 0.0f), 0.0f);
    return WorldCollision::FTraceHit{true, AddScaled(From, Delta, T), WorldCollision::Normalize(Hit.Normal)};
}

// ---- Overlap and inside tests ----------------------------------------------------

bool FWorldCollisionState::WorldOverlapsBox(const FVector& BoxMin, const FVector& BoxMax)
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!QueryUsable(World.get())) return false;
    // Without the building-actor list the world's own shapes cannot be told
    // from map buildings, so no box counts as overlapping the world.
    if (!BuildingActors) return false;

    FQueryScratch& Scratch = QueryThreadScratch();
    if (Scratch.Seen.size() < World->Instances.size()) Scratch.Seen.assign(World->Instances.size(), 0);
    if (++Scratch.SeenStamp == 0)
    {
        std::fill(Scratch.Seen.begin(), Scratch.Seen.end(), 0u);
        Scratch.SeenStamp = 1;
    }
    const uint32_t Stamp = Scratch.SeenStamp;
    const auto Overlaps = [&](int32_t Index) {
        uint32_t& Mark = Scratch.Seen[size_t(Index)];
        if (Mark == Stamp) return false;
        Mark = Stamp;
        // Map buildings (and shadow proxies, which are marked with them) are not the world.
        if (size_t(Index) < BuildingActors->size() && (*BuildingActors)[size_t(Index)]) return false;
        return WorldCollision::InstanceOverlapsBox(World->Instances[size_t(Index)], World->Shapes, BoxMin, BoxMax);
    };
    for (const int32_t Index : World->Unindexed)
        if (Overlaps(Index)) return true;
    // The answer does not depend on the order, so the rows-outside walk serves.
    bool bFound = false;
    QueryEachCell(*World->Grid, FWorldCollisionGrid::CellOf(BoxMin.X), FWorldCollisionGrid::CellOf(BoxMin.Y),
                  FWorldCollisionGrid::CellOf(BoxMax.X), FWorldCollisionGrid::CellOf(BoxMax.Y),
                  [&](const std::vector<int32_t>& List) {
                      for (const int32_t Index : List)
                          if (!bFound && Overlaps(Index)) bFound = true;
                  });
    return bFound;
}

bool FWorldCollisionState::InstancesOverlapBox(std::span<const int32_t> Indices, const FVector& BoxMin,
                                               const FVector& BoxMax)
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!World || World->Instances.empty() || World->Shapes.empty()) return false;
    for (const int32_t Index : Indices)
    {
        if (Index < 0 || size_t(Index) >= World->Instances.size())
            throw std::out_of_range("WorldCollision.InstancesOverlapBox: index " + std::to_string(Index) +
                                    " names no instance");
        if (WorldCollision::InstanceOverlapsBox(World->Instances[size_t(Index)], World->Shapes, BoxMin, BoxMax))
            return true;
    }
    return false;
}

bool FWorldCollisionState::IsSolid(const FVector& Point)
{
    EnsureLoaded();
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!QueryUsable(World.get()) || World->Shapes.empty()) return false;
    const auto Holds = [&](int32_t Index) {
        const Instance& Placement = World->Instances[size_t(Index)];
        if (Point.X < Placement.WorldMin.X || Point.X > Placement.WorldMax.X || Point.Y < Placement.WorldMin.Y ||
            Point.Y > Placement.WorldMax.Y || Point.Z < Placement.WorldMin.Z || Point.Z > Placement.WorldMax.Z)
            return false;
        const FVector Local = WorldCollision::ToLocal(Placement, Point);
        for (const WorldCollision::Hull& Hull : World->Shapes[size_t(Placement.Shape)].Hulls)
        {
            bool bInside = true;
            for (size_t P = 0; P + 3 < Hull.Planes.size(); P += 4)
                if (Hull.Planes[P] * Local.X + Hull.Planes[P + 1] * Local.Y + Hull.Planes[P + 2] * Local.Z -
                        Hull.Planes[P + 3] >
                    0.0f)
                {
                    bInside = false;
                    break;
                }
            // A hull with no planes holds every point of the box.
            if (bInside) return true;
        }
        return false;
    };
    if (const std::vector<int32_t>* List =
            World->Grid->Find(FWorldCollisionGrid::CellOf(Point.X), FWorldCollisionGrid::CellOf(Point.Y)))
        for (const int32_t Index : *List)
            if (Holds(Index)) return true;
    for (const int32_t Index : World->Unindexed)
        if (Holds(Index)) return true;
    return false;
}

// ---- Instance lookups ------------------------------------------------------------

std::optional<std::vector<int32_t>> FWorldCollisionState::InstancesOwnedBy(std::string_view Level,
                                                                          std::string_view Actor)
{
    EnsureLoaded();
    if (!Owners) return std::nullopt;
    std::string Key;
    Key.reserve(Level.size() + 1 + Actor.size());
    Key.append(Level).append("\t").append(Actor);
    const auto Found = Owners->find(Key);
    return Found != Owners->end() ? Found->second : std::vector<int32_t>{};
}

std::vector<int32_t> FWorldCollisionState::InstancesAt(const FVector& Point, float Tolerance)
{
    EnsureLoaded();
    std::vector<int32_t> Found;
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!QueryUsable(World.get())) return Found;
    const std::vector<int32_t>* List =
        World->Grid->Find(FWorldCollisionGrid::CellOf(Point.X), FWorldCollisionGrid::CellOf(Point.Y));
    if (List == nullptr) return Found;
    for (const int32_t Index : *List)
    {
        const FVector& T = World->Instances[size_t(Index)].Translation;
        if (std::fabs(T.X - Point.X) <= Tolerance && std::fabs(T.Y - Point.Y) <= Tolerance &&
            std::fabs(T.Z - Point.Z) <= Tolerance)
            Found.push_back(Index);
    }
    return Found;
}

std::pair<FVector, FVector> FWorldCollisionState::InstanceBounds(int32_t Index) const
{
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!World || Index < 0 || size_t(Index) >= World->Instances.size())
        throw std::out_of_range("WorldCollision.InstanceBounds: index " + std::to_string(Index) + " names no instance");
    const Instance& Placement = World->Instances[size_t(Index)];
    return {Placement.WorldMin, Placement.WorldMax};
}

bool FWorldCollisionState::IsBuildingActorInstance(int32_t Index) const
{
    // Does not load the world; before the load has finished there is no list.
    if (!LoadDone.load(std::memory_order_acquire) || !BuildingActors) return false;
    return Index >= 0 && size_t(Index) < BuildingActors->size() && (*BuildingActors)[size_t(Index)] != 0;
}

std::vector<std::string> FWorldCollisionState::ShapesAround(const FVector& Point, float Radius,
                                                            WorldCollision::FIndexFilter Covered)
{
    EnsureLoaded();
    std::vector<std::string> Lines;
    const std::shared_ptr<const FSnapshot> World = Current();
    if (!World) return Lines;
    for (size_t Index = 0; Index < World->Instances.size(); ++Index)
    {
        const Instance& Placement = World->Instances[Index];
        if (Point.X < Placement.WorldMin.X - Radius || Point.X > Placement.WorldMax.X + Radius ||
            Point.Y < Placement.WorldMin.Y - Radius || Point.Y > Placement.WorldMax.Y + Radius ||
            Point.Z < Placement.WorldMin.Z - Radius || Point.Z > Placement.WorldMax.Z + Radius)
            continue;
        std::string_view Owner = "?";
        if (OwnerLines && Index < OwnerLines->size())
            Owner = (*OwnerLines)[Index];
        else if (Index >= World->IslandStart && Index - World->IslandStart < World->IslandOwners.size())
            Owner = World->IslandOwners[Index - World->IslandStart];
        Lines.push_back(fmt::format("#{} {} @ {} box {}..{} complex={}", Index, Owner, Placement.Translation.ToString(),
                                    Placement.WorldMin.ToString(), Placement.WorldMax.ToString(),
                                    BoolText(Covered && Covered(static_cast<int32_t>(Index)))));
    }
    return Lines;
}

} // namespace vorel
