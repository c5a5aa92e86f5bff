// Sweeps and overlaps against player builds: the world box of a piece,
// whether a point lies inside one, the first piece a segment meets, the
// builds' part of the combined sphere sweep, a swept box test and a count of
// pieces near a point. Pieces whose class has no hull set count as solid
// coarse boxes.

#include "Game/Building/Support/BuildingStructuralSupportSystem.h"

#include "Core/BoolText.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Physics/VectorMath.h"
#include "World/MatchPhysics.h"
#include "World/World.h"
#include "Physics/BodyTransform.h"
#include "Physics/ConvexBody.h"
#include "Physics/SphereCast.h"
#include "Physics/SweepHit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vorel
{

namespace
{

constexpr float Largest = std::numeric_limits<float>::max();

// The box of a piece with no hull set as a convex body: one cube of half
// size 1 made once, scaled and moved onto each box (its planes in the order
// +X, -X, +Y, -Y, +Z, -Z, as the box's own would be).
const FConvexBody& UnitCube()
{
    static const FConvexBody Cube = [] {
        const float Planes[] = {1, 0, 0, 1, -1, 0, 0, 1, 0, 1, 0, 1, 0, -1, 0, 1, 0, 0, 1, 1, 0, 0, -1, 1};
        return FConvexBody::FromPlanes(Planes);
    }();
    return Cube;
}

// Whether a segment (t in 0..Limit along Delta), grown by Grow, can meet a
// piece's hulls at all: a box that holds the set at every yaw (its reach
// from the pivot in X and Y, its own Z range), with a margin for rounding
// (one unit, and more far from the origin). Needs no sine or cosine, so most
// pieces near a short step are let go cheaply; a segment that is not finite
// is always let through to the hulls.
bool MayReachHulls(const FBuildingHullSet& Set, const FVector& Pivot, const FVector& Start, const FVector& Delta,
                   float Grow, float Limit)
{
    const auto Finite = [](const FVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); };
    if (!Finite(Pivot) || !Finite(Start) || !Finite(Delta) || !std::isfinite(Grow)) return true;
    const auto Farthest = [](const FVector& V) { return std::max({std::fabs(V.X), std::fabs(V.Y), std::fabs(V.Z)}); };
    const float Margin = 1.0f + 1e-5f * (Farthest(Pivot) + Farthest(Start)) + Grow;
    const float RX = std::max(std::fabs(Set.Min.X), std::fabs(Set.Max.X));
    const float RY = std::max(std::fabs(Set.Min.Y), std::fabs(Set.Max.Y));
    const float Reach = std::sqrt(RX * RX + RY * RY) + Margin;
    const FVector Min{Pivot.X - Reach, Pivot.Y - Reach, Pivot.Z + Set.Min.Z - Margin};
    const FVector Max{Pivot.X + Reach, Pivot.Y + Reach, Pivot.Z + Set.Max.Z + Margin};
    return ZorvBuildingHulls::SegmentEntry(Start, Delta, Min, Max, Limit).has_value();
}

} // namespace

bool FBuildingBox::Contains(const FVector& P) const
{
    return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z;
}

std::string FBuildingBox::ToString() const
{
    return fmt::format("FBuildingBox {{ Min = {}, Max = {} }}", Min.ToString(), Max.ToString());
}

namespace
{
std::string PieceText(const ABuildingActor* Piece) { return Piece != nullptr ? Piece->Name.ToString() : "null"; }
} // namespace

std::string FBuildingFirstHit::ToString() const
{
    return fmt::format("FBuildingFirstHit {{ Hit = {}, Location = {}, Normal = {}, Piece = {}, Axis = {}, OnHull = {} }}",
                       BoolText(Hit), Location.ToString(), Normal.ToString(), PieceText(Piece), Axis, BoolText(OnHull));
}

std::string FBuildingSweepHit::ToString() const
{
    return fmt::format("FBuildingSweepHit {{ Hit = {}, Location = {}, Axis = {} }}", BoolText(Hit),
                       Location.ToString(), Axis);
}

std::string FBuildingSurfaceHit::ToString() const
{
    return fmt::format(
        "FBuildingSurfaceHit {{ Hit = {}, Location = {}, Normal = {}, Piece = {}, OnHull = {}, Axis = {} }}",
        BoolText(Hit), Location.ToString(), Normal.ToString(), PieceText(Piece), BoolText(OnHull), Axis);
}

