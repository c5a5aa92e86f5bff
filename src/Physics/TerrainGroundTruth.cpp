#include "Physics/TerrainGroundTruth.h"

#include "Core/ExceptionText.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Physics/BakeFiles.h"
#include "Physics/CollisionSettings.h"
#include "Physics/NearestCell.h"
#include "Physics/TerrainGroundTruthState.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainHeightMapState.h"
#include "Physics/PhysicsScene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

namespace vorel
{

namespace
{
std::optional<float> GroundTruthNumber(std::string_view Field) { return FInvariantNumber::ParseFloat(Field, true); }

// The worst error as "+0;-0": the rounded magnitude, signed; a value that
// rounds to 0 is "+0".
std::string GroundTruthSigned(float Value)
{
    const double Magnitude = std::floor(std::fabs(double(Value)) + 0.5);
    return (Value < 0.0f && Magnitude != 0.0 ? "-" : "+") + fmt::format("{:.0f}", Magnitude);
}
} // namespace

std::string TerrainGroundTruth::FSummary::ToString() const
{
    return fmt::format("FSummary {{ Cells = {}, MultiLevelCells = {}, Moves = {}, Grounded = {}, SkippedOnBuilds = {}, "
                       "Within = {}, OffByMore = {}, NoData = {}, Worst = {} }}",
                       Cells, MultiLevelCells, Moves, Grounded, SkippedOnBuilds, Within, OffByMore, NoData, Worst);
}

std::string TerrainGroundTruth::SummaryLine(const FSummary& S)
{
    const int64_t Scored = int64_t(S.Within) + S.OffByMore + S.NoData;
    const double Uncovered = Scored > 0 ? double(S.NoData) * 100.0 / double(Scored) : 0.0;
    return "TerrainGroundTruth: " + std::to_string(S.Cells) + " cell(s) walked (" + std::to_string(S.MultiLevelCells) +
           " with more than one surface) from " + FormatCount(S.Grounded) + " grounded move(s) of " +
           FormatCount(S.Moves) + ", " + FormatCount(S.SkippedOnBuilds) +
           " skipped on player builds; against the baked map: " + std::to_string(S.Within) + " within 64 units, " +
           std::to_string(S.OffByMore) + " off by more (worst " + GroundTruthSigned(S.Worst) + " units), " +
           std::to_string(S.NoData) + " with no data (" + FormatFixed(Uncovered, 0) + "% uncovered).";
}

// ---- The state ------------------------------------------------------------------------------------

FTerrainGroundTruthState::FTerrainGroundTruthState(RErederIzuravi InOptions, FTerrainHeightMapState& InHeightMap,
                                                   size_t MaxCells)
    : Options(std::move(InOptions)), HeightMap(InHeightMap),
      Cell(Options[CollisionSettings::GroundTruthCell]),
      Separation(Options[CollisionSettings::GroundTruthLevel]),
      CapsuleHalfHeight(Options[CollisionSettings::PawnCapsuleHalfHeight]), CellCap(MaxCells)
{
}

FTerrainGroundTruthState::~FTerrainGroundTruthState()
{
    if (File != nullptr) std::fclose(File);
}

const std::string* FTerrainGroundTruthState::Path()
{
    if (!bPathRead.load(std::memory_order_acquire))
        std::call_once(PathOnce, [this] {
            const std::string Configured = Options[CollisionSettings::GroundTruth].value_or("");
            if (!Configured.empty())
            {
                PathText = Configured;
                bOn.store(true, std::memory_order_release);
                LoadExisting(PathText);
            }
            bPathRead.store(true, std::memory_order_release);
        });
    return bOn.load(std::memory_order_acquire) ? &PathText : nullptr;
}

bool FTerrainGroundTruthState::IsOn() { return Path() != nullptr; }

uint64_t FTerrainGroundTruthState::KeyOf(float X, float Y) const
{
    return FCellGrid::KeyOf(NearestCellIndex(X / Cell), NearestCellIndex(Y / Cell));
}

std::optional<float> FTerrainGroundTruthState::Best(const FLevels& Levels, float Limit)
{
    std::optional<float> Found;
    for (int32_t Index = 0; Index < Levels.Count; ++Index)
        if (Levels.Levels[size_t(Index)] <= Limit && (!Found || Levels.Levels[size_t(Index)] > *Found))
            Found = Levels.Levels[size_t(Index)];
    return Found;
}

bool FTerrainGroundTruthState::Merge(float X, float Y, float Z)
{
    const uint64_t Key = KeyOf(X, Y);
    const auto Found = Cells.find(Key);
    if (Found == Cells.end())
    {
        if (Cells.size() >= CellCap)
        {
            if (!bCapReported)
            {
                bCapReported = true;
                Log::Line("TerrainGroundTruth: " + FormatCount(int64_t(CellCap)) +
                          " cell(s) recorded, the most it keeps - new cells are no longer recorded and nothing more "
                          "is written to " + PathText + ".");
            }
            return false;
        }
        FLevels& Levels = Cells[Key];
        Levels.Levels[0] = Z;
        Levels.Count = 1;
        return true;
    }
    FLevels& Levels = Found->second;
    const auto Begin = Levels.Levels.begin();
    for (int32_t Index = 0; Index < Levels.Count; ++Index)
    {
        float& Level = Levels.Levels[size_t(Index)];
        if (!(std::fabs(Level - Z) <= Separation)) continue;
        // The surface is known; the level kept is the lowest seen.
        if (Level <= Z) return false;
        Level = Z;
        std::sort(Begin, Begin + Levels.Count);
        return true;
    }
    if (Levels.Count < TerrainGroundTruth::MaxLevels)
        Levels.Levels[size_t(Levels.Count++)] = Z;
    else
    {
        // Seven levels: the highest goes, which may be the new one.
        std::sort(Begin, Begin + Levels.Count);
        if (Z < Levels.Levels[size_t(Levels.Count - 1)]) Levels.Levels[size_t(Levels.Count - 1)] = Z;
    }
    std::sort(Begin, Begin + Levels.Count);
    return true;
}

void FTerrainGroundTruthState::Score(float X, float Y, float Z)
{
    const auto Found = Cells.find(KeyOf(X, Y));
    if (Found == Cells.end() || Found->second.Count == 0 || Found->second.Levels[0] != Z) return;
    const std::optional<float> Ground = HeightMap.LandscapeAt(X, Y);
    if (!Ground)
    {
        ++NoData;
        return;
    }
    const float Error = *Ground - Z;
    if (std::fabs(Error) <= MatchTolerance)
    {
        ++Within;
        return;
    }
    ++OffByMore;
    if (std::fabs(Error) > std::fabs(Worst)) Worst = Error;
}

std::FILE* FTerrainGroundTruthState::Writer()
{
    if (File != nullptr) return File;
    if (!bOn.load(std::memory_order_acquire)) return nullptr;
    try
    {
        std::FILE* Opened = std::fopen(PathText.c_str(), "a");
        if (Opened == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot open the file for appending");
        File = Opened;
        Log::Line("TerrainGroundTruth: recording walked surfaces to " + PathText + " (" + FormatFixed(Cell, 0) +
                  "-unit cells, " + FormatFixed(Separation, 0) + "-unit level separation).");
        return File;
    }
    catch (const std::exception& Error)
    {
        Log::Line("TerrainGroundTruth: cannot write " + PathText + " (" + ExceptionTypeName(Error) + ": " +
                  Error.what() + ") - sampling disabled.");
        bOn.store(false, std::memory_order_release);
        return nullptr;
    }
}

void FTerrainGroundTruthState::LoadExisting(const std::string& From)
{
    if (!BakeFiles::Exists(From)) return;
    int64_t Samples = 0;
    try
    {
        const std::vector<std::string> Lines = BakeFiles::ReadLines(From);
        std::lock_guard Guard(Lock);
        for (const std::string& Line : Lines)
        {
            std::array<std::optional<float>, 3> Fields;
            size_t Taken = 0;
            size_t At = 0;
            while (At < Line.size() && Taken < 3)
            {
                const size_t End = std::min(Line.find(' ', At), Line.size());
                if (End > At) Fields[Taken++] = GroundTruthNumber(std::string_view(Line).substr(At, End - At));
                At = End + 1;
            }
            // Fewer than three numbers: not a sample.
            if (Taken < 3 || !Fields[0] || !Fields[1] || !Fields[2]) continue;
            Merge(*Fields[0], *Fields[1], *Fields[2]);
            ++Samples;
        }
        Log::Line("TerrainGroundTruth: " + std::to_string(Samples) + " sample(s) loaded from " + From + " into " +
                  std::to_string(Cells.size()) + " cell(s).");
    }
    catch (const std::exception& Error)
    {
        // What was merged so far stays; recording goes on.
        Log::Line("TerrainGroundTruth: could not read " + From + " (" + ExceptionTypeName(Error) + ": " + Error.what() +
                  ").");
    }
}

void FTerrainGroundTruthState::Record(IPhysicsScene& Scene, const FVector& Location, uint8_t Mode)
{
    if (!IsOn()) return;
    Moves.fetch_add(1, std::memory_order_relaxed);
    if (Mode != 1 && Mode != 2) return;
    Grounded.fetch_add(1, std::memory_order_relaxed);
    const float Feet = Location.Z - CapsuleHalfHeight;
    // Players standing on builds are not the map's ground.
    if (Scene.IsMatchGeometrySolid(FVector{Location.X, Location.Y, Feet - BuildProbe}))
    {
        SkippedOnBuilds.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard Guard(Lock);
    if (!Merge(Location.X, Location.Y, Feet)) return;
    if (!bCapReported)
        if (std::FILE* Out = Writer())
        {
            const std::string Line = FormatFixed(Location.X, 0) + " " + FormatFixed(Location.Y, 0) + " " +
                                     FormatFixed(Feet, 0) + "\n";
            std::fwrite(Line.data(), 1, Line.size(), Out);
            std::fflush(Out);
        }
    Score(Location.X, Location.Y, Feet);
}

std::optional<float> FTerrainGroundTruthState::GetGroundHeightUnlocked(float X, float Y, float Z) const
{
    const float Limit = Z + StepUp;
    const int32_t CX = NearestCellIndex(X / Cell);
    const int32_t CY = NearestCellIndex(Y / Cell);
    if (const auto Own = Cells.find(FCellGrid::KeyOf(CX, CY)); Own != Cells.end()) return Best(Own->second, Limit);
    std::optional<float> Highest;
    for (int64_t DY = -1; DY <= 1; ++DY)
        for (int64_t DX = -1; DX <= 1; ++DX)
        {
            const auto Near = Cells.find(FCellGrid::KeyOf(int32_t(CX + DX), int32_t(CY + DY)));
            if (Near == Cells.end()) continue;
            const std::optional<float> Level = Best(Near->second, Limit);
            if (Level && (!Highest || *Level > *Highest)) Highest = Level;
        }
    return Highest;
}

std::optional<float> FTerrainGroundTruthState::GetGroundHeight(float X, float Y, float Z)
{
    if (!IsOn()) return std::nullopt;
    std::lock_guard Guard(Lock);
    return GetGroundHeightUnlocked(X, Y, Z);
}

std::optional<float> FTerrainGroundTruthState::GetGroundHeightUnder(float X, float Y, float Radius, float Z)
{
    if (!IsOn()) return std::nullopt;
    // A negative radius (or not a number) examines no cell.
    if (!(Radius >= 0.0f)) return std::nullopt;
    const double Reach = double(std::ceil(Radius / Cell));
    const float Limit = Z + StepUp;
    const int32_t CX = NearestCellIndex(X / Cell);
    const int32_t CY = NearestCellIndex(Y / Cell);
    std::lock_guard Guard(Lock);
    std::optional<float> Highest;
    const auto Consider = [&](const FLevels& Levels) {
        const std::optional<float> Level = Best(Levels, Limit);
        if (Level && (!Highest || *Level > *Highest)) Highest = Level;
    };
    // The answer is the highest level, whatever order the cells come in, so a
    // block wider than the map walks the map's cells instead.
    const double Side = 2.0 * Reach + 1.0;
    if (Side * Side > double(Cells.size()))
    {
        for (const auto& [Key, Levels] : Cells)
            if (std::fabs(double(FCellGrid::CellXOf(Key)) - CX) <= Reach &&
                std::fabs(double(FCellGrid::CellYOf(Key)) - CY) <= Reach)
                Consider(Levels);
        return Highest;
    }
    const int64_t N = int64_t(Reach);
    for (int64_t DY = -N; DY <= N; ++DY)
        for (int64_t DX = -N; DX <= N; ++DX)
        {
            const auto Near = Cells.find(FCellGrid::KeyOf(int32_t(CX + DX), int32_t(CY + DY)));
            if (Near != Cells.end()) Consider(Near->second);
        }
    return Highest;
}

TerrainGroundTruth::FSummary FTerrainGroundTruthState::Summary()
{
    std::lock_guard Guard(Lock);
    TerrainGroundTruth::FSummary S;
    S.Cells = int64_t(Cells.size());
    for (const auto& [Key, Levels] : Cells) S.MultiLevelCells += Levels.Count > 1 ? 1 : 0;
    S.Moves = Moves.load(std::memory_order_relaxed);
    S.Grounded = Grounded.load(std::memory_order_relaxed);
    S.SkippedOnBuilds = SkippedOnBuilds.load(std::memory_order_relaxed);
    S.Within = Within;
    S.OffByMore = OffByMore;
    S.NoData = NoData;
    S.Worst = Worst;
    return S;
}

std::vector<float> FTerrainGroundTruthState::LevelsAt(float X, float Y)
{
    std::lock_guard Guard(Lock);
    const auto Found = Cells.find(KeyOf(X, Y));
    if (Found == Cells.end()) return {};
    return std::vector<float>(Found->second.Levels.begin(), Found->second.Levels.begin() + Found->second.Count);
}

void FTerrainGroundTruthState::Tick(double Now)
{
    if (!IsOn()) return;
    {
        std::lock_guard Guard(Lock);
        if (Cells.empty() || Now < NextSummary) return;
        NextSummary = Now + TerrainGroundTruth::SummaryInterval;
        if (int64_t(Within) + OffByMore + NoData == 0) return;
    }
    Log::Line(TerrainGroundTruth::SummaryLine(Summary()));
}

// ---- The process's recorder -------------------------------------------------------------------------

FTerrainGroundTruthState& TerrainGroundTruth::Process()
{
    static FTerrainGroundTruthState State(ZIvorevIzozuzo::Options(), TerrainHeightMap::Process());
    return State;
}

const std::string* TerrainGroundTruth::Path() { return Process().Path(); }
void TerrainGroundTruth::Record(IPhysicsScene& Scene, const FVector& Location, uint8_t Mode)
{
    Process().Record(Scene, Location, Mode);
}
std::optional<float> TerrainGroundTruth::GetGroundHeight(float X, float Y, float Z)
{
    return Process().GetGroundHeight(X, Y, Z);
}
std::optional<float> TerrainGroundTruth::GetGroundHeightUnder(float X, float Y, float Radius, float Z)
{
    return Process().GetGroundHeightUnder(X, Y, Radius, Z);
}
void TerrainGroundTruth::Tick(double Now) { Process().Tick(Now); }

} // namespace vorel
