#include "Game/Weapons/ProjectileRpcs.h"

#include "Channels/Actor/ClientRpc.h"
#include "Physics/HitResult.h"

#include <span>

namespace vorel
{

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef ExplosionParams[] = {RpcParam("ExplosionContext", K::Object),
                                            RpcParam("HitResults", K::HitResultArray)};
constexpr FRpcParamDef TravelParams[] = {RpcParam("TargetLocation", K::Vector)};

constexpr FClientRpcDef BroadcastExplosion{"BroadcastExplosion", ExplosionParams};
constexpr FClientRpcDef HookTravel{"Travel", TravelParams};
} // namespace

bool SendBroadcastExplosion(UActorChannel& Channel, const FHitResult& Hit)
{
    return SendClientRpc(Channel, BroadcastExplosion, RpcAbsent, std::span<const FHitResult>(&Hit, 1));
}

bool SendHookTravel(UActorChannel& Channel, const FVector& Location)
{
    return SendClientRpc(Channel, HookTravel, Location);
}

} // namespace vorel
