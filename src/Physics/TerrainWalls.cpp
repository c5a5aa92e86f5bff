#include "Physics/TerrainWalls.h"

#include "Core/BoolText.h"
#include "Core/ExceptionText.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ProgramFolder.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "Physics/CollisionSettings.h"
#include "Physics/NearestCell.h"
#include "Physics/TerrainWallsState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
constexpr std::string_view WallBakeName = "TerrainHeightMap.walls.bin";
constexpr size_t WallSpanBytes = 8;
} // namespace

std::string TerrainWalls::FSweep::ToString() const
{
    return fmt::format("FSweep {{ bHit = {}, LastFree = {}, Axis = {} }}", BoolText(bHit), LastFree.ToString(), Axis);
}

// ---- Loading ----------------------------------------------------------------------------------

FTerrainWallsState::FTerrainWallsState(RErederIzuravi InOptions, std::string_view ProgramFolder)
    : Options(std::move(InOptions)),
      SearchPaths(BakeFiles::SearchList(Options[CollisionSettings::HeightMapWalls].value_or(""), ProgramFolder, WallBakeName))
{
}

bool FTerrainWallsState::Enabled() const { return Options[CollisionSettings::WorldWallCollision]; }

void FTerrainWallsState::EnsureLoaded()
{
    Load.Run([this] { EnsureLoadedCore(); });
}

void FTerrainWallsState::EnsureLoadedCore()
{
    if (!Enabled())
    {
        Log::Line("TerrainWalls: WORLD_WALL_COLLISION=0 - the map's walls are not loaded, so projectiles pass "
                  "through them.");
        return;
    }
    const std::string Path = BakeFiles::FirstExisting(SearchPaths);
    if (Path.empty())
    {
        std::string Joined;
        for (const std::string& Entry : SearchPaths) Joined += (Joined.empty() ? "" : ", ") + Entry;
        Log::Line("TerrainWalls: no baked wall map found - looked in [" + Joined +
                  "]. Projectiles will pass through the map's walls (player builds are unaffected - those have "
                  "their own collision). Bake one with TerrainHeightMapBaker --meshes --walls.");
        return;
    }
    try
    {
        const std::vector<unsigned char> Bytes = BakeFiles::ReadAll(Path);
        if (FBakeReader::Magic(Bytes) != "THMW")
        {
            Log::Line("TerrainWalls: " + Path + " does not start with the 'THMW' magic, ignoring");
            return;
        }
        FBakeReader Reader(Bytes);
        Reader.Skip(4);
        OriginX = Reader.ReadFloat("the header");
        OriginY = Reader.ReadFloat("the header");
        CellSize = Reader.ReadFloat("the header");
        SizeX = Reader.ReadInt32("the header");
        SizeY = Reader.ReadInt32("the header");
        const int32_t Count = Reader.ReadInt32("the header");
        if (!(CellSize > 0.0f) || SizeX <= 0 || SizeY <= 0 || Count < 0)
        {
            Log::Line("TerrainWalls: " + Path + " has an invalid header, ignoring");
            return;
        }
        // Refused before anything is allocated when the spans cannot fit.
        if (uint64_t(Count) * WallSpanBytes > Reader.Remaining())
            throw FBakeReadException(fmt::format("{} wall span(s) of {} bytes each cannot fit in the {} byte(s) left",
                                                 Count, WallSpanBytes, Reader.Remaining()));
        std::vector<int32_t> Cells(static_cast<size_t>(Count));
        std::vector<int16_t> Low(static_cast<size_t>(Count));
        std::vector<int16_t> High(static_cast<size_t>(Count));
        for (size_t Index = 0; Index < Cells.size(); ++Index)
        {
            Cells[Index] = Reader.ReadInt32("a wall span");
            Low[Index] = Reader.ReadInt16("a wall span");
            High[Index] = Reader.ReadInt16("a wall span");
        }
        SpanCells = std::move(Cells);
        SpanLow = std::move(Low);
        SpanHigh = std::move(High);
        bHasMap = true;
        Log::Line("TerrainWalls: loaded " + FormatCount(Count) + " wall span(s) (" + FormatFixed(CellSize, 0) +
                  " units/cell) from " + Path + ".");
    }
    catch (const std::exception& Error)
    {
        Log::Line("TerrainWalls: could not read " + Path + " (" + ExceptionTypeName(Error) + ": " + Error.what() +
                  ").");
    }
}

bool FTerrainWallsState::IsLoaded()
{
    EnsureLoaded();
    return bHasMap;
}

int32_t FTerrainWallsState::SpanCount()
{
    EnsureLoaded();
    return int32_t(SpanCells.size());
}

// ---- Queries -------------------------------------------------------------------------------------

FTerrainWallsState::FCell FTerrainWallsState::CellOf(float X, float Y) const
{
    return {NearestCellIndex((X - OriginX) / CellSize), NearestCellIndex((Y - OriginY) / CellSize)};
}

