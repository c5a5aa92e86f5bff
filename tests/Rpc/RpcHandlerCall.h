#pragma once

// Calls a table entry's handler as the reception does after decoding.

#include "Rpc/NativeRpcHandlers.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorel::test
{

// The player controller table's handler of Name with the given leading
// arguments; the rest of the entry's parameters are absent.
inline void CallControllerRpc(std::string_view Name, AActor& Receiver, const std::vector<FRpcArg>& Values = {})
{
    const FRpcDef& Def = NativeRpcHandlers::PlayerControllerRpcs().at(std::string(Name));
    FRpcArgs Args(Def.Params.size());
    for (size_t Index = 0; Index < Values.size(); ++Index) Args[Index] = Values[Index];
    Def.Handler(Def, Receiver, Args);
}

} // namespace vorel::test
