// stand-in: subsystem 7 (server RPCs)

#include "Rpc/NativeRpcHandlers.h"

// The bodies of the handlers whose systems act on them: each comes with its
// system (movement, commands, building, creative, abilities and shots, the
// pawn and weapon handlers). Until then the call is decoded, counted by the
// reception and has no effect; the tables already carry every entry. One
// line per handler, so the system that brings a body takes its own lines out.

namespace vorel
{

#define VOREL_PENDING_RPC_HANDLER(Name) void NativeRpcHandlers::Name(const FRpcDef&, AActor&, const FRpcArgs&) {}
VOREL_PENDING_RPC_HANDLER(ServerCreateBuildingActor)
VOREL_PENDING_RPC_HANDLER(ServerBeginEditingBuildingActor)
VOREL_PENDING_RPC_HANDLER(ServerEditBuildingActor)
VOREL_PENDING_RPC_HANDLER(ServerEndEditingBuildingActor)
VOREL_PENDING_RPC_HANDLER(ServerRepairBuildingActor)
VOREL_PENDING_RPC_HANDLER(ServerOnMaterialSelection)
VOREL_PENDING_RPC_HANDLER(ServerAddMapMarker)
VOREL_PENDING_RPC_HANDLER(ServerRemoveMapMarker)
VOREL_PENDING_RPC_HANDLER(ServerAttemptInteract)
VOREL_PENDING_RPC_HANDLER(ServerNotifyDriverInput)
VOREL_PENDING_RPC_HANDLER(ServerSetJumpCharging)
VOREL_PENDING_RPC_HANDLER(ServerHandlePickup)
VOREL_PENDING_RPC_HANDLER(ServerSendZiplineState)
VOREL_PENDING_RPC_HANDLER(Server_SetCanEditCreativeIsland)
VOREL_PENDING_RPC_HANDLER(ServerSetAllowGravity)
VOREL_PENDING_RPC_HANDLER(ServerStartInteracting)
VOREL_PENDING_RPC_HANDLER(ServerDuplicateStartInteracting)
VOREL_PENDING_RPC_HANDLER(ServerMoveSelectionSet)
VOREL_PENDING_RPC_HANDLER(ServerPlaceActorsAndClearMovementMode)
VOREL_PENDING_RPC_HANDLER(ServerClearMovementMode)
VOREL_PENDING_RPC_HANDLER(ServerDestroyActor)
VOREL_PENDING_RPC_HANDLER(ServerSpawnActorWithTransform)
VOREL_PENDING_RPC_HANDLER(ServerSpawnSelectedActorsWithTransform)
VOREL_PENDING_RPC_HANDLER(ServerSetCharging)
VOREL_PENDING_RPC_HANDLER(ServerSetFiringRockets)
VOREL_PENDING_RPC_HANDLER(ServerSpawnDeco)
VOREL_PENDING_RPC_HANDLER(ServerCreateBuildingAndSpawnDeco)
VOREL_PENDING_RPC_HANDLER(ServerReleaseWeaponAbility)
VOREL_PENDING_RPC_HANDLER(ServerFireActorInCannon)
VOREL_PENDING_RPC_HANDLER(ServerSetMuzzleTraceNearWall)
VOREL_PENDING_RPC_HANDLER(ServerSetPlayerBuildableClass)
#undef VOREL_PENDING_RPC_HANDLER

} // namespace vorel
