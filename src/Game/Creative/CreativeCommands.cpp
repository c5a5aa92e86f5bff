// The creative island commands: each hands its typed arguments to the
// creative systems, which make and report their own refusals. Only flight
// speed, flight sprint and the ghost wish are kept here, on the controller,
// where the creative tick and replication read them. Beside them, the player
// state's edit rights and the creative phone's commands.

#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeIslands.h"
#include "Game/Creative/CreativeItems.h"
#include "Game/Creative/CreativeMessages.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/CreativePhone.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Items/WeaponRpcTable.h"
#include "Rpc/ServerRpcRow.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"
#include "World/WorldRpcTables.h"

#include <algorithm>
#include <string>

namespace vorel
{

namespace
{

constexpr int32_t MaxFlyingModifierIndex = 16;
// Ghost mode may start this long after the wish, before the first flying move.
constexpr float CreativePhaseGraceSeconds = 2.0f;

using FCreativeText = std::optional<std::string>;
using FCreativeTexts = std::vector<std::string>;

void ServerUpdateGameplayOptions(APlayerController& Controller, const FCreativeTexts* UserOptionsKeys,
                                 const FCreativeTexts* UserOptionsValues)
{
    ZorvCreative::SetIslandOptions(Controller, UserOptionsKeys, UserOptionsValues);
}

void ServerEndMinigame(APlayerController& Controller, bool bAbandon) { ZorvCreativeMinigame::End(Controller, bAbandon); }

void ServerUpdateMessageComponents(APlayerController& Controller, const std::vector<FRpcObjectOrPath>* ModifiedComponents,
                                   const std::vector<std::vector<FRpcTagName>>* NewChannelIds)
{
    ZorvCreativeMessages::Update(Controller, ModifiedComponents, NewChannelIds);
}

void ServerUpdateActorOptions(APlayerController& Controller, FRpcObjectOrPathRef OptionsTarget,
                              const FCreativeTexts* OptionsKeys, const FCreativeTexts* OptionsValues)
{
    ZorvCreativeOptions::Update(Controller, OptionsTarget, OptionsKeys, OptionsValues);
}

void ServerGiveCreativeItem(APlayerController& Controller, const FCreativeItemEntryParam* CreativeItem)
{
    ZorvCreativeItems::Give(Controller, CreativeItem != nullptr ? CreativeItem->ItemPath : std::nullopt,
                            CreativeItem != nullptr ? CreativeItem->Count : 0);
}

// The island list. Locale, where a request carries one, is not used.

void MakeNewCreativePlot(APlayerController& Controller, FRpcObjectOrPathRef PlotType, const std::string*,
                         FCreativeText Title)
{
    ZorvCreativeIslands::MakeNew(Controller, PlotType, Title);
}

void DestroyCreativePlot(APlayerController& Controller, FCreativeText IslandId)
{
    ZorvCreativeIslands::Destroy(Controller, IslandId);
}

void RestoreCreativePlot(APlayerController& Controller, FCreativeText IslandId)
{
    ZorvCreativeIslands::Restore(Controller, IslandId);
}

void DuplicateCreativePlot(APlayerController& Controller, FCreativeText IslandId, const std::string*,
                           FCreativeText Title)
{
    ZorvCreativeIslands::Duplicate(Controller, IslandId, Title);
}

void UpdateCreativePlotName(APlayerController& Controller, FCreativeText IslandId, const std::string*,
                           FCreativeText Title)
{
    ZorvCreativeIslands::Rename(Controller, IslandId, Title);
}

void ServerLoadPlotForPortal(APlayerController& Controller, FRpcObjectOrPathRef Portal, FCreativeText PlotItemId)
{
    ZorvCreativeIslands::LoadForPortal(Controller, Portal, PlotItemId);
}

// ---- Flight and ghost mode --------------------------------------------------------------------

void ServerCreativeToggleFly(APlayerController& Controller)
{
    // Flight is a movement mode the client reports with its moves; the server
    // keeps none of its own.
    const APawn* Pawn = Controller.Pawn.Get();
    const std::string Mode = Pawn != nullptr && Pawn->LastClientMovementMode
                                 ? std::to_string(*Pawn->LastClientMovementMode)
                                 : std::string("unknown");
    Log::FormatFromPeer("NativeRpcHandlers: {} toggled creative flight (movement mode {}; 5 = flying)",
                        Controller.Name.ToString(), Mode);
}

void ServerCreativeSetFlightSpeedIndex(APlayerController& Controller, std::optional<int32_t> Index)
{
    const int32_t Asked = Index.value_or(0);
    Controller.FlyingModifierIndex = std::clamp(Asked, 0, MaxFlyingModifierIndex);
    Log::FormatFromPeer("NativeRpcHandlers: {} set the flight speed index to {}", Controller.Name.ToString(), Asked);
}

void ServerCreativeSetGhost(APlayerController& Controller, bool bWantsToGhost)
{
    Controller.bWantsCreativePhase = bWantsToGhost;
    if (const UWorld* World = Controller.GetWorld(); bWantsToGhost && World != nullptr)
        Controller.CreativePhaseGraceEnd = World->TimeSeconds + CreativePhaseGraceSeconds;
    Log::FormatFromPeer("NativeRpcHandlers: {} wants creative phase (ghost) = {}", Controller.Name.ToString(),
                        bWantsToGhost ? "True" : "False");
}

void ServerCreativeStopGhost(APlayerController& Controller) { Controller.bWantsCreativePhase = false; }

void ServerCreativeSetFlightSprint(APlayerController& Controller, std::optional<bool> bSprint)
{
    if (!bSprint) return;
    Controller.bIsFlightSprinting = *bSprint;
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} flight sprint {}", Controller.Name.ToString(),
                            *bSprint ? "True" : "False");
}

