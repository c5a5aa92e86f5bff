#include "Game/Vehicles/VehicleRpcs.h"

#include "Channels/Actor/ClientRpc.h"

namespace vorel
{

namespace
{
constexpr FRpcParamDef DriverInputParams[] = {RpcParam("bInput", ERpcParamKind::Bool)};

constexpr FClientRpcDef MulticastDriverInput{"MulticastDriverInput", DriverInputParams, false};
} // namespace

bool SendMulticastDriverInput(UActorChannel& Channel, bool bValue)
{
    return SendClientRpc(Channel, MulticastDriverInput, bValue);
}

} // namespace vorel
