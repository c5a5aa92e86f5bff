#pragma once

// How the actor channel's reception reaches the server's RPC dispatch, which
// lives above the channel layer: a hook the RPC layer installs once, before
// the program runs (Rpc/RpcDispatch.cpp), so that the channel frames the
// fields while the RPC layer owns the tables, the parameter reader and the
// handlers. Without a hook no block has a table, and every field is one the
// server does not take.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorel
{

class AActor;
class FBitReader;
class UActorChannel;
class UObject;
class UPackageMapClient;
struct FRpcTable;

struct FServerRpcDispatch
{
    // The table of an actor block's actor and of a sub-object block's
    // object; null when the class has none.
    const FRpcTable* (*ActorTable)(const AActor& Actor) = nullptr;
    const FRpcTable* (*SubObjectTable)(const UObject& SubObject) = nullptr;
    size_t (*EntryCount)(const FRpcTable& Table) = nullptr;
    // The field Name that starts at the reader's position, by its entry in
    // Table: false when the table has none. Otherwise its parameters are
    // decoded (the raw dump the entry asks for before, the left-over check
    // after) and its handler runs, on Target when that is an actor, else on
    // the channel's actor (none: decoded only). What decoding or the handler
    // throws leaves it.
    bool (*Dispatch)(const FRpcTable& Table, std::string_view Name, UActorChannel& Channel, FBitReader& Reader,
                     const UPackageMapClient* PackageMap, int64_t FieldStart, int64_t FieldEnd, UObject* Target,
                     AActor* ChannelActor) = nullptr;
};

namespace ServerRpcDispatch
{
// Called once, from a static object of the RPC layer.
void Install(const FServerRpcDispatch& Dispatch);
// Constant-initialised (all null) before any static object runs, so that
// reading it is one load at every block.
extern constinit FServerRpcDispatch GInstalled;
inline const FServerRpcDispatch& Installed() { return GInstalled; }
} // namespace ServerRpcDispatch

} // namespace vorel
