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
struct FRpcDef;
struct FRpcTable;

struct FServerRpcDispatch
{
    // The table of an actor block's actor and of a sub-object block's
    // object; null when the class has none.
    const FRpcTable* (*ActorTable)(const AActor& Actor) = nullptr;
    const FRpcTable* (*SubObjectTable)(const UObject& SubObject) = nullptr;
    size_t (*EntryCount)(const FRpcTable& Table) = nullptr;
    // The entry of a field name, or null.
    const FRpcDef* (*Find)(const FRpcTable& Table, std::string_view Name) = nullptr;
    // Decodes an entry's parameters from the field that starts at the
    // reader's position and runs its handler on Receiver (none: decoded
    // only), with the raw dump the entry asks for before and the left-over
    // check after decoding. What decoding or the handler throws leaves it.
    void (*Run)(const FRpcDef& Def, UActorChannel& Channel, FBitReader& Reader, const UPackageMapClient* PackageMap,
                int64_t FieldStart, int64_t FieldEnd, AActor* Receiver) = nullptr;
};

namespace ServerRpcDispatch
{
// Called once, from a static object of the RPC layer.
void Install(const FServerRpcDispatch& Dispatch);
const FServerRpcDispatch& Installed();
} // namespace ServerRpcDispatch

} // namespace vorel
