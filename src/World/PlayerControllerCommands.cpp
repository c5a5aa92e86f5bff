// The player controller's commands about the connection itself: spectating,
// names and the client's loading reports, and the calls the server only
// acknowledges (decoded, counted, of no effect).

#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/PeerText.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/WorldRpcTables.h"

namespace vorel
{

namespace
{

void ServerSetSpectatorLocation(APlayerController& Controller, std::optional<FVector> NewLoc,
                                std::optional<FRotator> NewRot)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetSpectatorLocation on {} Loc={} Rot={}", Controller.Name.ToString(),
                        RpcArgText(NewLoc), RpcArgText(NewRot));
}

void ServerSetSpectatorWaiting(AActor& Receiver, std::optional<bool> bWaiting)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetSpectatorWaiting on {} bWaiting={}", Receiver.Name.ToString(),
                        RpcArgText(bWaiting));
}

void ServerChangeName(AActor& Receiver, const std::string* S)
{
    if (!NetDebugLog::VerboseEnabled()) return;
    Log::FormatFromPeer("NativeRpcHandlers: ServerChangeName on {} S={}", Receiver.Name.ToString(),
                        PeerText(RpcArgText(S)));
}

void ServerClientPawnLoaded(APlayerController& Controller, bool bIsPawnLoaded)
{
    if (bIsPawnLoaded == Controller.bClientPawnLoaded) return;
    Controller.bClientPawnLoaded = bIsPawnLoaded;
    Log::FormatFromPeer("NativeRpcHandlers: ServerClientPawnLoaded on {} bIsPawnLoaded={} - the client has its pawn",
                        Controller.Name.ToString(), bIsPawnLoaded ? "True" : "False");
}

void ServerSetClientHasFinishedLoading(APlayerController& Controller, bool bInHasFinishedLoading)
{
    if (bInHasFinishedLoading == Controller.bClientFinishedLoading) return;
    Controller.bClientFinishedLoading = bInHasFinishedLoading;
    if (APlayerState* PlayerState = Controller.PlayerState.Get())
    {
        // Only rises: other clients were already told this player is in.
        if (bInHasFinishedLoading)
            PlayerState->bHasFinishedLoading = true;
        else if (PlayerState->bHasFinishedLoading)
            Log::LineFromPeer("NativeRpcHandlers: ServerSetClientHasFinishedLoading(false) while the server had it "
                              "TRUE - not lowering it, see the comment here.");
    }
    Log::FormatFromPeer("NativeRpcHandlers: ServerSetClientHasFinishedLoading on {} bInHasFinishedLoading={}",
                        Controller.Name.ToString(), bInHasFinishedLoading ? "True" : "False");
}

constexpr FRpcParamDef ServerSetSpectatorLocationParams[] = {RpcParam("NewLoc", ERpcParamKind::Vector),
                                                    RpcParam("NewRot", ERpcParamKind::Rotator)};
constexpr FRpcParamDef ServerSetSpectatorWaitingParams[] = {RpcParam("bWaiting", ERpcParamKind::Bool)};
constexpr FRpcParamDef ServerChangeNameParams[] = {RpcParam("S", ERpcParamKind::String)};
constexpr FRpcParamDef ServerClientPawnLoadedParams[] = {RpcParam("bIsPawnLoaded", ERpcParamKind::Bool)};
constexpr FRpcParamDef ServerSetClientHasFinishedLoadingParams[] = {RpcParam("bInHasFinishedLoading", ERpcParamKind::Bool)};

using RpcTables::PawnRpcs;
using RpcTables::PlayerControllerRpcs;

constexpr FServerRpcRow PlayerControllerCommandRows[] = {
    ServerRpcRow<ServerSetSpectatorLocationParams, &ServerSetSpectatorLocation>(PlayerControllerRpcs,
                                                                        "ServerSetSpectatorLocation"),
    ServerRpcRow<ServerSetSpectatorWaitingParams, &ServerSetSpectatorWaiting>(PlayerControllerRpcs, "ServerSetSpectatorWaiting"),
    ServerRpcRow<ServerChangeNameParams, &ServerChangeName>(PlayerControllerRpcs, "ServerChangeName"),
    NoParamsRow(PlayerControllerRpcs, "ServerCheckClientPossession"),
    NoParamsRow(PlayerControllerRpcs, "ServerCheckClientPossessionReliable"),
    NoParamsRow(PlayerControllerRpcs, "ServerPause"),
    NoParamsRow(PlayerControllerRpcs, "ServerRestartPlayer"),
    NoParamsRow(PlayerControllerRpcs, "ServerShortTimeout"),
    NoParamsRow(PlayerControllerRpcs, "ServerVerifyViewTarget"),
    NoParamsRow(PlayerControllerRpcs, "ServerViewNextPlayer"),
    NoParamsRow(PlayerControllerRpcs, "ServerViewPrevPlayer"),
    NoParamsRow(PlayerControllerRpcs, "ServerToggleAILogging"),
    NoParamsRow(PlayerControllerRpcs, "ServerTouchActiveTime"),
    ServerRpcRow<ServerClientPawnLoadedParams, &ServerClientPawnLoaded>(PlayerControllerRpcs, "ServerClientPawnLoaded"),
    ServerRpcRow<ServerSetClientHasFinishedLoadingParams, &ServerSetClientHasFinishedLoading>(PlayerControllerRpcs,
                                                                            "ServerSetClientHasFinishedLoading"),
    NoParamsRow(PlayerControllerRpcs, "ServerReadyToStartMatch"),
    NoParamsRow(PawnRpcs, "ServerPlayUnableToPerformActionMontage"),
};
const FServerRpcRegistrar PlayerControllerCommands{PlayerControllerCommandRows};

} // namespace

} // namespace vorel
