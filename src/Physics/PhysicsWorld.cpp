#include "Physics/PhysicsWorld.h"

#include "Core/ProgramFolder.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Physics/CollisionSettings.h"
#include "Physics/ComplexCollision.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/MapDoors.h"
#include "Physics/TerrainWalls.h"
#include "Physics/TerrainWallsState.h"
#include "Physics/TriangleMeshCollision.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/VectorMath.h"
#include "Physics/WorldCollision.h"
#include "Physics/WorldCollisionState.h"
#include "World/World.h"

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

FSweepHit FPhysicsWorld::SweepSphere(UWorld* World, const AActor* Ignore, bool bUseComplex, float StartX,
                                     float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ, float Radius)
{
    return Process().SweepSphere(World, Ignore, bUseComplex, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

FPhysicsWorldState::FPhysicsWorldState(RErederIzuravi InOptions, FWorldCollisionState& InHulls,
                                       FComplexCollisionState& InComplex, FLandscapeCollisionState& InLandscape,
                                       FTriangleMeshCollisionState& InTriangles, FTerrainWallsState& InWalls)
    : Options(std::move(InOptions)), Hulls(InHulls), Complex(InComplex), Landscape(InLandscape),
      Triangles(InTriangles), Walls(InWalls), Covered{&InComplex}
{
}

bool FPhysicsWorldState::FCovered::operator()(int32_t Instance) const { return Complex->Covers(Instance); }

FSweepHit FPhysicsWorldState::SweepSphere(UWorld* World, const AActor* Ignore, bool bUseComplex, float StartX,
                                          float StartY, float StartZ, float DeltaX, float DeltaY, float DeltaZ,
                                          float Radius)
{
    // The shapes of map props destroyed in this match near the segment.
    std::optional<ZorvMapProps::FDestroyedShapes> Destroyed;
    if (World != nullptr)
    {
        const FVector Start{StartX, StartY, StartZ};
        Destroyed = ZorvMapProps::DestroyedShapeFilter(*World, Start, VectorMath::Add(Start, FVector{DeltaX, DeltaY, DeltaZ}),
                                                       ZorvMapProps::PropMargin() + Radius);
    }
    return SweepStages(World, Ignore, bUseComplex, Destroyed ? &*Destroyed : nullptr, StartX, StartY, StartZ, DeltaX,
                       DeltaY, DeltaZ, Radius);
}

FSweepHit FPhysicsWorldState::SweepStages(UWorld* World, const AActor* Ignore, bool bUseComplex,
                                          const ZorvMapProps::FDestroyedShapes* Destroyed, float StartX, float StartY,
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

    if (World != nullptr)
    {
        World->GetSubsystem<BuildingStructuralSupportSystem>().SweepSphere(Ignore, Hit, Start, Delta, Radius);
        if (World->Options[CollisionSettings::MapDoorLeaves])
            ZorvMapDoors::SweepSphere(World, &World->GetSubsystem<ZorvMapDoors::FOpenDoors>(), Hit, StartX, StartY,
                                      StartZ, DeltaX, DeltaY, DeltaZ, Radius);
    }

    if ((World != nullptr ? World->Options : Options)[CollisionSettings::PhysicsVoxelWalls])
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
