#pragma once

#include "Core/ErederIzuravi.h"
#include "Physics/BodyTransform.h"
#include "Physics/CellGrid.h"
#include "Physics/ComplexCollision.h"
#include "Physics/LoadOnce.h"

#include <string>
#include <vector>

namespace vorel
{

class FWorldCollisionState;

// The complex meshes of one process, over the convex world whose hull bake
// they belong to. FComplexCollision's static operations are this class's
// members on the process's instance.
class FComplexCollisionState
{
public:
    // 1024-unit cells over the covered instances' world boxes.
    static constexpr float CellScale = 0.0009765625f; // 1 / 1024, exactly
    // An instance over more cells than this is tested by every sweep.
    static constexpr int64_t MaxCellsPerInstance = 4096;
    // A sweep over more cells than this tests only those instances.
    static constexpr int64_t MaxCellsPerSweep = 40000;

    // Options are the process settings (read at the load); World is the
    // convex world whose hull bake names the instances.
    FComplexCollisionState(RErederIzuravi Options, FWorldCollisionState& World);
    FComplexCollisionState(const FComplexCollisionState&) = delete;
    FComplexCollisionState& operator=(const FComplexCollisionState&) = delete;

    void EnsureLoaded();
    // Whether a bake was accepted (its instance map exists).
    bool InEffect();
    bool Covers(int32_t InstanceIndex);
    void SweepSphere(FComplexCollision::FIndexFilter SkipFilter, FSweepHit& Hit, float StartX, float StartY,
                     float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius);

    // Where the bake is looked for: TERRAIN_HEIGHTMAP_COMPLEX when set, then
    // the hull bake's path with ".complex.bin" for its ".hulls.bin" (or for
    // its extension).
    std::vector<std::string> Candidates();
    static std::string DerivedPath(const std::string& HullBakePath);

private:
    void LoadCore();
    void TestInstance(int32_t Index, FComplexCollision::FIndexFilter SkipFilter, FSweepHit& Hit, const FVector& Start,
                      const FVector& Delta, float Radius, const FVector& BoxMin, const FVector& BoxMax,
                      bool& bFound) const;

    const RErederIzuravi Options;
    FWorldCollisionState& World;

    FLoadOnce Load;
    // Published together at the end of a successful load.
    std::vector<FComplexCollision::FMesh> Meshes;
    std::vector<FBodyTransform> Transforms;
    std::vector<FVector> InstanceMin;
    std::vector<FVector> InstanceMax;
    FCellGrid Grid;
    std::vector<int32_t> Unindexed;
    std::vector<int32_t> InstanceMesh;
    bool bInEffect = false;
};

} // namespace vorel
