#pragma once

#include "Core/ErederIzuravi.h"
#include "Physics/CellGrid.h"
#include "Physics/TerrainGroundTruth.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorel
{

class FTerrainHeightMapState;

// The walked-ground recorder of one process. TerrainGroundTruth's static
// operations are this class's members on the process's instance.
class FTerrainGroundTruthState
{
public:
    // Levels up to this far above the asked height still count as under it.
    static constexpr float StepUp = 32.0f;
    // A scored level within this of the baked landscape counts as a match.
    static constexpr float MatchTolerance = 64.0f;
    // Below the feet where a player-built piece is looked for.
    static constexpr float BuildProbe = 8.0f;

    // Options are the process settings; HeightMap scores new levels; at most
    // MaxCells cells are kept.
    FTerrainGroundTruthState(RErederIzuravi Options, FTerrainHeightMapState& HeightMap,
                             size_t MaxCells = TerrainGroundTruth::MaxCells);
    FTerrainGroundTruthState(const FTerrainGroundTruthState&) = delete;
    FTerrainGroundTruthState& operator=(const FTerrainGroundTruthState&) = delete;
    ~FTerrainGroundTruthState();

    // On the first call reads TERRAIN_GROUNDTRUTH and, when it names a file,
    // merges the file's samples; null while recording is off.
    const std::string* Path();
    void Record(IPhysicsScene& Scene, const FVector& Location, uint8_t Mode);
    std::optional<float> GetGroundHeight(float X, float Y, float Z);
    std::optional<float> GetGroundHeightUnder(float X, float Y, float Radius, float Z);
    void Tick(double Now);

    // The counters and the map's size now.
    TerrainGroundTruth::FSummary Summary();
    // The levels of the cell holding (X, Y), ascending.
    std::vector<float> LevelsAt(float X, float Y);

    float CellSize() const { return Cell; }
    float LevelSeparation() const { return Separation; }

private:
    struct FLevels
    {
        std::array<float, TerrainGroundTruth::MaxLevels> Levels{};
        int32_t Count = 0;
    };

    static std::optional<float> Best(const FLevels& Levels, float Limit);
    uint64_t KeyOf(float X, float Y) const;
    // True when the sample added information.
    bool Merge(float X, float Y, float Z);
    void Score(float X, float Y, float Z);
    std::optional<float> GetGroundHeightUnlocked(float X, float Y, float Z) const;
    void LoadExisting(const std::string& File);
    std::FILE* Writer();
    bool IsOn();

    const RErederIzuravi Options;
    FTerrainHeightMapState& HeightMap;
    const float Cell;
    const float Separation;
    const float CapsuleHalfHeight;
    const size_t CellCap;

    // The path is resolved once; recording stops for good when the file
    // cannot be opened.
    std::once_flag PathOnce;
    std::string PathText;
    std::atomic<bool> bOn{false};
    // Set once the path has been read, so that every later call (one per
    // tick and per recorded move) is one load rather than the once-call.
    std::atomic<bool> bPathRead{false};

    // Taken around every access to the cells, the writer and the scores.
    std::mutex Lock;
    std::unordered_map<uint64_t, FLevels, FCellGrid::FKeyHash> Cells;
    std::FILE* File = nullptr;
    bool bCapReported = false;
    int32_t Within = 0;
    int32_t OffByMore = 0;
    int32_t NoData = 0;
    float Worst = 0.0f;
    double NextSummary = 0.0;

    // Counted before the lock, from any world's tick thread.
    std::atomic<int64_t> Moves{0};
    std::atomic<int64_t> Grounded{0};
    std::atomic<int64_t> SkippedOnBuilds{0};
};

} // namespace vorel
