#include "Game/Building/BuildingRpcs.h"

#include "Channels/Actor/ClientRpc.h"
#include "World/Actor.h"

namespace vorel
{

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef DamagedResourceBuildingParams[] = {
    RpcParam("BuildingSMActor", K::Object), RpcEnumParam("PotentialResourceType", 3),
    RpcParam("PotentialResourceCount", K::Int32), RpcParam("bDestroyed", K::Bool),
    RpcParam("bJustHitWeakspot", K::Bool)};
// The two vectors go without presence bits, as the client reads them.
constexpr FRpcParamDef WeakSpotParams[] = {RpcParam("BuildingActor", K::Object),
                                           RpcBareParam("First", K::FixedVector),
                                           RpcBareParam("Second", K::VectorQuantize10)};

constexpr FClientRpcDef ClientReportDamagedResourceBuilding{"ClientReportDamagedResourceBuilding",
                                                            DamagedResourceBuildingParams};
constexpr FClientRpcDef ClientSpawnWeakSpotOnBuildingActor{"ClientSpawnWeakSpotOnBuildingActor", WeakSpotParams};
} // namespace

bool SendClientReportDamagedResourceBuilding(UActorChannel& Channel, AActor* Building, uint8_t ResourceType,
                                             int32_t Amount, bool bFlag1, bool bFlag2)
{
    return SendClientRpc(Channel, ClientReportDamagedResourceBuilding, Building, ResourceType, Amount, bFlag1,
                         bFlag2);
}

bool SendClientSpawnWeakSpotOnBuildingActor(UActorChannel& Channel, AActor* Building, const FVector& First,
                                            const FVector& Second)
{
    return SendClientRpc(Channel, ClientSpawnWeakSpotOnBuildingActor, Building, First, Second);
}

} // namespace vorel
