#pragma once

#include "Core/ErederIzuravi.h"
#include "Physics/LoadOnce.h"
#include "Physics/TerrainWalls.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// The wall map of one process. TerrainWalls' static operations are this
// class's members on the process's instance.
class FTerrainWallsState
{
public:
    // Options are the process settings (read at the load); ProgramFolder is
    // where the default bake is looked for.
    FTerrainWallsState(RErederIzuravi Options, std::string_view ProgramFolder);
    FTerrainWallsState(const FTerrainWallsState&) = delete;
    FTerrainWallsState& operator=(const FTerrainWallsState&) = delete;

    bool Enabled() const;
    void EnsureLoaded();
    bool IsLoaded();
    int32_t SpanCount();
    bool IsSolid(const FVector& Point, float Margin);
    TerrainWalls::FSweep Sweep(const FVector& From, const FVector& To, float Margin);
    const std::vector<std::string>& Paths() const { return SearchPaths; }

private:
    struct FCell
    {
        int32_t Column = 0;
        int32_t Row = 0;
    };
    // Indices [First, Last) of one cell's spans in the span arrays.
    struct FSpanRange
    {
        size_t First = 0;
        size_t Last = 0;
    };
    void EnsureLoadedCore();
    FCell CellOf(float X, float Y) const;
    // Empty for a cell outside the grid or without walls.
    FSpanRange SpansOf(const FCell& Cell) const;
    bool InSpans(const FSpanRange& Spans, float Z, float Margin) const;
    bool IsSolidLoaded(const FVector& Point, float Margin) const;

    const RErederIzuravi Options;
    const std::vector<std::string> SearchPaths;

    FLoadOnce Load;
    // Written by the load and never changed after.
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float CellSize = 1.0f;
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    bool bHasMap = false;
    std::vector<int32_t> SpanCells;
    std::vector<int16_t> SpanLow;
    std::vector<int16_t> SpanHigh;
};

} // namespace vorel
