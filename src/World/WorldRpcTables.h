#pragma once

// The dispatch tables of the world's receiver classes: a client calls most
// of its commands on its player controller, moves and picks up with its
// pawn, and reaches the player state, its broadcast info and the
// controller's interaction component. Rows of every feature join them
// (Rpc/ServerRpcRow.h).

#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"
#include "World/ZorvControllerComponent_Interaction.h"

namespace vorel::RpcTables
{

inline constexpr FRpcTableDecl PlayerControllerRpcs = ExactRpcTable<APlayerController>("PlayerControllerRpcs");
// Every pawn: the players', the AI enemies', the mech.
inline constexpr FRpcTableDecl PawnRpcs = DerivedRpcTable<APawn>("PawnRpcs");
inline constexpr FRpcTableDecl PlayerStateRpcs = ExactRpcTable<APlayerState>("PlayerStateRpcs");
inline constexpr FRpcTableDecl BroadcastRemoteClientInfoRpcs =
    ExactRpcTable<AZorvBroadcastRemoteClientInfo>("BroadcastRemoteClientInfoRpcs");
inline constexpr FRpcTableDecl InteractionComponentRpcs =
    SubObjectRpcTable<UZorvControllerComponent_Interaction>("InteractionComponentRpcs");

} // namespace vorel::RpcTables
