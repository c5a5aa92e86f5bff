#pragma once

#include "Core/ErederIzuravi.h"
#include "Physics/PhysicsScene.h"
#include "Physics/SweepHit.h"

#include <cstdint>

namespace vorel
{

class AActor;
class FComplexCollisionState;
class FLandscapeCollisionState;
class FPhysicsWorldState;
class FTerrainWallsState;
class FTriangleMeshCollisionState;
class FWorldCollisionState;

// The exact physics' one question, asked many times per tick by projectiles,
// thrown items, vehicles, the mech, AI enemies, special items and creative
// tools: moving a sphere from here by this much, what does it hit first in
// the map, on the terrain, in player builds and in map doors, and where.
// Every geometry set runs in a fixed order on one FSweepHit; a contact must be
// strictly earlier to replace the held one, so a tie goes to the set that ran
// first. Moving bodies are swept separately (FDynamicBodies).
//
// The geometry it sweeps is the process's (FPhysicsWorldState over the
// process's sets); a test builds a state over sets of its own.
class FPhysicsWorld
{
public:
    static FPhysicsWorldState& Process();

    // Scene null: only the static sets run, and the process settings are read.
    static FSweepHit SweepSphere(IPhysicsScene* Scene, const AActor* Ignore, bool bUseComplex, float StartX,
                                 float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius);
};

// The geometry sets one combined sweep runs, in its order: the convex hulls
// (or, on request, the complex meshes in place of the hulls they cover), the
// landscape, the triangle meshes, then in a match the geometry it adds (the
// player builds and the shut map doors), and optionally the baked wall spans.
class FPhysicsWorldState
{
public:
    // Options are the process settings, read by a sweep without a world.
    FPhysicsWorldState(RErederIzuravi Options, FWorldCollisionState& Hulls, FComplexCollisionState& Complex,
                       FLandscapeCollisionState& Landscape, FTriangleMeshCollisionState& Triangles,
                       FTerrainWallsState& Walls);
    FPhysicsWorldState(const FPhysicsWorldState&) = delete;
    FPhysicsWorldState& operator=(const FPhysicsWorldState&) = delete;

    FSweepHit SweepSphere(IPhysicsScene* Scene, const AActor* Ignore, bool bUseComplex, float StartX, float StartY,
                          float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius);
    // The same stages with the shapes of destroyed map props given (null:
    // none), which SweepSphere asks the scene for.
    FSweepHit SweepStages(IPhysicsScene* Scene, const AActor* Ignore, bool bUseComplex, const FSkippedShapes* Destroyed,
                          float StartX, float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                          float Radius);

private:
    // The instances a complex mesh stands in for: one function object, made
    // with the state and shared by every sweep.
    struct FCovered
    {
        FComplexCollisionState* Complex;
        bool operator()(int32_t Instance) const;
    };

    const RErederIzuravi Options;
    FWorldCollisionState& Hulls;
    FComplexCollisionState& Complex;
    FLandscapeCollisionState& Landscape;
    FTriangleMeshCollisionState& Triangles;
    FTerrainWallsState& Walls;
    const FCovered Covered;
};

} // namespace vorel
