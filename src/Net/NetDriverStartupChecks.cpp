#include "Net/NetDriverStartupChecks.h"

#include "Channels/Actor/ActorChannel.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/Pass/ReplicationPass.h"

namespace vorel::NetDriverStartupChecks
{

namespace
{
// Builds the replication declarations, whose build checks every table
// against its class and throws on the first that drifts: a drifted table
// is a wire fault, so it stops the driver at start-up rather than at the
// first actor that replicates.
void BuildDeclarationTables()
{
    NativeRepLayouts::Tables();
}

// The subsystems these belong to are not part of the server yet; each entry
// becomes a call into its subsystem when that subsystem lands.
void VerifyLifetimeConditions() { UActorChannel::VerifyLifetimeConditions(); }
void VerifyRpcTables() {}
void VerifyCollisionGeometry() {}
void VerifyDoorway() {}

constexpr FCheck Checks[] = {
    {"NativeRepLayouts.Tables", &BuildDeclarationTables},
    {"UActorChannel.VerifyLifetimeConditions", &VerifyLifetimeConditions},
    {"NativeRpcHandlers.VerifyRpcTables", &VerifyRpcTables},
    {"BuildingStructuralSupportSystem.VerifyCollisionGeometry", &VerifyCollisionGeometry},
    {"ZorvBuildingHulls.VerifyDoorway", &VerifyDoorway},
};
} // namespace

IActorReplication& ActorReplication() { return FReplicationPass::ForDrivers(); }

std::span<const FCheck> SelfChecks() { return Checks; }

FCollisionWarmup WarmCollisionData()
{
    // No collision data can be loaded until the collision world exists.
    return {};
}

} // namespace vorel::NetDriverStartupChecks
