#pragma once

#include "Core/ErederIzuravi.h"
#include "Physics/CellGrid.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/LoadOnce.h"
#include "Physics/SnapshotCell.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorel
{

// Everything the landscape of one process holds: the base components (the
// map's bake and the creative hub's), a grid over them, and the island sets.
// FLandscapeCollision's static operations are this class's members on the
// process's instance.
class FLandscapeCollisionState
{
public:
    using FField = FLandscapeCollision::FField;
    using FFields = std::vector<std::shared_ptr<const FField>>;

    // Cells of 16,384 units over the base components' bounds, so that a
    // sweep tests only the components around it, still in array order.
    static constexpr float CellScale = 0.00006103515625f; // 1 / 16384, exactly
    // A component over more cells than this is tested by every sweep.
    static constexpr int64_t MaxCellsPerComponent = 64;
    // A sweep over more cells than this walks every base component.
    static constexpr int64_t MaxCellsPerSweep = 64;
    // A component is not tested by a sweep that covers more of its quads.
    static constexpr int64_t MaxQuadsPerSweep = 200000;
    // How far HeightAt probes down.
    static constexpr float ProbeDepth = 2000000.0f;

    FLandscapeCollisionState(RErederIzuravi Options, std::string ProgramFolder);
    FLandscapeCollisionState(const FLandscapeCollisionState&) = delete;
    FLandscapeCollisionState& operator=(const FLandscapeCollisionState&) = delete;

    void EnsureLoaded();
    void SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX, float DeltaY,
                     float DeltaZ, float Radius);
    std::optional<float> HeightAt(float X, float Y, float Z);
    bool SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX, float OffsetY,
                    float OffsetZ);
    int32_t ComponentCount();
    // What sweeps search, in order: the base components, then the island sets'.
    FFields Components();

    // The components of one bake, each moved by the offset; none when its
    // magic is not "THLC". Throws FBakeReadException for a broken file.
    static FFields Read(std::span<const unsigned char> Bytes, const FVector& Offset);

    // The quads of one component a sweep box lies over, both ends included.
    struct FQuadRange
    {
        int32_t FirstColumn = 0;
        int32_t LastColumn = -1;
        int32_t FirstRow = 0;
        int32_t LastRow = -1;
        int64_t Count() const { return (int64_t(LastColumn) - FirstColumn + 1) * (int64_t(LastRow) - FirstRow + 1); }
    };
    // Whether the component's bounds meet the box (touching counts).
    static bool Overlaps(const FField& Field, const FVector& BoxMin, const FVector& BoxMax);
    // The quads under the box's footprint, clipped to the component; none
    // when the footprint misses it.
    static std::optional<FQuadRange> QuadsUnder(const FField& Field, const FVector& BoxMin, const FVector& BoxMax);

private:
    void LoadCore();
    void SweepField(const FField& Field, FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius,
                    const FVector& BoxMin, const FVector& BoxMax, bool& bImproved) const;

    const RErederIzuravi Options;
    const std::string ProgramFolder;

    FLoadOnce Load;
    // Written by the load and never changed after.
    FFields Base;
    FCellGrid BaseGrid;
    std::vector<int32_t> BaseUnindexed;

    std::mutex DynamicLock;
    // Ordered by key: the order their components follow the base.
    std::map<std::string, FFields, std::less<>> DynamicSets;
    // The island sets' components, or nothing while there are none.
    TSnapshotCell<FFields> DynamicFields;
};

} // namespace vorel
