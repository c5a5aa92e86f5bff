#pragma once

#include "Core/Vector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

namespace vorel
{

class FBuildingSupportCellNeighbors;

// A cell of the building grid (512 by 512 by 384 units, one storey). Two kinds
// of cell use it: the registry cell of a point (its pivot's cell, by floor),
// under which structural support files a piece, and the structural cell of a
// piece (its base location's nearest grid point, ties to even), which the
// support rules compare. The static operations are the piece geometry both
// kinds rest on.
//
// Quarter turns take a yaw to whole numbers: with a = yaw·π/180 in single
// precision, c and s are cos a and sin a each rounded to the nearest integer,
// ties to even, so a yaw of 45 gives c = s = 1 rather than a true rotation.
struct FBuildingSupportCellIndex
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;

    static constexpr float CellSize = 512.0f;
    static constexpr float StoreyHeight = 384.0f;
    // 1 / 512, exact in single precision.
    static constexpr float InverseCellSize = 0.001953125f;

    // The registry cell of a point: floor(X / 512), floor(Y / 512),
    // floor(Z / 384), each saturated into int32 (NaN gives 0).
    static FBuildingSupportCellIndex RegistryCellOf(const FVector& Point);
    // The structural cell of a base location: the nearest integers, ties to
    // even, of B.X / 512, B.Y / 512 and B.Z / 384.
    static FBuildingSupportCellIndex StructuralCellAt(const FVector& BaseLocation);

    // The piece-local offset of a building type's centroid: a wall (0) is 192
    // above its pivot, a floor (1) or roof (6) 256 along local +Y, every other
    // type both.
    static FVector CentroidOffsetFor(uint8_t BuildingType);
    static FVector CentroidOf(const FVector& Pivot, uint8_t BuildingType, float Yaw);
    static FVector PivotForCentroid(const FVector& Centroid, uint8_t BuildingType, float Yaw);
    // The pivot moved 256 along the piece's local +Y, height unchanged.
    static FVector BaseLocationOf(const FVector& Pivot, float Yaw);
    // The quarter-turn cosine and sine of a yaw.
    struct FQuarterTurn
    {
        float C = 1.0f;
        float S = 0.0f;
    };
    static FQuarterTurn QuarterTurnOf(float Yaw);

    // The cells around a cell, lazily, in a fixed order: dx outermost, then
    // dy, then dz innermost. Radius 1 gives the 27 cells whose 14th is the
    // cell itself; a radius r gives (2r + 1)² × 3 cells, Z always within one.
    using FNeighbors = FBuildingSupportCellNeighbors;
    static FNeighbors WithNeighbors(const FBuildingSupportCellIndex& Cell);
    // A negative radius counts as 0.
    static FNeighbors WithNeighbors(const FBuildingSupportCellIndex& Cell, int32_t Radius);

    // Within one cell on every axis (the 27 cells of WithNeighbors).
    bool IsNeighborOf(const FBuildingSupportCellIndex& Other) const;

    bool operator==(const FBuildingSupportCellIndex&) const = default;
    std::string ToString() const;
};

// The lazy sequence of WithNeighbors.
class FBuildingSupportCellNeighbors
{
public:
    class FIterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FBuildingSupportCellIndex;
        using difference_type = std::ptrdiff_t;
        using pointer = const FBuildingSupportCellIndex*;
        using reference = FBuildingSupportCellIndex;

        FIterator(const FBuildingSupportCellNeighbors* InOwner, int32_t InIndex) : Owner(InOwner), Index(InIndex) {}
        FBuildingSupportCellIndex operator*() const { return Owner->At(Index); }
        FIterator& operator++()
        {
            ++Index;
            return *this;
        }
        bool operator==(const FIterator& Other) const { return Index == Other.Index; }

    private:
        const FBuildingSupportCellNeighbors* Owner;
        int32_t Index;
    };

    FBuildingSupportCellNeighbors(const FBuildingSupportCellIndex& InCentre, int32_t InRadius)
        : Centre(InCentre)
        , Radius(InRadius)
    {
    }
    int32_t Num() const { return (2 * Radius + 1) * (2 * Radius + 1) * 3; }
    FBuildingSupportCellIndex At(int32_t Index) const;
    FIterator begin() const { return FIterator(this, 0); }
    FIterator end() const { return FIterator(this, Num()); }

private:
    FBuildingSupportCellIndex Centre;
    int32_t Radius;
};

inline FBuildingSupportCellNeighbors FBuildingSupportCellIndex::WithNeighbors(const FBuildingSupportCellIndex& Cell)
{
    return FBuildingSupportCellNeighbors(Cell, 1);
}

struct FBuildingSupportCellIndexHash
{
    size_t operator()(const FBuildingSupportCellIndex& Cell) const noexcept
    {
        // Three large odd multipliers spread neighbouring cells apart.
        const uint64_t Mixed = uint64_t(uint32_t(Cell.X)) * 0x9E3779B97F4A7C15ull ^
                               uint64_t(uint32_t(Cell.Y)) * 0xC2B2AE3D27D4EB4Full ^
                               uint64_t(uint32_t(Cell.Z)) * 0x165667B19E3779F9ull;
        return size_t(Mixed ^ (Mixed >> 29));
    }
};

} // namespace vorel

template <>
struct std::hash<vorel::FBuildingSupportCellIndex> : vorel::FBuildingSupportCellIndexHash
{
};
