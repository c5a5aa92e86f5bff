// What the actor channel's reception calls to reach the RPC tables, the
// parameter reader and the handlers: installed once, before the program
// runs, so that the channel layer needs nothing of this one.

#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/ServerRpcDispatch.h"
#include "Core/BitReader.h"
#include "Core/Log.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcReader.h"
#include "World/Actor.h"

#include <string>

namespace vorel
{

namespace
{

const FRpcTable* DispatchActorTable(const AActor& Actor) { return NativeRpcHandlers::Get(&Actor); }

const FRpcTable* DispatchSubObjectTable(const UObject& SubObject) { return NativeRpcHandlers::GetForSubObject(&SubObject); }

size_t DispatchEntryCount(const FRpcTable& Table) { return Table.size(); }

bool DispatchField(const FRpcTable& Table, std::string_view Name, UActorChannel& Channel, FBitReader& Reader,
                   const UPackageMapClient* PackageMap, int64_t FieldStart, int64_t FieldEnd, UObject* Target,
                   AActor* ChannelActor)
{
    const auto Found = Table.find(Name);
    if (Found == Table.end()) return false;
    const FRpcDef& Def = Found->second;
    if (Def.DumpPayload)
        Channel.DumpRawRpcPayload(Reader, Name, FieldStart, FieldEnd, "its parameter layout is still being derived");
    const FRpcArgs Args = FRpcReader::ReadParams(Reader, Def.Params, PackageMap);
    if (Def.CheckConsumed && !Reader.IsError && Reader.Pos != FieldEnd)
    {
        Log::FormatFromPeer("UActorChannel.ReceivedBunch: {} decoded {} of {} bits - {} left over. The declared "
                            "parameter layout does not match the wire; treat the decoded values as suspect.",
                            Name, Reader.Pos - FieldStart, FieldEnd - FieldStart, FieldEnd - Reader.Pos);
        const std::string Reason = std::to_string(FieldEnd - Reader.Pos) + " bits left over after the declared layout";
        Channel.DumpRawRpcPayload(Reader, Name, FieldStart, FieldEnd, Reason);
    }
    // Handlers of component and ability-instance RPCs receive the channel's
    // actor (an actor block's target is that actor: no cast to make).
    AActor* Receiver = Target == ChannelActor ? ChannelActor : Cast<AActor>(Target);
    if (Receiver == nullptr) Receiver = ChannelActor;
    if (Receiver != nullptr && Def.Handler != nullptr) Def.Handler(Def, *Receiver, Args);
    return true;
}

const bool GServerRpcDispatchInstalled = [] {
    ServerRpcDispatch::Install({&DispatchActorTable, &DispatchSubObjectTable, &DispatchEntryCount, &DispatchField});
    return true;
}();

} // namespace

} // namespace vorel