// ---- Boxes and points --------------------------------------------------------------------

namespace
{

FBuildingBox HullBoxAt(const FBuildingHullSet& Set, bool bMirrored, const FVector& Location, float Yaw)
{
    const float X0 = bMirrored ? -Set.Max.X : Set.Min.X;
    const float X1 = bMirrored ? -Set.Min.X : Set.Max.X;
    const float A = Yaw * 3.1415927f / 180.0f;
    const float C = std::cos(A);
    const float S = std::sin(A);
    FBuildingBox Box{FVector{Largest, Largest, Location.Z + Set.Min.Z},
                     FVector{-Largest, -Largest, Location.Z + Set.Max.Z}};
    for (const float X : {X0, X1})
        for (const float Y : {Set.Min.Y, Set.Max.Y})
        {
            const float WX = X * C - Y * S + Location.X;
            const float WY = Location.Y + (X * S + Y * C);
            Box.Min.X = std::min(Box.Min.X, WX);
            Box.Max.X = std::max(Box.Max.X, WX);
            Box.Min.Y = std::min(Box.Min.Y, WY);
            Box.Max.Y = std::max(Box.Max.Y, WY);
        }
    return Box;
}

FBuildingBox BoxOfSet(const FBuildingHullSet& Set, const ABuildingActor& Piece, const FVector& Location, float Yaw)
{
    if (!Set.Found) return BuildingStructuralSupportSystem::BoxOf(Location, uint8_t(Piece.BuildingType), Yaw);
    return HullBoxAt(Set, Piece.bMirrored, Location, Yaw);
}

bool LeavesBlock(const FBuildingHullSet& Set, const ABuildingActor& Piece)
{
    // Only classes with leaves need the question asked.
    return Set.LeafHulls.empty() || BuildingStructuralSupportSystem::DoorLeavesBlock(Piece);
}

bool ContainsPointWith(const FBuildingHullSet& Set, const ABuildingActor& Piece, const FVector& Point)
{
    if (!BoxOfSet(Set, Piece, Piece.Location, Piece.Rotation.Yaw).Contains(Point)) return false;
    if (!Set.Found) return true;
    return ZorvBuildingHulls::Sweep(Set, Piece, Point, Point, LeavesBlock(Set, Piece)).Hit;
}

} // namespace

FBuildingBox BuildingStructuralSupportSystem::BoxOf(const ABuildingActor& Piece, const FVector& Location, float Yaw)
{
    return BoxOfSet(Piece.HullSet(), Piece, Location, Yaw);
}

FBuildingBox BuildingStructuralSupportSystem::BoxOf(const FVector& Location, uint8_t BuildingType, float Yaw)
{
    const FVector Centre = FBuildingSupportCellIndex::CentroidOf(Location, BuildingType, Yaw);
    float HX = 256.0f;
    float HY = BuildingType == 0 ? 32.0f : 256.0f;
    const float HZ = BuildingType == 0 ? 192.0f : (BuildingType == 1 || BuildingType == 6 ? 24.0f : 192.0f);
    // Quarter turns nearest yaw / 90, ties to even, into 0..3.
    const float Turns = std::nearbyint(Yaw / 90.0f);
    const bool bOdd = std::isfinite(Turns) && std::fmod(std::fabs(Turns), 2.0f) == 1.0f;
    if (bOdd) std::swap(HX, HY);
    return FBuildingBox{FVector{Centre.X - HX, Centre.Y - HY, Centre.Z - HZ},
                        FVector{Centre.X + HX, Centre.Y + HY, Centre.Z + HZ}};
}

bool BuildingStructuralSupportSystem::DoorLeavesBlock(const ABuildingActor& Piece)
{
    const ABuildingWall* Wall = Cast<ABuildingWall>(&Piece);
    return Wall == nullptr || !Wall->bDoorOpen;
}

bool BuildingStructuralSupportSystem::ContainsPoint(const ABuildingActor& Piece, const FVector& Point)
{
    return ContainsPointWith(Piece.HullSet(), Piece, Point);
}

