#include "Physics/PhysicsWorld.h"

#include "Core/ProgramFolder.h"
#include "Core/ErederIzuravi.h"
#include "Physics/CollisionSettings.h"
#include "Physics/ComplexCollision.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/TerrainWalls.h"
#include "Physics/TerrainWallsState.h"
#include "Physics/TriangleMeshCollision.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "Physics/WorldCollisionState.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{
constexpr std::string_view BakedWallHitName = "a baked wall";
} // namespace

FPhysicsWorldState& FPhysicsWorld::Process()
{
    static FPhysicsWorldState State(ZIvorevIzozuzo::Options(), WorldCollision::Process(), FComplexCollision::Process(),
                                    FLandscapeCollision::Process(), FTriangleMeshCollision::Process(),
                                    TerrainWalls::Process());
    return State;
}

FSweepHit FPhysicsWorld::SweepSphere(IPhysicsScene* Scene, const AActor* Ignore, bool bUseComplex, float StartX,
                                     float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius)
{
    return Process().SweepSphere(Scene, Ignore, bUseComplex, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

FPhysicsWorldState::FPhysicsWorldState(RErederIzuravi InOptions, FWorldCollisionState& InHulls,
                                       FComplexCollisionState& InComplex, FLandscapeCollisionState& InLandscape,
                                       FTriangleMeshCollisionState& InTriangles, FTerrainWallsState& InWalls)
    : Options(std::move(InOptions)), Hulls(InHulls), Complex(InComplex), Landscape(InLandscape),
      Triangles(InTriangles), Walls(InWalls), Covered{&InComplex}
{
}

bool FSkippedShapes::operator()(int32_t Instance) const
{
    return std::binary_search(Instances.begin(), Instances.end(), Instance);
}

bool FPhysicsWorldState::FCovered::operator()(int32_t Instance) const { return Complex->Covers(Instance); }

FSweepHit FPhysicsWorldState::SweepSphere(IPhysicsScene* Scene, const AActor* Ignore, bool bUseComplex, float StartX,
                                          float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                                          float Radius)
{
    // The shapes the match has taken out near the segment.
    std::optional<FSkippedShapes> Skipped;
    if (Scene != nullptr)
    {
        const FVector Start{StartX, StartY, StartZ};
        Skipped = Scene->SkippedShapesNear(Start, VectorMath::Add(Start, FVector{DeltaX, DeltaY, DeltaZ}), Radius);
    }
    return SweepStages(Scene, Ignore, bUseComplex, Skipped ? &*Skipped : nullptr, StartX, StartY, StartZ, DeltaX,
                       DeltaY, DeltaZ, Radius);
}

FSweepHit FPhysicsWorldState::SweepStages(IPhysicsScene* Scene, const AActor* Ignore, bool bUseComplex,
                                          const FSkippedShapes* Destroyed, float StartX, float StartY,
                                          float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius)
{
    FSweepHit Hit;
    const FVector Start{StartX, StartY, StartZ};
    const FVector Delta{DeltaX, DeltaY, DeltaZ};
    WorldCollision::FIndexFilter DestroyedFilter;
    if (Destroyed != nullptr) DestroyedFilter = *Destroyed;

    // A hull instance with a complex mesh is seen only through its render
    // triangles, so its window openings let the sphere through.
    if (bUseComplex && Complex.InEffect())
    {
        const auto DestroyedOrCovered = [&](int32_t Instance) { return (*Destroyed)(Instance) || Covered(Instance); };
        const WorldCollision::FIndexFilter Skip =
            Destroyed ? WorldCollision::FIndexFilter(DestroyedOrCovered) : WorldCollision::FIndexFilter(Covered);
        Hulls.SweepSphere(nullptr, Skip, Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
        Complex.SweepSphere(DestroyedFilter, Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
    }
    else
        Hulls.SweepSphere(nullptr, DestroyedFilter, Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);

    Landscape.SweepSphere(Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
    Triangles.SweepSphere(Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);

    if (Scene != nullptr) Scene->SweepMatchGeometry(Ignore, Hit, Start, Delta, Radius);

    if ((Scene != nullptr ? Scene->PhysicsSettings() : Options)[CollisionSettings::PhysicsVoxelWalls])
    {
        const TerrainWalls::FSweep Wall = Walls.Sweep(Start, VectorMath::Add(Start, Delta), 0.0f);
        if (Wall.bHit)
        {
            const float DeltaLength = VectorMath::Length(Delta);
            const float Fraction =
                DeltaLength > 0.0001f ? VectorMath::Length(VectorMath::Sub(Start, Wall.LastFree)) / DeltaLength : 0.0f;
            // A baked wall never replaces an overlap at the start.
            if (!Hit.bStartPenetrating && Fraction < Hit.Time)
            {
                Hit.Time = Fraction;
                Hit.Normal = FVector{0.0f, 0.0f, 1.0f};
                Hit.Location = Wall.LastFree;
                Hit.Name = BakedWallHitName;
                Hit.Actor = nullptr;
            }
        }
    }
    return Hit;
}

} // namespace vorel
