#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorel
{

class FTerrainGroundTruthState;
class IPhysicsScene;

// An optional recorder of where players really walk. When TERRAIN_GROUNDTRUTH
// names a file, every walking move contributes the height of the player's
// feet to a map of walked surfaces: square cells, each keeping up to six
// distinct levels (floors, a bridge over a road). New information is
// appended to the file and the file's samples are read back at start, so the
// map grows from run to run; each new lowest level is scored against the
// baked landscape, and a summary line every 30 s of world time shows how well
// the bake matches. Its answers come from what clients reported: it is off
// unless the setting names a file, and it keeps a bounded number of cells.
//
// The state lives in one FTerrainGroundTruthState; these static operations
// work on the process's instance. A test builds its own over its own file.
class TerrainGroundTruth
{
public:
    // What the summary line reports.
    struct FSummary
    {
        int64_t Cells = 0;
        int64_t MultiLevelCells = 0;
        int64_t Moves = 0;
        int64_t Grounded = 0;
        int64_t SkippedOnBuilds = 0;
        int32_t Within = 0;
        int32_t OffByMore = 0;
        int32_t NoData = 0;
        float Worst = 0.0f;

        bool operator==(const FSummary&) const = default;
        std::string ToString() const;
    };

    static constexpr int32_t MaxLevels = 6;
    // The cells kept at most; at the cap new cells are neither kept nor
    // written, and nothing more is appended to the file.
    static constexpr size_t MaxCells = 1000000;
    // Seconds of world time between two summaries.
    static constexpr double SummaryInterval = 30.0;

    static FTerrainGroundTruthState& Process();

    // The recording file, or null while recording is off.
    static const std::string* Path();
    // One move of a pawn at Location in the movement mode (1 walking, 2 nav-walking).
    static void Record(IPhysicsScene& Scene, const FVector& Location, uint8_t Mode);
    // The recorded ground under (X, Y) not above Z + 32.
    static std::optional<float> GetGroundHeight(float X, float Y, float Z);
    // The highest recorded ground not above Z + 32 in the cells within Radius.
    static std::optional<float> GetGroundHeightUnder(float X, float Y, float Radius, float Z);
    // The periodic summary, at the world time Now (seconds).
    static void Tick(double Now);

    // The summary's text.
    static std::string SummaryLine(const FSummary& Summary);
};

} // namespace vorel