bool BuildingStructuralSupportSystem::SweptCapsuleTouches(const ABuildingActor& Piece, const FVector& Start,
                                                          const FVector& End, float Radius, float HalfHeight)
{
    // A piece turned by no finite yaw has no box the reach bounds: the full
    // test answers for it.
    if (std::isfinite(Piece.Rotation.Yaw) && !SweptCapsuleMayTouchAt(Piece.Location, Start, End, Radius, HalfHeight))
        return false;
    FBuildingBox Box = BoxOf(Piece, Piece.Location, Piece.Rotation.Yaw);
    Box.Min = FVector{Box.Min.X - Radius, Box.Min.Y - Radius, Box.Min.Z - HalfHeight};
    Box.Max = FVector{Box.Max.X + Radius, Box.Max.Y + Radius, Box.Max.Z + HalfHeight};
    return ZorvBuildingHulls::SegmentEntry(Start, FVector{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z}, Box.Min, Box.Max)
        .has_value();
}

const BuildingStructuralSupportSystem::FPieceReach& BuildingStructuralSupportSystem::PieceReach()
{
    static const FPieceReach Reach = [] {
        FPieceReach Most;
        for (const FBuildingHullRow& Row : ZorvBuildingHulls::Table())
        {
            Most.Across = std::max(Most.Across, std::hypot(std::max(std::fabs(Row.Min.X), std::fabs(Row.Max.X)),
                                                           std::max(std::fabs(Row.Min.Y), std::fabs(Row.Max.Y))));
            Most.Below = std::max(Most.Below, -Row.Min.Z);
            Most.Above = std::max(Most.Above, Row.Max.Z);
        }
        return Most;
    }();
    return Reach;
}

bool BuildingStructuralSupportSystem::SweptCapsuleMayTouchAt(const FVector& Pivot, const FVector& Start,
                                                             const FVector& End, float Radius, float HalfHeight)
{
    // The slack covers rounding in the turned box and in the segment test,
    // so this never says no where the full test would touch; a NaN never
    // says no.
    const FPieceReach& Reach = PieceReach();
    const float Slack = 1.0f + 1e-4f * (std::fabs(Pivot.X) + std::fabs(Pivot.Y) + std::fabs(Pivot.Z) + Reach.Across +
                                        Reach.Above + Reach.Below + Radius + HalfHeight);
    const float Across = Reach.Across + Radius + Slack;
    const bool bClear = Pivot.X - Across > std::max(Start.X, End.X) || Pivot.X + Across < std::min(Start.X, End.X) ||
                        Pivot.Y - Across > std::max(Start.Y, End.Y) || Pivot.Y + Across < std::min(Start.Y, End.Y) ||
                        Pivot.Z - Reach.Below - HalfHeight - Slack > std::max(Start.Z, End.Z) ||
                        Pivot.Z + Reach.Above + HalfHeight + Slack < std::min(Start.Z, End.Z);
    return !bClear;
}

FBuildingBox BuildingStructuralSupportSystem::SweptCapsulePivotBox(const FVector& Start, const FVector& End,
                                                                  float Radius, float HalfHeight)
{
    const FPieceReach& Reach = PieceReach();
    const FVector Low{std::min(Start.X, End.X), std::min(Start.Y, End.Y), std::min(Start.Z, End.Z)};
    const FVector High{std::max(Start.X, End.X), std::max(Start.Y, End.Y), std::max(Start.Z, End.Z)};
    const float Across = Reach.Across + Radius;
    // The largest pivot inside the box, component by component, bounds the
    // per-pivot slack of every pivot the box holds.
    const float Extent = std::max(std::fabs(Low.X), std::fabs(High.X)) + std::max(std::fabs(Low.Y), std::fabs(High.Y)) +
                         std::max(std::fabs(Low.Z), std::fabs(High.Z)) + 2.0f * (Across + Reach.Above + Reach.Below);
    const float Slack =
        2.0f + 2e-4f * (Extent + Reach.Across + Reach.Above + Reach.Below + Radius + HalfHeight);
    return {FVector{Low.X - Across - Slack, Low.Y - Across - Slack, Low.Z - Reach.Above - HalfHeight - Slack},
            FVector{High.X + Across + Slack, High.Y + Across + Slack, High.Z + Reach.Below + HalfHeight + Slack}};
}

int32_t BuildingStructuralSupportSystem::PiecesWithin(const FVector& Point, float Radius) const
{
    const float Limit = Radius * Radius;
    int32_t Count = 0;
    for (const ABuildingActor* Piece : Registered)
        if (!Piece->bDestroyed && FVector::DistSquared(Piece->Location, Point) <= Limit) ++Count;
    return Count;
}

// ---- Candidates along a segment ----------------------------------------------------------

