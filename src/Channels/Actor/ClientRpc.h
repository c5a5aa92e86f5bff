#pragma once

// The senders of RPCs to clients are rows: the RPC's name, whether it is
// reliable, and its parameters (kinds in wire order). SendClientRpc writes
// the given values against the row on a channel; each feature declares the
// rows and the typed senders of its own RPCs.

#include "Channels/Actor/ActorChannel.h"
#include "Replication/RpcParamWriter.h"
#include "Replication/RpcParams.h"

#include <span>
#include <string_view>

namespace vorel
{

class FClassNetCache;
class UObject;

struct FClientRpcDef
{
    std::string_view Name = {};
    std::span<const FRpcParamDef> Params = {};
    // Input that goes stale within a frame is sent unreliable.
    bool bReliable = true;
};

// The RPC on the channel's actor. True when the bunch was handed on.
template <typename... TArgs>
bool SendClientRpc(UActorChannel& Channel, const FClientRpcDef& Rpc, const TArgs&... Args)
{
    return Channel.SendRpc(
        Rpc.Name, [&](FRepWriter& Writer) { WriteRpcParams(Writer, Rpc.Params, Args...); }, Rpc.bReliable);
}

// The RPC on a sub-object of the channel's actor, by the sub-object's chain.
template <typename... TArgs>
bool SendClientSubObjectRpc(UActorChannel& Channel, UObject& SubObject, const FClassNetCache& Cache,
                            const FClientRpcDef& Rpc, const TArgs&... Args)
{
    return Channel.SendSubObjectRpc(
        SubObject, Cache, Rpc.Name, [&](FRepWriter& Writer) { WriteRpcParams(Writer, Rpc.Params, Args...); },
        Rpc.bReliable);
}

} // namespace vorel
