#include "Net/NetDriverStartupChecks.h"

#include "Channels/Actor/ActorChannel.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Building/MapDoors.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/WorldCollision.h"
#include "Replication/NativeRepLayouts.h"
#include "Replication/Pass/ReplicationPass.h"
#include "Rpc/NativeRpcHandlers.h"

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

void VerifyLifetimeConditions() { UActorChannel::VerifyLifetimeConditions(); }
void VerifyRpcTables() { NativeRpcHandlers::VerifyRpcTables(); }
void VerifyCollisionGeometry() { BuildingStructuralSupportSystem::VerifyCollisionGeometry(); }
void VerifyDoorway() { ZorvBuildingHulls::VerifyDoorway(); }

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
    FCollisionWarmup Warm;
    // Loads the height grids (the reload check of each loads a grid not yet
    // loaded) and the hull bake, with its hub set and side files, and builds
    // the build-piece hull lookup now rather than in the first tick that asks.
    TerrainHeightMap::Landscape().ReloadIfChanged();
    Warm.bLandscape = TerrainHeightMap::Landscape().IsLoaded();
    TerrainHeightMap::PlacedMeshes().ReloadIfChanged();
    Warm.bPlacedMeshGrid = TerrainHeightMap::PlacedMeshes().IsLoaded();
    Warm.bWorldHulls = WorldCollision::Loaded();
    Warm.bBuildPieces = !ZorvBuildingHulls::Lookup().empty();
    // The map's props too, so that no tick pays for reading their bake, and
    // the map's door leaves, which every combined sweep meets.
    ZorvMapProps::Load();
    ZorvMapDoors::PlacedLeaves();
    return Warm;
}

} // namespace vorel::NetDriverStartupChecks
