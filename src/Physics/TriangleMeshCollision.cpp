#include "Physics/TriangleMeshCollision.h"

#include "Core/ErederIzuravi.h"
#include "Core/ProgramFolder.h"
#include "Physics/TriangleMeshCollisionState.h"

namespace vorel
{

FTriangleMeshCollisionState& FTriangleMeshCollision::Process()
{
    static FTriangleMeshCollisionState State(ZIvorevIzozuzo::Options(), ProgramFolder().string());
    return State;
}

void FTriangleMeshCollision::EnsureLoaded() { Process().EnsureLoaded(); }

void FTriangleMeshCollision::SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX,
                                         float DeltaY, float DeltaZ, float Radius)
{
    Process().SweepSphere(Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

void FTriangleMeshCollision::SweepDynamic(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX,
                                          float DeltaY, float DeltaZ, float Radius)
{
    Process().SweepDynamic(Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

void FTriangleMeshCollision::SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX,
                                        float OffsetY, float OffsetZ)
{
    Process().SetDynamic(Key, Path, OffsetX, OffsetY, OffsetZ);
}

} // namespace vorel
