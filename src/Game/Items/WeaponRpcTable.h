#pragma once

// The dispatch table of the weapon actors: every held weapon and tool, the
// creative phone and the trap tool among them.

#include "Game/Items/ZorvWeapon.h"
#include "Rpc/ServerRpcRow.h"

namespace vorel::RpcTables
{

inline constexpr FRpcTableDecl WeaponRpcs = DerivedRpcTable<AZorvWeapon>("WeaponRpcs");

} // namespace vorel::RpcTables
