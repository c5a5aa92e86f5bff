#include "Game/Building/Shapes/ZorvBuildingHulls.h"

#include "Core/BoolText.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Physics/BodyTransform.h"
#include "Physics/ConvexBody.h"
#include "Physics/SphereCast.h"
#include "Physics/SweepHit.h"
#include "Physics/VectorMath.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace vorel
{

namespace
{

// The table, made from the compiled-in rows once.
struct FHullTable
{
    std::vector<FBuildingHull> Hulls;
    std::vector<FBuildingHullRow> Rows;

    FHullTable()
    {
        Hulls.reserve(GBuildingHullCount);
        for (size_t Index = 0; Index < GBuildingHullCount; ++Index)
            Hulls.emplace_back(GBuildingHullPlanes + GBuildingHulls[Index].FirstFloat,
                               size_t(GBuildingHulls[Index].PlaneCount) * 4);
        Rows.reserve(GBuildingHullRowCount);
        for (size_t Index = 0; Index < GBuildingHullRowCount; ++Index)
        {
            const FBuildingHullRowSource& Source = GBuildingHullRows[Index];
            const std::span<const FBuildingHull> All(Hulls);
            Rows.push_back(FBuildingHullRow{Source.ClassName, All.subspan(Source.FirstHull, Source.WallHullCount),
                                            All.subspan(Source.FirstHull + Source.WallHullCount, Source.LeafHullCount),
                                            FVector{Source.Min[0], Source.Min[1], Source.Min[2]},
                                            FVector{Source.Max[0], Source.Max[1], Source.Max[2]}});
        }
    }
};

const FHullTable& HullTable()
{
    static const FHullTable Table;
    return Table;
}

const FBuildingHullSet NotFound{};

// The convex bodies of one class, in the order of its hulls.
// A body with the box of its corners in the piece's frame, which a cast
// that passes farther than its radius from it cannot touch.
struct FBoundedBody
{
    FConvexBody Body;
    FVector Min;
    FVector Max;
};

struct FClassBodies
{
    std::vector<FBoundedBody> Wall;
    std::vector<FBoundedBody> Leaf;
};

FBoundedBody MakeBounded(const FBuildingHull& Hull)
{
    constexpr float Far = std::numeric_limits<float>::max();
    FBoundedBody Out{FConvexBody::FromPlanes(Hull), FVector{Far, Far, Far}, FVector{-Far, -Far, -Far}};
    for (const FVector& V : Out.Body.Vertices)
    {
        Out.Min = FVector{std::min(Out.Min.X, V.X), std::min(Out.Min.Y, V.Y), std::min(Out.Min.Z, V.Z)};
        Out.Max = FVector{std::max(Out.Max.X, V.X), std::max(Out.Max.Y, V.Y), std::max(Out.Max.Z, V.Z)};
    }
    // No corners: no box to let a cast go by.
    if (Out.Body.Vertices.empty())
    {
        Out.Min = FVector{-Far, -Far, -Far};
        Out.Max = FVector{Far, Far, Far};
    }
    return Out;
}

FClassBodies MakeBodies(const FBuildingHullSet& Set)
{
    FClassBodies Bodies;
    Bodies.Wall.reserve(Set.WallHulls.size());
    for (const FBuildingHull& Hull : Set.WallHulls) Bodies.Wall.push_back(MakeBounded(Hull));
    Bodies.Leaf.reserve(Set.LeafHulls.size());
    for (const FBuildingHull& Hull : Set.LeafHulls) Bodies.Leaf.push_back(MakeBounded(Hull));
    return Bodies;
}

// The body cache: one slot per table row, filled on the row's first cast
// under the lock and read without it afterwards (the slot's release store
// publishes the finished bodies).
class FBodyCache
{
public:
    FBodyCache() : Slots(std::make_unique<std::atomic<const FClassBodies*>[]>(GBuildingHullRowCount)) {}

    const FClassBodies& For(const FBuildingHullSet& Set)
    {
        std::atomic<const FClassBodies*>& Slot = Slots[size_t(Set.Row)];
        if (const FClassBodies* Ready = Slot.load(std::memory_order_acquire)) return *Ready;
        std::lock_guard Guard(Lock);
        if (const FClassBodies* Ready = Slot.load(std::memory_order_relaxed)) return *Ready;
        Owned.push_back(std::make_unique<FClassBodies>(MakeBodies(Set)));
        Slot.store(Owned.back().get(), std::memory_order_release);
        return *Owned.back();
    }

private:
    std::mutex Lock;
    std::unique_ptr<std::atomic<const FClassBodies*>[]> Slots;
    std::vector<std::unique_ptr<FClassBodies>> Owned;
};

FBodyCache& BodyCache()
{
    static FBodyCache Cache;
    return Cache;
}

float Dot(float NX, float NY, float NZ, const FVector& P) { return NX * P.X + NY * P.Y + NZ * P.Z; }

// A placed piece's frame: the yaw's cosine and sine, and -1 when mirrored.
struct FPieceFrame
{
    FVector Location;
    float C = 1.0f;
    float S = 0.0f;
    float M = 1.0f;
    float Angle = 0.0f;

    explicit FPieceFrame(const ABuildingActor& Piece)
        : Location(Piece.Location)
        , M(Piece.bMirrored ? -1.0f : 1.0f)
        , Angle(Piece.Rotation.Yaw * 3.1415927f / 180.0f)
    {
        C = std::cos(Angle);
        S = std::sin(Angle);
    }

    FVector ToLocal(const FVector& Point) const
    {
        const float DX = Point.X - Location.X;
        const float DY = Point.Y - Location.Y;
        return FVector{(DX * C + DY * S) * M, -DX * S + DY * C, Point.Z - Location.Z};
    }
    FVector DirectionToLocal(const FVector& Direction) const
    {
        return FVector{(Direction.X * C + Direction.Y * S) * M, -Direction.X * S + Direction.Y * C, Direction.Z};
    }
};

} // namespace

bool FBuildingHullSet::operator==(const FBuildingHullSet& Other) const
{
    const auto SameHulls = [](std::span<const FBuildingHull> A, std::span<const FBuildingHull> B) {
        if (A.size() != B.size()) return false;
        for (size_t Index = 0; Index < A.size(); ++Index)
            if (!std::equal(A[Index].begin(), A[Index].end(), B[Index].begin(), B[Index].end())) return false;
        return true;
    };
    return Found == Other.Found && SameHulls(WallHulls, Other.WallHulls) && SameHulls(LeafHulls, Other.LeafHulls) &&
           Min == Other.Min && Max == Other.Max;
}

std::string FBuildingHullSet::ToString() const
{
    return fmt::format("FBuildingHullSet {{ Found = {}, WallHulls = {}, LeafHulls = {}, Min = {}, Max = {} }}",
                       BoolText(Found), WallHulls.size(), LeafHulls.size(), Min.ToString(), Max.ToString());
}

std::string FHullHit::ToString() const
{
    return fmt::format("FHullHit {{ Hit = {}, Normal = {}, Fraction = {} }}", BoolText(Hit), Normal.ToString(),
                       Fraction);
}

std::span<const FBuildingHullRow> ZorvBuildingHulls::Table() { return HullTable().Rows; }

ZorvBuildingHulls::FLookup ZorvBuildingHulls::BuildLookup()
{
    const std::span<const FBuildingHullRow> Rows = Table();
    FLookup Lookup(Rows.size());
    size_t HullCount = 0;
    for (size_t Index = 0; Index < Rows.size(); ++Index)
    {
        const FBuildingHullRow& Row = Rows[Index];
        Lookup.insert_or_assign(std::string(Row.ClassName),
                                FBuildingHullSet{true, Row.WallHulls, Row.LeafHulls, Row.Min, Row.Max, int32_t(Index)});
        HullCount += Row.WallHulls.size() + Row.LeafHulls.size();
    }
    Log::Format("ZorvBuildingHulls: {} player-build class(es), {} convex hull(s) - doorways and windows are real "
                "holes now",
                Lookup.size(), HullCount);
    return Lookup;
}

const ZorvBuildingHulls::FLookup& ZorvBuildingHulls::Lookup()
{
    // Built once: the first reader builds it, every other waits for it.
    static const FLookup Built = BuildLookup();
    return Built;
}

const FBuildingHullSet& ZorvBuildingHulls::For(std::string_view ClassName)
{
    if (ClassName.empty()) return NotFound;
    const FLookup& Sets = Lookup();
    const auto Found = Sets.find(ClassName);
    return Found == Sets.end() ? NotFound : Found->second;
}

FHullHit ZorvBuildingHulls::ClipSegment(FBuildingHull Hull, const FVector& Start, const FVector& End)
{
    const FVector Dir{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    float Enter = 0.0f;
    float Exit = 1.0f;
    FVector Normal;
    for (size_t Index = 0; Index + 4 <= Hull.size(); Index += 4)
    {
        const float NX = Hull[Index];
        const float NY = Hull[Index + 1];
        const float NZ = Hull[Index + 2];
        const float Dist = Dot(NX, NY, NZ, Start) - Hull[Index + 3];
        const float Denom = Dot(NX, NY, NZ, Dir);
        if (std::fabs(Denom) < 1e-6f)
        {
            // Parallel to the plane: outside it is outside the hull.
            if (Dist > 0.0f) return FHullHit{};
            continue;
        }
        const float T = -Dist / Denom;
        if (Denom < 0.0f)
        {
            if (T > Enter)
            {
                Enter = T;
                Normal = FVector{NX, NY, NZ};
            }
        }
        else if (T < Exit)
        {
            Exit = T;
        }
        if (Enter > Exit) return FHullHit{};
    }
    if (Enter > 1.0f) return FHullHit{};
    return FHullHit{true, Normal, Enter};
}

FHullHit ZorvBuildingHulls::Sweep(const ABuildingActor& Piece, const FVector& Start, const FVector& End,
                                  bool bIncludeDoorLeaves)
{
    return Sweep(For(Piece.ClassShortName), Piece, Start, End, bIncludeDoorLeaves);
}

FHullHit ZorvBuildingHulls::Sweep(const FBuildingHullSet& Set, const ABuildingActor& Piece, const FVector& Start,
                                  const FVector& End, bool bIncludeDoorLeaves)
{
    if (!Set.Found) return FHullHit{};
    const FPieceFrame Frame(Piece);
    const FVector LocalStart = Frame.ToLocal(Start);
    const FVector LocalEnd = Frame.ToLocal(End);
    FHullHit Kept;
    // A later hull replaces the kept hit only when strictly nearer, so walls
    // win ties against leaves.
    const auto Clip = [&](std::span<const FBuildingHull> Hulls) {
        for (const FBuildingHull& Hull : Hulls)
        {
            const FHullHit Hit = ClipSegment(Hull, LocalStart, LocalEnd);
            if (Hit.Hit && (!Kept.Hit || Hit.Fraction < Kept.Fraction)) Kept = Hit;
        }
    };
    Clip(Set.WallHulls);
    if (bIncludeDoorLeaves) Clip(Set.LeafHulls);
    if (!Kept.Hit) return FHullHit{};
    const float NX = Frame.M * Kept.Normal.X;
    const float NY = Kept.Normal.Y;
    return FHullHit{true, FVector{NX * Frame.C - NY * Frame.S, NX * Frame.S + NY * Frame.C, Kept.Normal.Z},
                    Kept.Fraction};
}

bool ZorvBuildingHulls::SweepSphere(const ABuildingActor& Piece, bool bIncludeDoorLeaves, FSweepHit& Hit,
                                    const FVector& Start, const FVector& Delta, float Radius)
{
    return SweepSphere(For(Piece.ClassShortName), Piece, bIncludeDoorLeaves, Hit, Start, Delta, Radius);
}

bool ZorvBuildingHulls::SweepSphere(const FBuildingHullSet& Set, const ABuildingActor& Piece, bool bIncludeDoorLeaves,
                                    FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius)
{
    if (!Set.Found) return false;
    // A set made by hand (not from the table) has no cache slot.
    FClassBodies Unshared;
    const bool bCached = Set.Row >= 0 && size_t(Set.Row) < GBuildingHullRowCount;
    if (!bCached) Unshared = MakeBodies(Set);
    const FClassBodies& Bodies = bCached ? BodyCache().For(Set) : Unshared;
    const FPieceFrame Frame(Piece);
    FBodyTransform Transform;
    Transform.Translation = Piece.Location;
    Transform.Rotation = FBodyRotation{0.0f, 0.0f, std::sin(Frame.Angle / 2.0f), std::cos(Frame.Angle / 2.0f)};
    Transform.Scale = FVector{Frame.M, 1.0f, 1.0f};
    // The cast in the piece's frame (a turn and a mirror keep distances),
    // against each body's box grown by the radius and a margin for rounding
    // (one unit, and more far from the origin): only the bodies it enters
    // before the record's time are cast, as a contact or an overlap needs the
    // sphere that near. A cast that cannot be put in the frame casts them all.
    const FVector LocalStart = Frame.ToLocal(Start);
    const FVector LocalDelta = Frame.DirectionToLocal(Delta);
    const auto Finite = [](const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); };
    const bool bBoxes = std::isfinite(Radius) && Finite(LocalStart) && Finite(LocalDelta) && Finite(Piece.Location);
    const auto Largest = [](const FVector& V) { return std::max({std::fabs(V.X), std::fabs(V.Y), std::fabs(V.Z)}); };
    const float Grow =
        bBoxes ? std::fabs(Radius) + 1.0f + 1e-5f * (Largest(Piece.Location) + Largest(LocalStart)) : 0.0f;
    const auto MayTouch = [&](const FBoundedBody& Bounded) {
        if (!bBoxes) return true;
        const FVector Min{Bounded.Min.X - Grow, Bounded.Min.Y - Grow, Bounded.Min.Z - Grow};
        const FVector Max{Bounded.Max.X + Grow, Bounded.Max.Y + Grow, Bounded.Max.Z + Grow};
        return SegmentEntry(LocalStart, LocalDelta, Min, Max, Hit.Time).has_value();
    };
    bool bAny = false;
    const auto CastAll = [&](const std::vector<FBoundedBody>& All) {
        for (const FBoundedBody& Bounded : All)
            if (MayTouch(Bounded)) bAny |= FSphereCast::CastConvex(Bounded.Body, Transform, Hit, Start, Delta, Radius);
    };
    CastAll(Bodies.Wall);
    if (bIncludeDoorLeaves) CastAll(Bodies.Leaf);
    return bAny;
}

std::optional<float> ZorvBuildingHulls::SegmentEntry(const FVector& Start, const FVector& Delta, const FVector& Min,
                                                     const FVector& Max, float Limit)
{
    float Enter = 0.0f;
    float Exit = Limit;
    for (int32_t I = 0; I < 3; ++I)
    {
        const float S = VectorMath::Component(Start, I);
        const float D = VectorMath::Component(Delta, I);
        // Parallel to the axis when it moves less than 1e-6 along it over
        // the whole range (Limit may be far beyond 1).
        if (std::fabs(D) * std::max(Limit, 1.0f) < 1e-6f)
        {
            if (S < VectorMath::Component(Min, I) || S > VectorMath::Component(Max, I)) return std::nullopt;
            continue;
        }
        float T1 = (VectorMath::Component(Min, I) - S) / D;
        float T2 = (VectorMath::Component(Max, I) - S) / D;
        if (T1 > T2) std::swap(T1, T2);
        Enter = std::max(Enter, T1);
        Exit = std::min(Exit, T2);
        if (Enter > Exit) return std::nullopt;
    }
    return Enter;
}

std::vector<std::string_view> ZorvBuildingHulls::DoorwayProblems(const FBuildingHullSet& Set)
{
    const FVector DoorFrom{0.0f, -100.0f, 100.0f};
    const FVector DoorTo{0.0f, 100.0f, 100.0f};
    const FVector SideFrom{-180.0f, -100.0f, 100.0f};
    const FVector SideTo{-180.0f, 100.0f, 100.0f};
    const auto AnyHits = [](std::span<const FBuildingHull> Hulls, const FVector& From, const FVector& To) {
        for (const FBuildingHull& Hull : Hulls)
            if (ClipSegment(Hull, From, To).Hit) return true;
        return false;
    };
    std::vector<std::string_view> Problems;
    if (AnyHits(Set.WallHulls, DoorFrom, DoorTo)) Problems.push_back("the doorway is solid even with the door open");
    if (!AnyHits(Set.LeafHulls, DoorFrom, DoorTo)) Problems.push_back("a SHUT door does not block its own doorway");
    if (!AnyHits(Set.WallHulls, SideFrom, SideTo)) Problems.push_back("the wall beside the doorway is not solid");
    return Problems;
}

void ZorvBuildingHulls::ReportDoorway(const FBuildingHullSet& Set)
{
    if (!Set.Found)
    {
        Log::Format("ZorvBuildingHulls: {} is not in the bake - re-run TerrainHeightMapBaker --buildpieces. Every "
                    "piece falls back to its coarse per-type box until then.",
                    DoorwayCheckClass);
        return;
    }
    const std::vector<std::string_view> Problems = DoorwayProblems(Set);
    if (!Problems.empty())
    {
        Log::Format("ZorvBuildingHulls: DOORWAY GEOMETRY IS WRONG - {}", fmt::join(Problems, "; "));
        return;
    }
    Log::Format("ZorvBuildingHulls: a doorway is a real hole ({} wall hull(s), {} leaf hull(s)) - open passes, shut "
                "blocks, the posts are solid.",
                Set.WallHulls.size(), Set.LeafHulls.size());
}

void ZorvBuildingHulls::VerifyDoorway() { ReportDoorway(For(DoorwayCheckClass)); }

} // namespace vorel
