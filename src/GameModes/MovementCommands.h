#pragma once

#include "Rpc/RpcDef.h"

#include <span>
#include <string_view>

namespace vorel
{

class AActor;

// The pawn's movement reports: every ServerMove variant, one handler.
class ZorvServerMove
{
public:
    // Reads the variant's arguments by the names of its parameter list, the
    // one handler of the six variants and their five lists.
    static void OnServerMove(const FRpcDef& Def, AActor& Receiver, const FRpcArgs& Args);
    // A movement entry: that handler, both flags clear; a null list fails as
    // the definition's constructor does.
    static FRpcDef Move(std::string_view Name, const std::span<const FRpcParamDef>* Params);
};

} // namespace vorel
