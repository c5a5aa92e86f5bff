#include "Game/Building/Support/BuildingSupportCellIndex.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

// A whole-valued float as int32, saturated; NaN gives 0 (a location from a
// client may be anything, and a cell must still be a cell).
int32_t CellCoordinate(float Whole)
{
    if (std::isnan(Whole)) return 0;
    constexpr float Low = -2147483648.0f;
    constexpr float High = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::clamp(Whole, Low, High));
}

// Round to the nearest integer, ties to even (the default rounding mode).
float NearestEven(float Value) { return std::nearbyint(Value); }

} // namespace

FBuildingSupportCellIndex FBuildingSupportCellIndex::RegistryCellOf(const FVector& Point)
{
    return FBuildingSupportCellIndex{CellCoordinate(std::floor(Point.X * InverseCellSize)),
                                     CellCoordinate(std::floor(Point.Y * InverseCellSize)),
                                     CellCoordinate(std::floor(Point.Z / StoreyHeight))};
}

FBuildingSupportCellIndex FBuildingSupportCellIndex::StructuralCellAt(const FVector& BaseLocation)
{
    return FBuildingSupportCellIndex{CellCoordinate(NearestEven(BaseLocation.X * InverseCellSize)),
                                     CellCoordinate(NearestEven(BaseLocation.Y * InverseCellSize)),
                                     CellCoordinate(NearestEven(BaseLocation.Z / StoreyHeight))};
}

FBuildingSupportCellIndex::FQuarterTurn FBuildingSupportCellIndex::QuarterTurnOf(float Yaw)
{
    const float Angle = Yaw * 3.1415927f / 180.0f;
    return FQuarterTurn{NearestEven(std::cos(Angle)), NearestEven(std::sin(Angle))};
}

FVector FBuildingSupportCellIndex::CentroidOffsetFor(uint8_t BuildingType)
{
    switch (BuildingType)
    {
    case 0: return FVector{0.0f, 0.0f, 192.0f};
    case 1:
    case 6: return FVector{0.0f, 256.0f, 0.0f};
    default: return FVector{0.0f, 256.0f, 192.0f};
    }
}

FVector FBuildingSupportCellIndex::CentroidOf(const FVector& Pivot, uint8_t BuildingType, float Yaw)
{
    const FVector Offset = CentroidOffsetFor(BuildingType);
    const FQuarterTurn Turn = QuarterTurnOf(Yaw);
    return FVector{Pivot.X + (Offset.X * Turn.C - Offset.Y * Turn.S), Pivot.Y + (Offset.X * Turn.S + Offset.Y * Turn.C),
                   Pivot.Z + Offset.Z};
}

FVector FBuildingSupportCellIndex::PivotForCentroid(const FVector& Centroid, uint8_t BuildingType, float Yaw)
{
    const FVector Offset = CentroidOffsetFor(BuildingType);
    const FQuarterTurn Turn = QuarterTurnOf(Yaw);
    return FVector{Centroid.X - (Offset.X * Turn.C - Offset.Y * Turn.S),
                   Centroid.Y - (Offset.X * Turn.S + Offset.Y * Turn.C), Centroid.Z - Offset.Z};
}

FVector FBuildingSupportCellIndex::BaseLocationOf(const FVector& Pivot, float Yaw)
{
    const FQuarterTurn Turn = QuarterTurnOf(Yaw);
    return FVector{Pivot.X - 256.0f * Turn.S, Pivot.Y + 256.0f * Turn.C, Pivot.Z};
}

FBuildingSupportCellIndex FBuildingSupportCellNeighbors::At(int32_t Index) const
{
    const int32_t Side = 2 * Radius + 1;
    const int32_t DZ = Index % 3 - 1;
    const int32_t DY = (Index / 3) % Side - Radius;
    const int32_t DX = Index / (3 * Side) - Radius;
    // Wrapping: the neighbours of a saturated cell are only looked up, never
    // compared by distance.
    const auto Step = [](int32_t A, int32_t D) { return static_cast<int32_t>(uint32_t(A) + uint32_t(D)); };
    return FBuildingSupportCellIndex{Step(Centre.X, DX), Step(Centre.Y, DY), Step(Centre.Z, DZ)};
}

FBuildingSupportCellIndex::FNeighbors FBuildingSupportCellIndex::WithNeighbors(const FBuildingSupportCellIndex& Cell,
                                                                               int32_t Radius)
{
    return FNeighbors(Cell, std::max(Radius, 0));
}

bool FBuildingSupportCellIndex::IsNeighborOf(const FBuildingSupportCellIndex& Other) const
{
    // In 64 bits: cells at the ends of int32 must not wrap into neighbours.
    const auto Near = [](int32_t A, int32_t B) { return std::abs(int64_t(A) - int64_t(B)) <= 1; };
    return Near(X, Other.X) && Near(Y, Other.Y) && Near(Z, Other.Z);
}

std::string FBuildingSupportCellIndex::ToString() const
{
    return fmt::format("FBuildingSupportCellIndex {{ X = {}, Y = {}, Z = {} }}", X, Y, Z);
}

} // namespace vorel
