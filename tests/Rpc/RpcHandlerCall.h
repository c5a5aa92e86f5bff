#pragma once

// Calls a table entry's handler as the reception does after decoding.

#include "Rpc/NativeRpcHandlers.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorel::test
{

// A table's handler of Name with the given leading arguments; the rest of
// the entry's parameters are absent.
inline void CallRpc(const FRpcTable& Table, std::string_view Name, AActor& Receiver,
                    const std::vector<FRpcArg>& Values = {})
{
    const FRpcDef& Def = Table.at(std::string(Name));
    FRpcArgs Args(Def.Params.size());
    for (size_t Index = 0; Index < Values.size(); ++Index) Args[Index] = Values[Index];
    Def.Handler(Def, Receiver, Args);
}

// The player controller table's.
inline void CallControllerRpc(std::string_view Name, AActor& Receiver, const std::vector<FRpcArg>& Values = {})
{
    CallRpc(NativeRpcHandlers::PlayerControllerRpcs(), Name, Receiver, Values);
}

} // namespace vorel::test
