#include "Game/Vehicles/VehicleRpcs.h"

#include "Channels/Actor/ClientRpc.h"

namespace vorel
{

namespace
{
constexpr FRpcParamDef DriverInputParams[] = {RpcParam("bInput", ERpcParamKind::Bool)};
constexpr FRpcParamDef DamageStateParams[] = {RpcParam("DamageState", ERpcParamKind::Float)};

constexpr FClientRpcDef MulticastDriverInput{"MulticastDriverInput", DriverInputParams, false};
constexpr FClientRpcDef UpdateDamageState{"Update Damage State", DamageStateParams, true};
} // namespace

bool SendMulticastDriverInput(UActorChannel& Channel, bool bValue)
{
    return SendClientRpc(Channel, MulticastDriverInput, bValue);
}

bool SendUpdateDamageState(UActorChannel& Channel, float DamageFraction)
{
    return SendClientRpc(Channel, UpdateDamageState, DamageFraction);
}

} // namespace vorel
