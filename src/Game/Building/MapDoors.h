#pragma once

#include "Core/Vector.h"
#include "Data/DoorPlacements.h"
#include "Physics/BodyTransform.h"
#include "Physics/ConvexBody.h"
#include "Physics/SweepHit.h"
#include "World/WorldSubsystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class UWorld;

// The map's own doors as the collision queries see them: the shut door leaf
// of every placed map wall whose class has a door, placed once per process
// from the wall placements and the leaf table and filed in a 1000-unit grid,
// so that sphere sweeps (the combined physics sweep, the AI path search)
// stop at a shut map door and pass through an open one or a destroyed wall.
class ZorvMapDoors
{
public:
    // A map door by its baked placement location, each coordinate rounded to
    // the nearest integer (ties to even).
    struct FDoorKey
    {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Z = 0;

        static FDoorKey Of(const FVector& Location);

        bool operator==(const FDoorKey&) const = default;
        std::string ToString() const;
    };

    // The world's open map doors, which the sweeps against door leaves pass
    // through. Door walls change it on the tick thread; collision queries of
    // other threads may read it, hence the lock.
    struct FOpenDoors : FWorldSubsystem
    {
        // Entering a key that is present, or removing one that is absent, changes nothing.
        void Add(const FDoorKey& Key);
        void Remove(const FDoorKey& Key);
        bool Contains(const FDoorKey& Key) const;
        size_t Num() const;
        // The doors open now, taken under the lock: what a search of another
        // thread reads, which must not depend on this world's state living on.
        std::unique_ptr<FOpenDoors> Copy() const;

    private:
        struct FKeyHash
        {
            size_t operator()(const FDoorKey& Key) const noexcept;
        };
        mutable std::mutex Lock;
        std::unordered_set<FDoorKey, FKeyHash> Open;
    };

    // The shut leaf of one wall class with a door: one or more convex leaves
    // as planes (nx, ny, nz, d), the inside where n·p ≤ d, in the wall's own
    // frame (X along the wall, Y through it, Z up from its base), and the
    // box around them.
    struct FDoorShape
    {
        std::string_view Class;
        std::span<const std::span<const float>> Leaves;
        FVector Min;
        FVector Max;
    };

    // The leaf table of the map's 77 wall classes with a door (written by the
    // map generator), in table order.
    static std::span<const FDoorShape> Shapes();

    // The leaves of one placed wall, in world space. Made only by Build;
    // never changed afterwards.
    struct FPlaced
    {
        std::string Name;
        // The wall's pivot, as placed.
        FVector Location;
        FBodyTransform Transform;
        // The class's leaves, shared by every placement of the class (and
        // compared by identity).
        const std::vector<FConvexBody>* Bodies = nullptr;
        // The world box of the placed leaf box.
        FVector Min;
        FVector Max;
        FDoorKey Key;

        // Field by field: floats by value (+0 equal to -0, NaN equal to
        // NaN), Bodies by identity.
        bool operator==(const FPlaced& Other) const;
        // Agrees with the equality.
        size_t Hash() const;
        std::string ToString() const;
    };

    // The placed leaves: every FPlaced in placement order, and the grid of
    // 1000-unit cells (floor(v / 1000)) each one's box reaches, every cell's
    // records in placement order. Cells no box reaches have none.
    class FPlacedLeaves
    {
    public:
        // The records in a cell.
        std::span<const FPlaced* const> In(int32_t CellX, int32_t CellY) const;
        bool IsEmpty() const { return Leaves.empty(); }
        int32_t Count() const { return int32_t(Leaves.size()); }
        std::span<const FPlaced> All() const { return Leaves; }

        // The cells that hold any record (inclusive; none when empty).
        int32_t MinCellX = 0, MaxCellX = -1, MinCellY = 0, MaxCellY = -1;

    private:
        friend class ZorvMapDoors;
        std::vector<std::unique_ptr<const std::vector<FConvexBody>>> BodyArrays;
        std::vector<FPlaced> Leaves;
        // The filled cells' records, row after row of the cell range.
        std::vector<uint32_t> CellStart;
        std::vector<const FPlaced*> Entries;
    };

    // The process's placed leaves, built on first use (the driver's collision
    // warm-up asks first); a failed build is raised again to every caller.
    static const FPlacedLeaves& PlacedLeaves();
    // Places the leaves of the compiled-in walls and leaf table.
    static FPlacedLeaves Build();
    // The same over the given walk and leaf table; logs how many it placed.
    static FPlacedLeaves BuildFrom(const ZorvDoorPlacements::FWalls& Walls, std::span<const FDoorShape> Table);

    // The cell of a coordinate, floor(v / 1000).
    static float CellOf(float V);

    // Improves Hit with the shut leaves the sphere meets moving from Start by
    // Delta: true when a leaf gave an earlier contact (or a deeper overlap at
    // the start) than Hit held; Hit then names "a shut map door" and no
    // actor. State null treats every door as shut; World null every wall as
    // standing. Either may be null.
    static bool SweepSphere(UWorld* World, const FOpenDoors* State, FSweepHit& Hit, float StartX, float StartY,
                            float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius);
    // The same against the given leaves.
    static bool SweepLeaves(const FPlacedLeaves& Leaves, UWorld* World, const FOpenDoors* State, FSweepHit& Hit,
                            float StartX, float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                            float Radius);

    // Whether the placed wall has been destroyed in the world (its baked
    // prop gone in the map structures, or its live building actor
    // destroyed).
    static bool WallDestroyed(UWorld& World, const FPlaced& Placed);
};

} // namespace vorel
