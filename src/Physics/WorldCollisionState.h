#pragma once

#include "Core/ErederIzuravi.h"
#include "Core/TransparentStringHash.h"
#include "Physics/CellGrid.h"
#include "Physics/SnapshotCell.h"
#include "Physics/WorldCollision.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorel
{

class FTriangleMeshCollisionState;

// The grid index of placed instances: square cells of 1024 units.
struct FWorldCollisionGrid : FCellGrid
{
    static constexpr float CellScale = 0.0009765625f; // 1 / 1024, exactly
    // An instance covering more cells than this is tested by every query
    // instead of filling hundreds of cells.
    static constexpr int64_t MaxCellsPerInstance = 256;

    static int32_t CellOf(float V) { return FCellGrid::CellOf(V, CellScale); }
};

// Everything the collision world of one process holds: the search list and
// settings it was made with, the loaded base (map bake and hub set), the
// island sets, the published snapshot queries read, and the side files'
// classification of the map's instances. WorldCollision's static operations
// are this class's members on the process's instance.
class FWorldCollisionState
{
public:
    using Shape = WorldCollision::Shape;
    using Instance = WorldCollision::Instance;

    // What queries read: replaced whole by each publication and never changed
    // after it, so a query that took it once sees one consistent world.
    struct FSnapshot
    {
        std::vector<Shape> Shapes;
        std::vector<Instance> Instances;
        std::shared_ptr<const FWorldCollisionGrid> Grid;
        std::vector<int32_t> Unindexed;
        // The owners of the island sets' instances, which come after the
        // base's, from IslandStart on: each set's owner file beside its bake,
        // "?" for a set without one.
        size_t IslandStart = 0;
        std::vector<std::string> IslandOwners;
    };

    // Options are the process settings (their keys are read once, here and
    // at the load); ProgramFolder is where the default bake is looked for.
    // Triangles, when given, are the complex-as-simple meshes that line
    // traces also test.
    FWorldCollisionState(RErederIzuravi Options, std::string ProgramFolder,
                         FTriangleMeshCollisionState* Triangles = nullptr);
    FWorldCollisionState(const FWorldCollisionState&) = delete;
    FWorldCollisionState& operator=(const FWorldCollisionState&) = delete;
    ~FWorldCollisionState();

    // ---- Loading --------------------------------------------------------------
    void EnsureLoaded();
    void SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX, float OffsetY,
                    float OffsetZ);
    bool Enabled() const;
    const std::vector<std::string>& Paths() const { return SearchPaths; }
    // After EnsureLoaded: the map bake that was loaded ("" when none), its own
    // instance count, and whether the building-actor list is in use.
    const std::string& BakePath();
    int32_t BaseInstanceCount();
    bool HasBuildingActors();

    // ---- Queries ----------------------------------------------------------------
    bool Loaded();
    int32_t InstanceCount();
    int32_t ShapeCount();
    std::optional<FBodyTransform> InstanceTransform(int32_t Index);
    WorldCollision::FTraceHit Sweep(const FVector& From, const FVector& To,
                                    WorldCollision::FTranslationFilter TranslationFilter,
                                    WorldCollision::FIndexFilter IndexFilter);
    void SweepSphere(WorldCollision::FTranslationFilter TranslationFilter, WorldCollision::FIndexFilter IndexFilter,
                     FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                     float DeltaZ, float Radius);
    bool WorldOverlapsBox(const FVector& Min, const FVector& Max);
    bool InstancesOverlapBox(std::span<const int32_t> Indices, const FVector& Min, const FVector& Max);
    bool IsSolid(const FVector& Point);
    std::optional<std::vector<int32_t>> InstancesOwnedBy(std::string_view Level, std::string_view Actor);
    std::vector<int32_t> InstancesAt(const FVector& Point, float Tolerance);
    std::pair<FVector, FVector> InstanceBounds(int32_t Index) const;
    bool IsBuildingActorInstance(int32_t Index) const;
    // One line per placement near the point; Covered names the placements a
    // complex mesh stands in for.
    std::vector<std::string> ShapesAround(const FVector& Point, float Radius,
                                          WorldCollision::FIndexFilter Covered = nullptr);

    // The current snapshot (null before the first publication).
    std::shared_ptr<const FSnapshot> Current() const { return Snapshot.Load(); }

private:
    // The lists a read appends to: the base while loading, a rebuild in SetDynamic.
    struct FBuildLists
    {
        std::vector<Shape> Shapes;
        std::vector<Instance> Instances;
        std::shared_ptr<FWorldCollisionGrid> Grid = std::make_shared<FWorldCollisionGrid>();
        std::vector<int32_t> Unindexed;
        size_t IslandStart = 0;
        std::vector<std::string> IslandOwners;

        // Drops what a read appended after the first ShapeCount shapes and
        // InstanceCount instances (the grid lists end with the newest indices).
        void TruncateTo(size_t ShapeCount, size_t InstanceCount);
    };
    struct FReadResult
    {
        bool bOk = false;
        int32_t ShapeCount = 0;
        int32_t ExactElementCount = 0;
        bool bExact = false;
    };
    struct FDynamicSet
    {
        std::string Path;
        float OffsetX = 0.0f;
        float OffsetY = 0.0f;
        float OffsetZ = 0.0f;
    };

    void EnsureLoadedCore();
    FReadResult ReadFile(const std::string& Path, FBuildLists& Lists, float OffsetX, float OffsetY, float OffsetZ);
    // The lists as a snapshot, moved, not copied.
    static std::shared_ptr<const FSnapshot> Freeze(FBuildLists&& Lists);
    void LoadOwners(const std::string& Path, int32_t InstanceCountOfBake);
    void LoadBuildingActors(const std::string& Path);
    void TestInstance(const FSnapshot& World, int32_t Index, const FVector& BoxMin, const FVector& BoxMax,
                      WorldCollision::FTranslationFilter TranslationFilter, WorldCollision::FIndexFilter IndexFilter,
                      FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) const;

    const RErederIzuravi Options;
    const std::string ProgramFolder;
    FTriangleMeshCollisionState* const Triangles;
    const std::vector<std::string> SearchPaths;

    std::mutex Gate;
    std::atomic<bool> LoadDone{false};
    bool LoadAttempted = false;

    // Written under Gate during the load and read after LoadDone.
    // The map's bake and the hub: the first snapshot published, and what
    // each island rebuild starts from (null when nothing was loaded).
    std::shared_ptr<const FSnapshot> Base;
    std::string LoadedBakePath;
    int32_t LoadedBaseInstanceCount = 0;

    TSnapshotCell<FSnapshot> Snapshot;

    // Side files of the map's bake: set during the load or never.
    // One line per instance of the map's bake, and the instances of each
    // owner, keyed by its first line (the keys view OwnerLines).
    std::optional<std::vector<std::string>> OwnerLines;
    std::optional<std::unordered_map<std::string_view, std::vector<int32_t>, FCaseFoldHash, FCaseFoldEqual>> Owners;
    std::optional<std::vector<uint8_t>> ShadowProxies;
    std::optional<std::vector<uint8_t>> BuildingActors;

    std::mutex DynamicLock;
    // Ordered by key: the order the sets are read again at each rebuild.
    std::map<std::string, FDynamicSet, std::less<>> DynamicSets;
};

} // namespace vorel
