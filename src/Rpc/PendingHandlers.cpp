// stand-in: subsystem 7 (server RPCs)

#include "Rpc/NativeRpcHandlers.h"

// The bodies of the handlers whose systems act on them: each comes with its
// system (movement, commands, building, creative, abilities and shots, the
// pawn and weapon handlers). Until then the call is decoded, counted by the
// reception and has no effect; the tables already carry every entry.

namespace vorel
{

#define VOREL_PENDING_RPC_HANDLER(Name) void NativeRpcHandlers::Name(const FRpcDef&, AActor&, const FRpcArgs&) {}
VOREL_RPC_HANDLERS(VOREL_PENDING_RPC_HANDLER)
#undef VOREL_PENDING_RPC_HANDLER

void NativeRpcHandlers::OnServerMove(const FRpcDef&, AActor&, const FRpcArgs&) {}

void NativeRpcHandlers::ServerSuicide(APlayerController&) {}
void NativeRpcHandlers::ServerThankBusDriver(APlayerController&) {}
void NativeRpcHandlers::ServerCreativeToggleFly(APlayerController&) {}
void NativeRpcHandlers::ServerCreativeStopGhost(APlayerController&) {}
void NativeRpcHandlers::ServerReturnToMainMenu(APlayerController&) {}

} // namespace vorel