// ---- The player state's edit rights --------------------------------------------------------------

void Server_SetCanEditCreativeIsland(APlayerState& PlayerState, bool bCanEdit, const FCreativeTexts* WhiteList)
{
    ZorvCreative::SetCanEdit(PlayerState, bCanEdit, WhiteList);
}

// ---- The creative phone ------------------------------------------------------------------------

void ServerSetAllowGravity(AZorvCreativeMoveTool& Tool, bool bAllow)
{
    Tool.bAllowGravityOnPlace = bAllow;
    Tool.FlushNetDormancy();
}

void ServerStartInteracting(AZorvCreativeMoveTool& Tool, const std::vector<FRpcObjectOrPath>* Actors,
                            const FTransformParam* DragStart)
{
    ZorvCreativePhone::StartInteracting(Tool, Actors, DragStart, false);
}

void ServerDuplicateStartInteracting(AZorvCreativeMoveTool& Tool, const std::vector<FRpcObjectOrPath>* Actors,
                                     const FTransformParam* DragStart)
{
    ZorvCreativePhone::StartInteracting(Tool, Actors, DragStart, true);
}

void ServerMoveSelectionSet(AZorvCreativeMoveTool& Tool, const FTransformParam* NewSelectionToWorld,
                            bool bShouldUpdateOwningClient)
{
    ZorvCreativePhone::MoveSelectionSet(Tool, NewSelectionToWorld, bShouldUpdateOwningClient);
}

void ServerPlaceActorsAndClearMovementMode(AZorvCreativeMoveTool& Tool, const FTransformParam* TargetTransformForBuildings)
{
    ZorvCreativePhone::PlaceAndClear(Tool, TargetTransformForBuildings);
}

void ServerClearMovementMode(AZorvCreativeMoveTool& Tool, bool bExited)
{
    ZorvCreativePhone::ClearMovementMode(Tool, bExited);
}

void ServerDestroyActor(AZorvCreativeMoveTool& Tool, FRpcObjectOrPathRef ActorToDestroy)
{
    ZorvCreativePhone::DestroyActor(Tool, ActorToDestroy);
}

// bAllowOverlap, bAllowGravity and bIgnoreStructuralIssues are the client's
// own business.
void ServerSpawnActorWithTransform(AZorvCreativeMoveTool& Tool, FRpcObjectOrPathRef ActorToSpawn,
                                   const FTransformParam* TargetTransform, bool, bool, bool, bool bForPreviewing)
{
    ZorvCreativePhone::SpawnActorWithTransform(Tool, ActorToSpawn, TargetTransform, bForPreviewing);
}

void ServerSpawnSelectedActorsWithTransform(AZorvCreativeMoveTool& Tool, bool, bool, bool, bool bForPreviewing)
{
    ZorvCreativePhone::SpawnSelectedActors(Tool, bForPreviewing);
}

using K = ERpcParamKind;
constexpr FRpcParamDef ServerUpdateGameplayOptionsParams[] = {RpcParam("UserOptionsKeys", K::StringArray),
                                                  RpcParam("UserOptionsValues", K::StringArray)};
