#pragma once

#include "Core/ErederIzuravi.h"
#include "Core/Vector.h"
#include "Physics/CellGrid.h"
#include "Physics/SnapshotCell.h"
#include "Physics/SweepHit.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorel
{

// Everything the triangle meshes of one process hold: the static triangles
// of the map and the creative hub with their grid, and the island sets.
// FTriangleMeshCollision's static operations are this class's members on the
// process's instance.
class FTriangleMeshCollisionState
{
public:
    // 512-unit cells.
    static constexpr float CellScale = 0.001953125f;
    // A triangle over more cells than this is tested by every sweep.
    static constexpr int64_t MaxCellsPerTriangle = 1024;
    // A sweep over more cells than this tests only the island sets and the
    // unindexed triangles.
    static constexpr int64_t MaxCellsPerSweep = 40000;

    // One island's triangles, world positions with its offset added.
    struct FDynamicSet
    {
        // Nine floats per triangle; shared, compared by identity.
        std::shared_ptr<const std::vector<float>> Tris;
        FVector Min;
        FVector Max;

        bool operator==(const FDynamicSet&) const = default;
        std::string ToString() const;
    };

    FTriangleMeshCollisionState(RErederIzuravi Options, std::string ProgramFolder);
    FTriangleMeshCollisionState(const FTriangleMeshCollisionState&) = delete;
    FTriangleMeshCollisionState& operator=(const FTriangleMeshCollisionState&) = delete;

    void EnsureLoaded();
    void SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                     float DeltaZ, float Radius);
    void SweepDynamic(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                      float DeltaZ, float Radius) const;
    void SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX, float OffsetY,
                    float OffsetZ);

private:
    // Appends the world triangles of one bake; throws on a broken file. The
    // counts are the bake's own meshes and instances.
    struct FReadCounts
    {
        int32_t Meshes = 0;
        int32_t Instances = 0;
    };
    static FReadCounts ReadTriangles(std::span<const unsigned char> Bytes, std::vector<float>& Tris);
    void LoadCore();

    const RErederIzuravi Options;
    const std::string ProgramFolder;

    std::mutex LoadLock;
    std::atomic<bool> LoadedFlag{false};
    // Published before LoadedFlag and never changed after.
    std::vector<float> Tris;
    std::vector<float> ZRange;
    FCellGrid Grid;
    std::vector<int32_t> Unindexed;
    bool bHasStatic = false;

    std::mutex DynamicLock;
    std::map<std::string, FDynamicSet, std::less<>> DynamicSets;
    // What sweeps read: the sets in key order, or nothing while there are none.
    TSnapshotCell<std::vector<FDynamicSet>> DynamicSetList;
};

} // namespace vorel
