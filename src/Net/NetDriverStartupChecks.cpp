#include "Net/NetDriverStartupChecks.h"

#include "Channels/Actor/ActorChannel.h"

namespace vorel::NetDriverStartupChecks
{

namespace
{
// The subsystems these belong to are not part of the server yet; each entry
// becomes a call into its subsystem when that subsystem lands.
void VerifyLifetimeConditions() { UActorChannel::VerifyLifetimeConditions(); }
void VerifyRpcTables() {}
void VerifyCollisionGeometry() {}
void VerifyDoorway() {}

constexpr FCheck Checks[] = {
    {"UActorChannel.VerifyLifetimeConditions", &VerifyLifetimeConditions},
    {"NativeRpcHandlers.VerifyRpcTables", &VerifyRpcTables},
    {"BuildingStructuralSupportSystem.VerifyCollisionGeometry", &VerifyCollisionGeometry},
    {"ZorvBuildingHulls.VerifyDoorway", &VerifyDoorway},
};
} // namespace

std::span<const FCheck> SelfChecks() { return Checks; }

FCollisionWarmup WarmCollisionData()
{
    // No collision data can be loaded until the collision world exists.
    return {};
}

} // namespace vorel::NetDriverStartupChecks
