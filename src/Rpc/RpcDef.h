#pragma once

// The definition of one client RPC as the dispatch tables hold it, and the
// tables themselves.

#include "Core/TransparentStringHash.h"
#include "Replication/RpcParams.h"
#include "Rpc/RpcParamRecords.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

class AActor;
class APlayerController;
struct FRpcDef;
struct FRpcTableDecl;

// What runs a received RPC: the receiving actor and one argument per
// declared parameter (absent ones monostate). A row's typed handler is
// reached through one of these (ServerRpcRow.h).
using FRpcHandler = void (*)(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);
// The handler a parameterless entry wraps: it takes the player controller.
using FControllerRpcHandler = void (*)(APlayerController& Controller);

// The definition of one client RPC: its parameters in wire order (the wire
// contract), its handler and the two diagnostic flags. Immutable.
struct FRpcDef
{
    // Params must not be null: a shared list declared after the table that
    // names it is caught here (std::invalid_argument).
    FRpcDef(std::string_view InName, const std::span<const FRpcParamDef>* InParams, FRpcHandler InHandler,
            bool bInCheckConsumed = false, bool bInDumpPayload = false);

    std::string_view Name;
    std::span<const FRpcParamDef> Params;
    FRpcHandler Handler = nullptr;
    // Set by NoParams: what its wrapper calls for a player controller.
    FControllerRpcHandler ControllerHandler = nullptr;
    // After decoding, the reception compares the bits consumed with the
    // field's size and reports what is left over.
    bool CheckConsumed = false;
    // Before decoding, the reception dumps the raw payload.
    bool DumpPayload = false;
    // The table the entry was built into, which says how a typed handler's
    // receiver is matched; null for an entry made outside the tables.
    const FRpcTableDecl* Table = nullptr;
};

// A dispatch table: RPC name to definition, case-sensitive, looked up by a
// view without building a string.
struct FRpcTable : std::unordered_map<std::string, FRpcDef, FTransparentStringHash, std::equal_to<>>
{
    using unordered_map::unordered_map;
};

// A table with its name, for the start-up check.
struct FNamedRpcTable
{
    std::string_view Name;
    const FRpcTable* Table = nullptr;
};

} // namespace vorel
