#pragma once

// The dispatch table of the player controller's marker component: the map
// pins a player places and takes down. Its handlers receive the controller.

#include "World/OrvaneMarkerComponent.h"
#include "Rpc/ServerRpcRow.h"

namespace vorel::RpcTables
{

inline constexpr FRpcTableDecl MarkerComponentRpcs = SubObjectRpcTable<UOrvaneMarkerComponent>("MarkerComponentRpcs");

} // namespace vorel::RpcTables