constexpr FRpcParamDef ServerEndMinigameParams[] = {RpcParam("bAbandon", K::Bool)};
constexpr FRpcParamDef ServerUpdateMessageComponentsParams[] = {RpcParam("ModifiedComponents", K::ObjectOrPathArray),
                                                    RpcParam("NewChannelIds", K::TagContainerArray)};
constexpr FRpcParamDef ServerUpdateActorOptionsParams[] = {RpcParam("OptionsTarget", K::ObjectOrPath),
                                               RpcParam("OptionsKeys", K::StringArray),
                                               RpcParam("OptionsValues", K::StringArray)};
constexpr FRpcParamDef ServerGiveCreativeItemParams[] = {RpcParam("CreativeItem", K::CreativeItemEntry)};
constexpr FRpcParamDef MakeNewCreativePlotParams[] = {RpcParam("PlotType", K::ObjectOrPath), RpcParam("Locale", K::String),
                                              RpcParam("Title", K::String)};
constexpr FRpcParamDef CreativePlotIdParams[] = {RpcParam("IslandId", K::String)};
constexpr FRpcParamDef CreativePlotTitleParams[] = {RpcParam("IslandId", K::String), RpcParam("Locale", K::String),
                                              RpcParam("Title", K::String)};
constexpr FRpcParamDef ServerLoadPlotForPortalParams[] = {RpcParam("Portal", K::ObjectOrPath), RpcParam("PlotItemId", K::String)};
constexpr FRpcParamDef ServerCreativeSetFlightSpeedIndexParams[] = {RpcParam("Index", K::Int32)};
constexpr FRpcParamDef ServerCreativeSetGhostParams[] = {RpcParam("bWantsToGhost", K::Bool)};
constexpr FRpcParamDef ServerCreativeSetFlightSprintParams[] = {RpcParam("bSprint", K::Bool)};
constexpr FRpcParamDef Server_SetCanEditCreativeIslandParams[] = {RpcParam("bCanEdit", K::Bool), RpcParam("WhiteList", K::StringArray)};
constexpr FRpcParamDef ServerSetAllowGravityParams[] = {RpcParam("bAllow", K::Bool)};
constexpr FRpcParamDef PhoneStartInteractingParams[] = {RpcParam("Actors", K::ObjectOrPathArray),
                                                   RpcParam("DragStart", K::Transform)};
constexpr FRpcParamDef ServerMoveSelectionSetParams[] = {RpcParam("NewSelectionToWorld", K::Transform),
                                                RpcParam("bShouldUpdateOwningClient", K::Bool)};
constexpr FRpcParamDef ServerPlaceActorsAndClearMovementModeParams[] = {RpcParam("TargetTransformForBuildings", K::Transform)};
constexpr FRpcParamDef ServerClearMovementModeParams[] = {RpcParam("bExited", K::Bool)};
constexpr FRpcParamDef ServerDestroyActorParams[] = {RpcParam("ActorToDestroy", K::ObjectOrPath)};
constexpr FRpcParamDef ServerSpawnActorWithTransformParams[] = {RpcParam("ActorToSpawn", K::ObjectOrPath),
                                             RpcParam("TargetTransform", K::Transform),
                                             RpcParam("bAllowOverlap", K::Bool),
                                             RpcParam("bAllowGravity", K::Bool),
                                             RpcParam("bIgnoreStructuralIssues", K::Bool),
                                             RpcParam("bForPreviewing", K::Bool)};
constexpr FRpcParamDef ServerSpawnSelectedActorsWithTransformParams[] = {RpcParam("bAllowOverlap", K::Bool), RpcParam("bAllowGravity", K::Bool),
                                                RpcParam("bIgnoreStructuralIssues", K::Bool),
                                                RpcParam("bForPreviewing", K::Bool)};

using RpcTables::PlayerControllerRpcs;
using RpcTables::WeaponRpcs;

