#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

class FTerrainHeightMapState;

// Cheap 2.5-D ground questions (how high the ground is at a point, what the
// highest surface under a footprint is that is not above a height) from two
// baked "THM1" height grids: the landscape grid and the placed-mesh grid
// (the tops of the map's buildings and rocks). A grid loads on its first
// query and reloads while the server runs whenever its file changes, so a
// re-bake is picked up without a restart. Where the exact landscape is
// loaded, ground heights on the landscape come from it instead.
//
// The state lives in one FTerrainHeightMapState; these static operations
// work on the process's instance. A test builds its own over its own files.
class TerrainHeightMap
{
public:
    // One grid file on its search list, checked for changes at most once per
    // reload interval.
    class Grid
    {
    public:
        // One load of the file, header and cells together: a query reads one
        // snapshot, so a reload on another thread never pairs new sizes with
        // old cells.
        struct FCells
        {
            float OriginX = 0.0f;
            float OriginY = 0.0f;
            float CellSize = 1.0f;
            int32_t SizeX = 0;
            int32_t SizeY = 0;
            // Row-major: column + row × SizeX; NoData where nothing is.
            std::vector<int16_t> Heights;
        };
        static constexpr int16_t NoData = -32768;

        Grid(std::vector<std::string> Paths, std::string Label, bool bReportMissing, int64_t ReloadCheckMs);
        Grid(const Grid&) = delete;
        Grid& operator=(const Grid&) = delete;

        // The nearest cell's height (after the reload check).
        std::optional<float> Height(float X, float Y);
        // The centres of the outermost cells; all 0 and false with no grid.
        bool Extent(float& MinX, float& MinY, float& MaxX, float& MaxY);
        void ReloadIfChanged();
        // The reload check, then the grid as loaded (null while none is):
        // one lock.
        std::shared_ptr<const FCells> Current();
        // Whether a grid is loaded now, without a check.
        bool IsLoaded();

        const std::vector<std::string>& Paths() const { return SearchPaths; }
        const std::string& Label() const { return LabelText; }

        // The height of the cell nearest (X, Y): rounded to the nearest cell,
        // halves to the even one, in float32.
        static std::optional<float> HeightIn(const FCells& Cells, float X, float Y);

    private:
        enum class ELoad
        {
            Done,
            // The file could not be read whole (it may be being written): tried again at the next check.
            Failed,
        };
        void ReloadIfChangedLocked();
        ELoad Load(const std::string& Path);

        const std::vector<std::string> SearchPaths;
        const std::string LabelText;
        const bool bReportMissing;
        const int64_t ReloadCheckMs;

        std::mutex Lock;
        // Everything below under Lock.
        std::shared_ptr<const FCells> Cells;
        int64_t LastLength = -1;
        int64_t LastCheckMs = std::numeric_limits<int64_t>::min();
        // The file's last-write time in nanoseconds at the last load.
        int64_t LastWriteNs = 0;
        bool bMissingReported = false;
    };

    static FTerrainHeightMapState& Process();
    static Grid& Landscape();
    static Grid& PlacedMeshes();

    // The ground of the landscape at (X, Y): the exact landscape where it
    // answers, else the landscape grid.
    static std::optional<float> LandscapeAt(float X, float Y);
    // The highest sample of a grid not above MaxZ over the square of half
    // edge HalfSize around (X, Y), one sample per cell.
    static std::optional<float> Highest(Grid& Of, float X, float Y, float HalfSize, float MaxZ);
    // The highest surface of either grid under the square not above Z + Margin.
    static std::optional<float> GetSurfaceUnder(float X, float Y, float HalfSize, float Z, float Margin);

    // The process's monotonic clock in milliseconds (a coarse read).
    static int64_t NowMs();
};

} // namespace vorel