FTerrainWallsState::FSpanRange FTerrainWallsState::SpansOf(const FCell& Cell) const
{
    if (SpanCells.empty()) return {};
    if (Cell.Column < 0 || Cell.Row < 0 || Cell.Column >= SizeX || Cell.Row >= SizeY) return {};
    const int64_t Index = int64_t(Cell.Column) + int64_t(Cell.Row) * int64_t(SizeX);
    // The first span of the cell: the records of one cell lie together.
    const auto First = std::lower_bound(SpanCells.begin(), SpanCells.end(), Index,
                                        [](int32_t Span, int64_t Wanted) { return int64_t(Span) < Wanted; });
    auto Last = First;
    while (Last != SpanCells.end() && int64_t(*Last) == Index) ++Last;
    return {size_t(First - SpanCells.begin()), size_t(Last - SpanCells.begin())};
}

bool FTerrainWallsState::InSpans(const FSpanRange& Spans, float Z, float Margin) const
{
    for (size_t Span = Spans.First; Span < Spans.Last; ++Span)
        if (Z >= float(SpanLow[Span]) - Margin && Z <= float(SpanHigh[Span]) + Margin) return true;
    return false;
}

bool FTerrainWallsState::IsSolidLoaded(const FVector& Point, float Margin) const
{
    return InSpans(SpansOf(CellOf(Point.X, Point.Y)), Point.Z, Margin);
}

bool FTerrainWallsState::IsSolid(const FVector& Point, float Margin)
{
    EnsureLoaded();
    return IsSolidLoaded(Point, Margin);
}

TerrainWalls::FSweep FTerrainWallsState::Sweep(const FVector& From, const FVector& To, float Margin)
{
    EnsureLoaded();
    TerrainWalls::FSweep Result;
    if (!bHasMap) return Result;
    const FVector D{To.X - From.X, To.Y - From.Y, To.Z - From.Z};
    const float Length = std::sqrt(D.X * D.X + D.Y * D.Y + D.Z * D.Z);
    // A zero-length sweep is never blocked, even inside a wall.
    if (!(Length >= 0.0001f)) return Result;
    // One sample every half cell, counted in 64 bits and capped, so that no
    // cell is small enough to make a sweep endless.
    const float Wanted = std::ceil(Length / (CellSize * 0.5f));
    const int64_t Samples =
        !(Wanted >= 1.0f) ? 1 : (Wanted >= float(TerrainWalls::MaxSweepSamples) ? TerrainWalls::MaxSweepSamples
                                                                                  : int64_t(Wanted));
    const auto Hit = [&](const FVector& Sample, const FVector& Previous) {
        const FCell Now = CellOf(Sample.X, Sample.Y);
        const FCell Before = CellOf(Previous.X, Previous.Y);
        const bool bColumn = Now.Column != Before.Column;
        const bool bRow = Now.Row != Before.Row;
        const int32_t Diagonal = std::fabs(D.X) < std::fabs(D.Y) ? 1 : 0;
        Result.bHit = true;
        Result.LastFree = Previous;
        Result.Axis = bColumn && !bRow ? 0 : (bRow && !bColumn ? 1 : Diagonal);
        return Result;
    };
    // A vertical sweep never leaves the column it starts in (its samples keep
    // From's X and Y), so the column's spans are looked up once, and one
    // without any, the common case of open ground, cannot stop it.
    const bool bVertical = D.X == 0.0f && D.Y == 0.0f;
    const FSpanRange Column = bVertical ? SpansOf(CellOf(From.X, From.Y)) : FSpanRange{};
    if (bVertical && Column.First == Column.Last) return Result;
    FVector Previous = From;
    for (int64_t I = 1; I <= Samples; ++I)
    {
        const float T = float(I) / float(Samples);
        const FVector Sample{From.X + D.X * T, From.Y + D.Y * T, From.Z + D.Z * T};
        if (bVertical ? InSpans(Column, Sample.Z, Margin) : IsSolidLoaded(Sample, Margin)) return Hit(Sample, Previous);
        Previous = Sample;
    }
    return Result;
}

// ---- The process's walls ---------------------------------------------------------------------

FTerrainWallsState& TerrainWalls::Process()
{
    static FTerrainWallsState State(ZIvorevIzozuzo::Options(), ProgramFolder().string());
    return State;
}

bool TerrainWalls::Enabled() { return Process().Enabled(); }
void TerrainWalls::EnsureLoaded() { Process().EnsureLoaded(); }
bool TerrainWalls::IsLoaded() { return Process().IsLoaded(); }
int32_t TerrainWalls::SpanCount() { return Process().SpanCount(); }
bool TerrainWalls::IsSolid(const FVector& Point, float Margin) { return Process().IsSolid(Point, Margin); }
TerrainWalls::FSweep TerrainWalls::Sweep(const FVector& From, const FVector& To, float Margin)
{
    return Process().Sweep(From, To, Margin);
}

} // namespace vorel