constexpr FServerRpcRow CreativeCommandRows[] = {
    NoParamsRow(PlayerControllerRpcs, "ServerTeleportToPlaygroundLobbyIsland", &ZorvCreative::TeleportToHub),
    NoParamsRow(PlayerControllerRpcs, "ServerStartMinigame", &ZorvCreativeMinigame::Start),
    NoParamsRow(PlayerControllerRpcs, "ServerRestartMinigame", &ZorvCreativeMinigame::Restart),
    ServerRpcRow<ServerUpdateGameplayOptionsParams, &ServerUpdateGameplayOptions>(PlayerControllerRpcs,
                                                                      "ServerUpdateGameplayOptions"),
    ServerRpcRow<ServerEndMinigameParams, &ServerEndMinigame>(PlayerControllerRpcs, "ServerEndMinigame"),
    ServerRpcRow<ServerUpdateMessageComponentsParams, &ServerUpdateMessageComponents>(PlayerControllerRpcs,
                                                                          "ServerUpdateMessageComponents"),
    ServerRpcRow<ServerUpdateActorOptionsParams, &ServerUpdateActorOptions>(PlayerControllerRpcs, "ServerUpdateActorOptions"),
    ServerRpcRow<ServerGiveCreativeItemParams, &ServerGiveCreativeItem>(PlayerControllerRpcs, "ServerGiveCreativeItem"),
    ServerRpcRow<MakeNewCreativePlotParams, &MakeNewCreativePlot>(PlayerControllerRpcs, "MakeNewCreativePlot"),
    ServerRpcRow<CreativePlotIdParams, &DestroyCreativePlot>(PlayerControllerRpcs, "DestroyCreativePlot"),
    ServerRpcRow<CreativePlotIdParams, &RestoreCreativePlot>(PlayerControllerRpcs, "RestoreCreativePlot"),
    ServerRpcRow<CreativePlotTitleParams, &DuplicateCreativePlot>(PlayerControllerRpcs, "DuplicateCreativePlot"),
    ServerRpcRow<CreativePlotTitleParams, &UpdateCreativePlotName>(PlayerControllerRpcs, "UpdateCreativePlotName"),
    ServerRpcRow<ServerLoadPlotForPortalParams, &ServerLoadPlotForPortal>(PlayerControllerRpcs, "ServerLoadPlotForPortal"),
    NoParamsRow(PlayerControllerRpcs, "ServerCreativeToggleFly", &ServerCreativeToggleFly),
    ServerRpcRow<ServerCreativeSetFlightSpeedIndexParams, &ServerCreativeSetFlightSpeedIndex>(PlayerControllerRpcs,
                                                                        "ServerCreativeSetFlightSpeedIndex"),
    ServerRpcRow<ServerCreativeSetGhostParams, &ServerCreativeSetGhost>(PlayerControllerRpcs, "ServerCreativeSetGhost"),
    NoParamsRow(PlayerControllerRpcs, "ServerCreativeStopGhost", &ServerCreativeStopGhost),
    ServerRpcRow<ServerCreativeSetFlightSprintParams, &ServerCreativeSetFlightSprint>(PlayerControllerRpcs,
                                                                     "ServerCreativeSetFlightSprint"),
    ServerRpcRow<Server_SetCanEditCreativeIslandParams, &Server_SetCanEditCreativeIsland>(RpcTables::PlayerStateRpcs,
                                                                  "Server_SetCanEditCreativeIsland"),
    ServerRpcRow<ServerSetAllowGravityParams, &ServerSetAllowGravity>(WeaponRpcs, "ServerSetAllowGravity"),
    ServerRpcRow<PhoneStartInteractingParams, &ServerStartInteracting>(WeaponRpcs, "ServerStartInteracting"),
    ServerRpcRow<PhoneStartInteractingParams, &ServerDuplicateStartInteracting>(WeaponRpcs,
                                                                           "ServerDuplicateStartInteracting"),
    ServerRpcRow<ServerMoveSelectionSetParams, &ServerMoveSelectionSet>(WeaponRpcs, "ServerMoveSelectionSet"),
    ServerRpcRow<ServerPlaceActorsAndClearMovementModeParams, &ServerPlaceActorsAndClearMovementMode>(WeaponRpcs,
                                                                            "ServerPlaceActorsAndClearMovementMode"),
    ServerRpcRow<ServerClearMovementModeParams, &ServerClearMovementMode>(WeaponRpcs, "ServerClearMovementMode"),
    ServerRpcRow<ServerDestroyActorParams, &ServerDestroyActor>(WeaponRpcs, "ServerDestroyActor"),
    ServerRpcRow<ServerSpawnActorWithTransformParams, &ServerSpawnActorWithTransform>(WeaponRpcs, "ServerSpawnActorWithTransform"),
    ServerRpcRow<ServerSpawnSelectedActorsWithTransformParams, &ServerSpawnSelectedActorsWithTransform>(
        WeaponRpcs, "ServerSpawnSelectedActorsWithTransform"),
};
const FServerRpcRegistrar CreativeCommands{CreativeCommandRows};

} // namespace

} // namespace vorel