void BuildingStructuralSupportSystem::AddFarReachingCandidates(const FVector& Start, const FVector& Delta, float Grow,
                                                               const FBuildingSupportCellIndex& StartCell,
                                                               const FBuildingSupportCellIndex* EndCell) const
{
    // A piece reaches at most the pieces' reach from its pivot (a floor's
    // far corner 572 units, 60 past the next cell), and a little more for
    // the rounding in its turned box, larger far from the origin.
    const FPieceReach& Reach = PieceReach();
    const auto Farthest = [](const FVector& V) { return std::max({std::fabs(V.X), std::fabs(V.Y), std::fabs(V.Z)}); };
    const FVector End{Start.X + Delta.X, Start.Y + Delta.Y, Start.Z + Delta.Z};
    const float Across = Reach.Across + 1.0f + 1e-5f * (Farthest(Start) + Farthest(End)) + Grow;
    const float Below = Reach.Below + Grow;
    const float Above = Reach.Above + Grow;
    constexpr float CellSizeXY = FBuildingSupportCellIndex::CellSize;
    constexpr float CellSizeZ = FBuildingSupportCellIndex::StoreyHeight;
    // The cells around the ends, and those already brought in, brought in
    // their pieces.
    const size_t Brought = CandidateCells.size();
    const auto Skip = [&](const FBuildingSupportCellIndex& Cell) {
        return Cell.IsNeighborOf(StartCell) || (EndCell != nullptr && Cell.IsNeighborOf(*EndCell)) ||
               std::any_of(CandidateCells.begin(), CandidateCells.begin() + ptrdiff_t(Brought),
                           [&](const FCandidateCell& Known) { return Known.Cell == Cell; });
    };
    const auto Consider = [&](const FBuildingSupportCellIndex& Cell, const std::vector<ABuildingActor*>& Pieces) {
        if (Skip(Cell)) return;
        const auto Edge = [](int32_t C, double Offset, float Size) { return float((double(C) + Offset) * Size); };
        const FVector Min{Edge(Cell.X, 0, CellSizeXY) - Across, Edge(Cell.Y, 0, CellSizeXY) - Across,
                          Edge(Cell.Z, 0, CellSizeZ) - Below};
        const FVector Max{Edge(Cell.X, 1, CellSizeXY) + Across, Edge(Cell.Y, 1, CellSizeXY) + Across,
                          Edge(Cell.Z, 1, CellSizeZ) + Above};
        if (const std::optional<float> Entry = ZorvBuildingHulls::SegmentEntry(Start, Delta, Min, Max))
            CandidateCells.push_back(FCandidateCell{*Entry, Cell, &Pieces});
    };
    // Walk whichever is smaller: the cells whose reach the segment's bounds
    // meet, or the cells such pieces are in. A cell below the segment
    // reaches up to it by the reach above the pivots, one above it down by
    // the reach below.
    const auto Range = [](float A, float B, float Size, float Up, float Down) {
        return std::pair{std::floor((std::min(A, B) - Up) / Size), std::floor((std::max(A, B) + Down) / Size)};
    };
    const auto [X0, X1] = Range(Start.X, End.X, CellSizeXY, Across, Across);
    const auto [Y0, Y1] = Range(Start.Y, End.Y, CellSizeXY, Across, Across);
    const auto [Z0, Z1] = Range(Start.Z, End.Z, CellSizeZ, Above, Below);
    const double BoundsCells = (double(X1) - X0 + 1) * (double(Y1) - Y0 + 1) * (double(Z1) - Z0 + 1);
    const auto InCellRange = [](float Low, float High) { return Low >= -2147483648.0f && High <= 2147483520.0f; };
    if (BoundsCells <= double(FarReaching.size()) && InCellRange(X0, X1) && InCellRange(Y0, Y1) && InCellRange(Z0, Z1))
    {
        for (int32_t X = int32_t(X0); X <= int32_t(X1); ++X)
            for (int32_t Y = int32_t(Y0); Y <= int32_t(Y1); ++Y)
                for (int32_t Z = int32_t(Z0); Z <= int32_t(Z1); ++Z)
                    if (const auto Found = FarReaching.find(FBuildingSupportCellIndex{X, Y, Z});
                        Found != FarReaching.end())
                        Consider(Found->first, Found->second);
    }
    else
    {
        for (const auto& [Cell, Pieces] : FarReaching) Consider(Cell, Pieces);
    }
}

