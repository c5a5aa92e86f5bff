#include "Physics/TerrainHeightMap.h"

#include "Core/ErederIzuravi.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/ProgramFolder.h"
#include "Physics/BakeFiles.h"
#include "Physics/BakeReader.h"
#include "Physics/CollisionSettings.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/NearestCell.h"
#include "Physics/TerrainHeightMapState.h"

#include <fmt/format.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorel
{

namespace
{
constexpr size_t GridHeaderBytes = 24;

std::string GridJoined(const std::vector<std::string>& Paths)
{
    std::string Text;
    for (const std::string& Path : Paths) Text += (Text.empty() ? "" : ", ") + Path;
    return Text;
}
} // namespace

// ---- The clock ----------------------------------------------------------------------------

int64_t TerrainHeightMap::NowMs()
{
    // The coarse clock costs a few nanoseconds; a reload interval of seconds
    // needs no finer tick.
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &Now);
    return int64_t(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000;
}

// ---- One grid ------------------------------------------------------------------------------

TerrainHeightMap::Grid::Grid(std::vector<std::string> InPaths, std::string InLabel, bool bInReportMissing,
                             int64_t InReloadCheckMs)
    : SearchPaths(std::move(InPaths)), LabelText(std::move(InLabel)), bReportMissing(bInReportMissing),
      ReloadCheckMs(InReloadCheckMs)
{
}

std::optional<float> TerrainHeightMap::Grid::HeightIn(const FCells& Cells, float X, float Y)
{
    const int32_t Column = NearestCellIndex((X - Cells.OriginX) / Cells.CellSize);
    const int32_t Row = NearestCellIndex((Y - Cells.OriginY) / Cells.CellSize);
    if (Column < 0 || Row < 0 || Column >= Cells.SizeX || Row >= Cells.SizeY) return std::nullopt;
    const int16_t Height = Cells.Heights[size_t(Column) + size_t(Row) * size_t(Cells.SizeX)];
    if (Height == NoData) return std::nullopt;
    return float(Height);
}

std::shared_ptr<const TerrainHeightMap::Grid::FCells> TerrainHeightMap::Grid::Current()
{
    std::lock_guard Guard(Lock);
    ReloadIfChangedLocked();
    return Cells;
}

bool TerrainHeightMap::Grid::IsLoaded()
{
    std::lock_guard Guard(Lock);
    return Cells != nullptr;
}

void TerrainHeightMap::Grid::ReloadIfChanged()
{
    std::lock_guard Guard(Lock);
    ReloadIfChangedLocked();
}

std::optional<float> TerrainHeightMap::Grid::Height(float X, float Y)
{
    const std::shared_ptr<const FCells> Loaded = Current();
    if (!Loaded) return std::nullopt;
    return HeightIn(*Loaded, X, Y);
}

bool TerrainHeightMap::Grid::Extent(float& MinX, float& MinY, float& MaxX, float& MaxY)
{
    MinX = MinY = MaxX = MaxY = 0.0f;
    const std::shared_ptr<const FCells> Loaded = Current();
    if (!Loaded) return false;
    MinX = Loaded->OriginX;
    MinY = Loaded->OriginY;
    MaxX = Loaded->OriginX + float(Loaded->SizeX - 1) * Loaded->CellSize;
    MaxY = Loaded->OriginY + float(Loaded->SizeY - 1) * Loaded->CellSize;
    return true;
}

void TerrainHeightMap::Grid::ReloadIfChangedLocked()
{
    const int64_t Now = NowMs();
    if (LastCheckMs != std::numeric_limits<int64_t>::min() && Now - LastCheckMs < ReloadCheckMs) return;
    LastCheckMs = Now;

    std::string Path = BakeFiles::FirstExisting(SearchPaths);
    if (Path.empty() && !SearchPaths.empty()) Path = SearchPaths.front();
    if (BakeFiles::Exists(Path))
    {
        bMissingReported = false;
        struct stat Status{};
        // A file that cannot be looked at now is looked at again at the next check.
        if (stat(Path.c_str(), &Status) != 0) return;
        const int64_t WriteNs = int64_t(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec;
        const int64_t Length = int64_t(Status.st_size);
        if (WriteNs == LastWriteNs && Length == LastLength) return;
        if (Load(Path) == ELoad::Failed) return;
        LastWriteNs = WriteNs;
        LastLength = Length;
        return;
    }
    if (LastLength != -1)
    {
        Cells.reset();
        LastLength = -1;
    }
    if (!bMissingReported && bReportMissing)
    {
        bMissingReported = true;
        Log::Line("TerrainHeightMap: no baked " + LabelText + " found - looked in [" + GridJoined(SearchPaths) +
                  "]. IsSupportedByWorld falls back to treating the lowest piece ever placed in each column as "
                  "ground until one exists.");
    }
}

TerrainHeightMap::Grid::ELoad TerrainHeightMap::Grid::Load(const std::string& Path)
{
    std::vector<unsigned char> Bytes;
    try
    {
        Bytes = BakeFiles::ReadAll(Path);
    }
    catch (const FBakeReadException&)
    {
        return ELoad::Failed;
    }
    // A file too short for its magic is one still being written.
    if (Bytes.size() < 4) return ELoad::Failed;
    const std::string_view Magic(reinterpret_cast<const char*>(Bytes.data()), 4);
    if (Magic != "THM1")
    {
        // The grid in memory stays as it was.
        Log::Line("TerrainHeightMap: " + Path + " does not start with the 'THM1' magic, ignoring");
        return ELoad::Done;
    }
    // A file that ends inside its header or its cells is one still being
    // written: nothing changes until it is whole. The cell count is checked
    // against the bytes there before anything is allocated.
    if (Bytes.size() < GridHeaderBytes) return ELoad::Failed;
    FBakeReader Reader(Bytes);
    Reader.Skip(4);
    auto Next = std::make_shared<FCells>();
    Next->OriginX = Reader.ReadFloat("the header");
    Next->OriginY = Reader.ReadFloat("the header");
    Next->CellSize = Reader.ReadFloat("the header");
    Next->SizeX = Reader.ReadInt32("the header");
    Next->SizeY = Reader.ReadInt32("the header");
    if (!(Next->CellSize > 0.0f) || Next->SizeX <= 0 || Next->SizeY <= 0)
    {
        Log::Line(fmt::format("TerrainHeightMap: {} has an invalid header (CellSize={} Width={} Height={}), ignoring",
                              Path, Next->CellSize, Next->SizeX, Next->SizeY));
        Cells.reset();
        return ELoad::Done;
    }
    const uint64_t Count = uint64_t(Next->SizeX) * uint64_t(Next->SizeY);
    if (Count * 2 > Reader.Remaining()) return ELoad::Failed;
    const std::span<const unsigned char> Raw = Reader.Take(size_t(Count) * 2, "the cells");
    Next->Heights.resize(size_t(Count));
    for (size_t Index = 0; Index < Next->Heights.size(); ++Index)
        Next->Heights[Index] = int16_t(uint16_t(Raw[Index * 2] | Raw[Index * 2 + 1] << 8));
    Cells = std::move(Next);
    Log::Line("TerrainHeightMap: loaded " + std::to_string(Cells->SizeX) + "x" + std::to_string(Cells->SizeY) + " " +
              LabelText + " cells (" + FormatFixed(Cells->CellSize, 0) + " units/cell, origin=(" +
              FormatFixed(Cells->OriginX, 0) + "," + FormatFixed(Cells->OriginY, 0) + ")) from " + Path);
    return ELoad::Done;
}

// ---- The two grids of a process ---------------------------------------------------------------

FTerrainHeightMapState::FTerrainHeightMapState(const RErederIzuravi& Options, std::string_view ProgramFolder,
                                               FLandscapeCollisionState* InExact)
    : Landscape(BakeFiles::SearchList(Options[CollisionSettings::HeightMap].value_or(""), ProgramFolder,
                                      "TerrainHeightMap.bin"),
                "landscape heightmap", true, Options[CollisionSettings::ReloadCheckMs]),
      PlacedMeshes(BakeFiles::SearchList(Options[CollisionSettings::HeightMapMeshes].value_or(""), ProgramFolder,
                                         "TerrainHeightMap.meshes.bin"),
                   "placed-mesh", false, Options[CollisionSettings::ReloadCheckMs]),
      Exact(InExact), bExact(Options[CollisionSettings::LandscapeExact])
{
}

std::optional<float> FTerrainHeightMapState::ExactAt(float X, float Y)
{
    if (!bExact || Exact == nullptr) return std::nullopt;
    if (Exact->ComponentCount() < 1) return std::nullopt;
    return Exact->HeightAt(X, Y, LandscapeProbeZ);
}

std::optional<float> FTerrainHeightMapState::LandscapeAt(float X, float Y)
{
    if (const std::optional<float> Ground = ExactAt(X, Y)) return Ground;
    return Landscape.Height(X, Y);
}

std::optional<float> FTerrainHeightMapState::Highest(TerrainHeightMap::Grid& Of, float X, float Y, float HalfSize,
                                                     float MaxZ)
{
    // One snapshot for every sample of the footprint.
    const std::shared_ptr<const TerrainHeightMap::Grid::FCells> Cells = Of.Current();
    if (!Cells) return std::nullopt;
    const bool bLandscape = &Of == &Landscape;
    const float Step = std::max(Cells->CellSize, 1.0f);
    std::optional<float> Best;
    for (float DX = -HalfSize; DX <= HalfSize; DX += Step)
    {
        for (float DY = -HalfSize; DY <= HalfSize; DY += Step)
        {
            std::optional<float> Sample;
            if (bLandscape) Sample = ExactAt(X + DX, Y + DY);
            if (!Sample) Sample = TerrainHeightMap::Grid::HeightIn(*Cells, X + DX, Y + DY);
            if (Sample && *Sample <= MaxZ && (!Best || *Sample > *Best)) Best = Sample;
            // A footprint so wide that the step no longer moves the offset ends here.
            if (DY + Step == DY) break;
        }
        if (DX + Step == DX) break;
    }
    return Best;
}

std::optional<float> FTerrainHeightMapState::GetSurfaceUnder(float X, float Y, float HalfSize, float Z, float Margin)
{
    const float Limit = Z + Margin;
    const std::optional<float> Ground = Highest(Landscape, X, Y, HalfSize, Limit);
    const std::optional<float> Placed = Highest(PlacedMeshes, X, Y, HalfSize, Limit);
    if (!Ground) return Placed;
    if (!Placed) return Ground;
    return std::max(*Ground, *Placed);
}

// ---- The process's grids ------------------------------------------------------------------------

FTerrainHeightMapState& TerrainHeightMap::Process()
{
    static FTerrainHeightMapState State(ZIvorevIzozuzo::Options(), ProgramFolder().string(),
                                        &FLandscapeCollision::Process());
    return State;
}

TerrainHeightMap::Grid& TerrainHeightMap::Landscape() { return Process().Landscape; }
TerrainHeightMap::Grid& TerrainHeightMap::PlacedMeshes() { return Process().PlacedMeshes; }
std::optional<float> TerrainHeightMap::LandscapeAt(float X, float Y) { return Process().LandscapeAt(X, Y); }
std::optional<float> TerrainHeightMap::Highest(Grid& Of, float X, float Y, float HalfSize, float MaxZ)
{
    return Process().Highest(Of, X, Y, HalfSize, MaxZ);
}
std::optional<float> TerrainHeightMap::GetSurfaceUnder(float X, float Y, float HalfSize, float Z, float Margin)
{
    return Process().GetSurfaceUnder(X, Y, HalfSize, Z, Margin);
}

} // namespace vorel
