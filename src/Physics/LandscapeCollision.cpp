#include "Physics/LandscapeCollision.h"

#include "Core/ErederIzuravi.h"
#include "Core/ProgramFolder.h"
#include "Physics/LandscapeCollisionState.h"

#include <atomic>

namespace vorel
{

namespace
{
std::atomic<uint64_t> GLandscapeDynamicGeneration{0};
}

FLandscapeCollisionState& FLandscapeCollision::Process()
{
    static FLandscapeCollisionState State(ZIvorevIzozuzo::Options(), ProgramFolder().string());
    return State;
}

void FLandscapeCollision::EnsureLoaded() { Process().EnsureLoaded(); }

void FLandscapeCollision::SweepSphere(FSweepHit& Hit, float StartX, float StartY, float StartZ, float DeltaX,
                                      float DeltaY, float DeltaZ, float Radius)
{
    Process().SweepSphere(Hit, StartX, StartY, StartZ, DeltaX, DeltaY, DeltaZ, Radius);
}

std::optional<float> FLandscapeCollision::HeightAt(float X, float Y, float Z) { return Process().HeightAt(X, Y, Z); }

bool FLandscapeCollision::SetDynamic(std::string_view Key, const std::optional<std::string>& Path, float OffsetX,
                                     float OffsetY, float OffsetZ)
{
    const bool bRead = Process().SetDynamic(Key, Path, OffsetX, OffsetY, OffsetZ);
    // After the new sets are published, as the collision world counts its own.
    GLandscapeDynamicGeneration.fetch_add(1, std::memory_order_release);
    return bRead;
}

uint64_t FLandscapeCollision::DynamicGeneration() { return GLandscapeDynamicGeneration.load(std::memory_order_acquire); }

int32_t FLandscapeCollision::ComponentCount() { return Process().ComponentCount(); }

} // namespace vorel