template <typename FVisit>
void BuildingStructuralSupportSystem::ForEachCandidateAlong(const FVector& Start, const FVector& End, bool bBothEnds,
                                                            float Grow, const AActor* Except,
                                                            FVisit&& Visit) const
{
    if (Registered.IsEmpty()) return;
    const uint64_t Version = RegistryVersion;
    const FBuildingSupportCellIndex StartCell = FBuildingSupportCellIndex::RegistryCellOf(Start);
    const FBuildingSupportCellIndex EndCell = FBuildingSupportCellIndex::RegistryCellOf(End);
    for (ABuildingActor* Piece : FNearby(*this, StartCell, Except)) Visit(*Piece);
    if (bBothEnds)
        for (ABuildingActor* Piece : FNearby(*this, EndCell, Except))
            if (!Piece->SupportCell.IsNeighborOf(StartCell)) Visit(*Piece);
    CheckRegistryVersion(Version);

    // The other cells the segment may reach a piece of: a piece on the
    // quarter turns lies within one cell of its registry cell, so every cell
    // whose neighbourhood (grown by the sphere's radius) the segment passes
    // through.
    const FVector Delta{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    if (!std::isfinite(Delta.X) || !std::isfinite(Delta.Y) || !std::isfinite(Delta.Z) || !std::isfinite(Grow)) return;
    const auto Covered = [&](const FBuildingSupportCellIndex& Cell) {
        return Cell.IsNeighborOf(StartCell) || (bBothEnds && Cell.IsNeighborOf(EndCell));
    };
    constexpr float CellSizeXY = FBuildingSupportCellIndex::CellSize;
    constexpr float CellSizeZ = FBuildingSupportCellIndex::StoreyHeight;
    const auto Consider = [&](const FBuildingSupportCellIndex& Cell, const std::vector<ABuildingActor*>& Bucket) {
        if (Covered(Cell)) return;
        const auto Edge = [&](int32_t C, double Offset, float Size, float Sign) {
            return float((double(C) + Offset) * Size) + Sign * Grow;
        };
        const FVector Min{Edge(Cell.X, -1, CellSizeXY, -1), Edge(Cell.Y, -1, CellSizeXY, -1),
                          Edge(Cell.Z, -1, CellSizeZ, -1)};
        const FVector Max{Edge(Cell.X, 2, CellSizeXY, 1), Edge(Cell.Y, 2, CellSizeXY, 1),
                          Edge(Cell.Z, 2, CellSizeZ, 1)};
        if (const std::optional<float> Entry = ZorvBuildingHulls::SegmentEntry(Start, Delta, Min, Max))
            CandidateCells.push_back(FCandidateCell{*Entry, Cell, &Bucket});
    };
    CandidateCells.clear();
    // Walk whichever is smaller: the cells of the segment's grown bounds, or
    // the buckets there are.
    const auto Range = [&](float A, float B, float Size) {
        const float Low = std::floor((std::min(A, B) - Grow) / Size) - 1.0f;
        const float High = std::floor((std::max(A, B) + Grow) / Size) + 1.0f;
        return std::pair{Low, High};
    };
    const auto [X0, X1] = Range(Start.X, End.X, CellSizeXY);
    const auto [Y0, Y1] = Range(Start.Y, End.Y, CellSizeXY);
    const auto [Z0, Z1] = Range(Start.Z, End.Z, CellSizeZ);
    const double BoundsCells = (double(X1) - X0 + 1) * (double(Y1) - Y0 + 1) * (double(Z1) - Z0 + 1);
    const auto InCellRange = [](float Low, float High) { return Low >= -2147483648.0f && High <= 2147483520.0f; };
    if (BoundsCells <= double(Cells.size()) && InCellRange(X0, X1) && InCellRange(Y0, Y1) && InCellRange(Z0, Z1))
    {
        for (int32_t X = int32_t(X0); X <= int32_t(X1); ++X)
            for (int32_t Y = int32_t(Y0); Y <= int32_t(Y1); ++Y)
                for (int32_t Z = int32_t(Z0); Z <= int32_t(Z1); ++Z)
                {
                    const FBuildingSupportCellIndex Cell{X, Y, Z};
                    if (Covered(Cell)) continue;
                    if (const auto Found = Cells.find(Cell); Found != Cells.end()) Consider(Cell, Found->second);
                }
    }
    else
    {
        for (const auto& [Cell, Bucket] : Cells) Consider(Cell, Bucket);
    }

    // Pieces turned off the quarter turns may reach the segment from cells
    // farther out.
    if (!FarReaching.empty())
        AddFarReachingCandidates(Start, Delta, Grow, StartCell, bBothEnds ? &EndCell : nullptr);

    if (CandidateCells.empty()) return;
    // Nearest first, then by cell: the same order whichever walk found them.
    std::sort(CandidateCells.begin(), CandidateCells.end(), [](const FCandidateCell& A, const FCandidateCell& B) {
        if (A.Entry != B.Entry) return A.Entry < B.Entry;
        if (A.Cell.X != B.Cell.X) return A.Cell.X < B.Cell.X;
        if (A.Cell.Y != B.Cell.Y) return A.Cell.Y < B.Cell.Y;
        return A.Cell.Z < B.Cell.Z;
    });
    for (const FCandidateCell& Candidate : CandidateCells)
        for (ABuildingActor* Piece : *Candidate.Bucket)
        {
            if (Piece == Except || Piece->bDestroyed) continue;
            Visit(*Piece);
            CheckRegistryVersion(Version);
        }
}

bool BuildingStructuralSupportSystem::IsSolid(const FVector& Point, const ABuildingActor* Ignore) const
{
    if (Registered.IsEmpty()) return false;
    for (ABuildingActor* Piece : Nearby(Point, Ignore))
        if (ContainsPoint(*Piece, Point)) return true;
    // Pieces turned off the quarter turns may reach the point from cells
    // farther out.
    return !FarReaching.empty() && FarReachingContains(Point, Ignore);
}

bool BuildingStructuralSupportSystem::FarReachingContains(const FVector& Point, const ABuildingActor* Ignore) const
{
    if (!std::isfinite(Point.X) || !std::isfinite(Point.Y) || !std::isfinite(Point.Z)) return false;
    CandidateCells.clear();
    AddFarReachingCandidates(Point, FVector{}, 0.0f, FBuildingSupportCellIndex::RegistryCellOf(Point), nullptr);
    for (const FCandidateCell& Candidate : CandidateCells)
        for (const ABuildingActor* Piece : *Candidate.Bucket)
            if (Piece != Ignore && !Piece->bDestroyed && ContainsPoint(*Piece, Point)) return true;
    return false;
}

// ---- Segments ----------------------------------------------------------------------------

FBuildingFirstHit BuildingStructuralSupportSystem::FirstHit(const FVector& Start, const FVector& End,
                                                            const ABuildingActor* Ignore) const
{
    const FVector D{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    float Best = Largest;
    FBuildingFirstHit Result;
    Result.Axis = -1;
    ForEachCandidateAlong(Start, End, false, 0.0f, Ignore, [&](ABuildingActor& Piece) {
        const FBuildingHullSet& Set = Piece.HullSet();
        if (Set.Found)
        {
            if (!MayReachHulls(Set, Piece.Location, Start, D, 0.0f, 1.0f)) return;
            const FHullHit Hit = ZorvBuildingHulls::Sweep(Set, Piece, Start, End, LeavesBlock(Set, Piece));
            if (!Hit.Hit || !(Hit.Fraction < Best)) return;
            Best = Hit.Fraction;
            Result.Normal = Hit.Normal;
            Result.Piece = &Piece;
            Result.OnHull = true;
            const float AX = std::fabs(Hit.Normal.X);
            const float AY = std::fabs(Hit.Normal.Y);
            const float AZ = std::fabs(Hit.Normal.Z);
            Result.Axis = AX >= AY && AX >= AZ ? 0 : (AY >= AZ ? 1 : 2);
            return;
        }
        // The slab test of the coarse box, which remembers the face entered.
        const FBuildingBox Box = BoxOfSet(Set, Piece, Piece.Location, Piece.Rotation.Yaw);
        float Enter = 0.0f;
        float Exit = 1.0f;
        int32_t EntryAxis = -1;
        for (int32_t I = 0; I < 3; ++I)
        {
            const float S = VectorMath::Component(Start, I);
            const float Dir = VectorMath::Component(D, I);
            if (std::fabs(Dir) < 1e-6f)
            {
                if (S < VectorMath::Component(Box.Min, I) || S > VectorMath::Component(Box.Max, I)) return;
                continue;
            }
            float T1 = (VectorMath::Component(Box.Min, I) - S) / Dir;
            float T2 = (VectorMath::Component(Box.Max, I) - S) / Dir;
            if (T1 > T2) std::swap(T1, T2);
            if (T1 > Enter)
            {
                Enter = T1;
                EntryAxis = I;
            }
            if (T2 < Exit) Exit = T2;
            if (Enter > Exit) return;
        }
        // Starting inside (or on the entry face) is no hit.
        if (EntryAxis < 0 || Enter < 0.0f || Enter > 1.0f || !(Enter < Best)) return;
        Best = Enter;
        Result.Axis = EntryAxis;
        Result.Normal = FVector{};
        Result.Piece = &Piece;
        Result.OnHull = false;
    });
    if (Result.Piece == nullptr) return FBuildingFirstHit{};
    Result.Hit = true;
    Result.Location = FVector{Start.X + D.X * Best, Start.Y + D.Y * Best, Start.Z + D.Z * Best};
    return Result;
}

FBuildingSweepHit BuildingStructuralSupportSystem::SweepToBuild(const FVector& Start, const FVector& End) const
{
    const FBuildingFirstHit Hit = FirstHit(Start, End, nullptr);
    return FBuildingSweepHit{Hit.Hit, Hit.Location, Hit.Axis};
}

FBuildingSurfaceHit BuildingStructuralSupportSystem::SweepToBuildSurface(const FVector& Start, const FVector& End) const
{
    const FBuildingFirstHit Hit = FirstHit(Start, End, nullptr);
    return FBuildingSurfaceHit{Hit.Hit, Hit.Location, Hit.Normal, Hit.Piece, Hit.OnHull, Hit.Axis};
}

void BuildingStructuralSupportSystem::SweepSphere(const AActor* Ignore, FSweepHit& Hit, const FVector& Start,
                                                  const FVector& Delta, float Radius) const
{
    if (Registered.IsEmpty()) return;
    const FVector End{Start.X + Delta.X, Start.Y + Delta.Y, Start.Z + Delta.Z};
    const float Grow = std::isfinite(Radius) ? std::fabs(Radius) : 0.0f;
    ForEachCandidateAlong(Start, End, true, Grow, Ignore, [&](ABuildingActor& Piece) {
        const FBuildingHullSet& Set = Piece.HullSet();
        bool bWrote;
        if (Set.Found)
        {
            // A cast records contacts beyond Delta's end too: the reach is
            // tested out to the record's time.
            if (std::isfinite(Radius) && !MayReachHulls(Set, Piece.Location, Start, Delta, Grow, Hit.Time)) return;
            bWrote = ZorvBuildingHulls::SweepSphere(Set, Piece, LeavesBlock(Set, Piece), Hit, Start, Delta, Radius);
        }
        else
        {
            const FBuildingBox Box = BoxOfSet(Set, Piece, Piece.Location, Piece.Rotation.Yaw);
            FBodyTransform Transform;
            Transform.Translation = FVector{(Box.Min.X + Box.Max.X) * 0.5f, (Box.Min.Y + Box.Max.Y) * 0.5f,
                                            (Box.Min.Z + Box.Max.Z) * 0.5f};
            Transform.Scale = FVector{(Box.Max.X - Box.Min.X) * 0.5f, (Box.Max.Y - Box.Min.Y) * 0.5f,
                                      (Box.Max.Z - Box.Min.Z) * 0.5f};
            bWrote = FSphereCast::CastConvex(UnitCube(), Transform, Hit, Start, Delta, Radius);
        }
        if (bWrote)
        {
            Hit.Name = BuildHitName;
            Hit.Actor = &Piece;
        }
    });
}

namespace
{
// The player builds in every sweep of their match.
const FMatchPhysicsRow PlayerBuildsPhysics{
    .Name = "player builds",
    .Order = 100,
    .Sweep = [](UWorld& World, const AActor* Ignore, FSweepHit& Hit, const FVector& Start, const FVector& Delta,
                float Radius) {
        World.GetSubsystem<BuildingStructuralSupportSystem>().SweepSphere(Ignore, Hit, Start, Delta, Radius);
    },
    .IsSolid = [](UWorld& World, const FVector& Point) {
        return World.GetSubsystem<BuildingStructuralSupportSystem>().IsSolid(Point, nullptr);
    },
};
const FMatchPhysicsRegistrar PlayerBuildsPhysicsRow(PlayerBuildsPhysics);
} // namespace

} // namespace vorel
