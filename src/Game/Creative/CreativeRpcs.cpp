#include "Game/Creative/CreativeRpcs.h"

#include "Channels/Actor/ClientRpc.h"

#include <span>

namespace vorel
{

namespace
{
constexpr FRpcParamDef SignalHitParams[] = {RpcParam("bHit", ERpcParamKind::Bool)};

constexpr FClientRpcDef PlayBarrelFX{"PlayBarrelFX", {}};
constexpr FClientRpcDef SignalHit{"Hit", SignalHitParams};
constexpr FClientRpcDef SignalHitWithoutValue{"Hit", std::span(SignalHitParams).first(0)};
} // namespace

bool SendPlayBarrelFX(UActorChannel& Channel) { return SendClientRpc(Channel, PlayBarrelFX); }

bool SendSignalHit(UActorChannel& Channel, std::optional<bool> Value)
{
    return Value ? SendClientRpc(Channel, SignalHit, *Value) : SendClientRpc(Channel, SignalHitWithoutValue);
}

} // namespace vorel
