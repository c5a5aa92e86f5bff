#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Core/ServerClass.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Items/ZorvWeapon.h"
#include "Rpc/NativeRpcHandlers.h"
#include "Rpc/RpcReceiver.h"
#include "Rpc/RpcSettings.h"
#include "World/OrvaneMarkerComponent.h"
#include "World/World.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"
#include "World/ZorvControllerComponent_Interaction.h"

#include <deque>
#include <stdexcept>
#include <vector>

namespace vorel
{

FRpcDef::FRpcDef(std::string_view InName, const std::span<const FRpcParamDef>* InParams, FRpcHandler InHandler,
                 bool bInCheckConsumed, bool bInDumpPayload)
    : Name(InName), Handler(InHandler), CheckConsumed(bInCheckConsumed), DumpPayload(bInDumpPayload)
{
    if (InParams == nullptr)
        throw std::invalid_argument("paramDefs: FRpcDef '" + std::string(InName) +
                                    "' was given a null parameter list - a shared FRpcParamDef[] is most likely "
                                    "declared after the dictionary that references it.");
    Params = *InParams;
}

namespace
{
using K = ERpcParamKind;
constexpr FRpcParamDef P(std::string_view Name, ERpcParamKind Kind) { return RpcParam(Name, Kind); }
constexpr FRpcParamDef E(std::string_view Name, int32_t Bits) { return RpcEnumParam(Name, Bits); }
constexpr FRpcParamDef Opt(std::string_view Name, ERpcParamKind Kind)
{
    FRpcParamDef Def = RpcParam(Name, Kind);
    Def.Optional = true;
    return Def;
}

using H = NativeRpcHandlers;

// Every table and list, built together in declaration order the first time
// anything of them is asked for (a function-local static: the language's
// once-only guard), then only read.
struct FTables
{
    NativeRpcHandlers::FPlacedContainers PlacedContainers;
    // Owns every list an entry declares for itself; a deque keeps them in place.
    std::deque<std::vector<FRpcParamDef>> OwnLists;
    std::deque<std::span<const FRpcParamDef>> OwnSpans;
    std::span<const FRpcParamDef> Empty;

    FRpcTable PlayerControllerRpcs;
    std::span<const FRpcParamDef> ServerMoveParams;
    std::span<const FRpcParamDef> ServerMoveNoBaseParams;
    std::span<const FRpcParamDef> ServerMoveOldParams;
    std::span<const FRpcParamDef> ServerMoveDualParams;
    std::span<const FRpcParamDef> ServerMoveDualNoBaseParams;
    FRpcTable MarkerComponentRpcs;
    FRpcTable InteractionComponentRpcs;
    FRpcTable PawnRpcs;
    FRpcTable PlayerStateRpcs;
    FRpcTable WeaponRpcs;
    FRpcTable BroadcastRemoteClientInfoRpcs;
    FRpcTable AbilitySystemComponentRpcs;
    std::span<const FRpcParamDef> ServerSpawnProjectileParams;
    std::span<const FRpcParamDef> SpawnServerProjectileInvoluntaryParams;
    FRpcTable ThrownAbilityRpcs;

    std::vector<FNamedRpcTable> Named;

    const std::span<const FRpcParamDef>* Own(std::initializer_list<FRpcParamDef> Params)
    {
        const std::vector<FRpcParamDef>& List = OwnLists.emplace_back(Params);
        return &OwnSpans.emplace_back(List);
    }
    std::span<const FRpcParamDef> Shared(std::initializer_list<FRpcParamDef> Params)
    {
        return OwnLists.emplace_back(Params);
    }
    // Stored with overwrite semantics, as a repeated name would be.
    static void Add(FRpcTable& Table, FRpcDef Def) { Table.insert_or_assign(std::string(Def.Name), Def); }
    void Add(FRpcTable& Table, std::string_view Name, std::initializer_list<FRpcParamDef> Params, FRpcHandler Handler,
             bool bCheckConsumed = false, bool bDumpPayload = false)
    {
        Add(Table, FRpcDef(Name, Params.size() == 0 ? &Empty : Own(Params), Handler, bCheckConsumed, bDumpPayload));
    }
    void AddNone(FRpcTable& Table, std::string_view Name, FRpcHandler Handler)
    {
        Add(Table, FRpcDef(Name, &Empty, Handler));
    }
    static void AddWrapper(FRpcTable& Table, std::string_view Name, FControllerRpcHandler Handler = nullptr)
    {
        Add(Table, NativeRpcHandlers::NoParams(Name, Handler));
    }

    FTables()
    {
        PlacedContainers = NativeRpcHandlers::LoadPlacedContainers();
        BuildPlayerController();
        ServerMoveParams = Shared({P("TimeStamp", K::Float), P("InAccel", K::VectorQuantize10),
                                   P("ClientLoc", K::VectorQuantize100), P("CompressedMoveFlags", K::Byte),
                                   P("ClientRoll", K::Byte), P("View", K::UInt32), P("ClientMovementBase", K::Object),
                                   P("ClientBaseBoneName", K::Name), P("ClientMovementMode", K::Byte)});
        ServerMoveNoBaseParams = Shared({P("TimeStamp", K::Float), P("InAccel", K::VectorQuantize10),
                                         P("ClientLoc", K::VectorQuantize100), P("CompressedMoveFlags", K::Byte),
                                         P("ClientRoll", K::Byte), P("View", K::UInt32),
                                         P("ClientMovementMode", K::Byte)});
        ServerMoveOldParams =
            Shared({P("OldTimeStamp", K::Float), P("OldAccel", K::VectorQuantize10), P("OldMoveFlags", K::Byte)});
        ServerMoveDualParams = Shared({P("TimeStamp0", K::Float), P("InAccel0", K::VectorQuantize10),
                                       P("PendingFlags", K::Byte), P("View0", K::UInt32), P("TimeStamp", K::Float),
                                       P("InAccel", K::VectorQuantize10), P("ClientLoc", K::VectorQuantize100),
                                       P("NewFlags", K::Byte), P("ClientRoll", K::Byte), P("View", K::UInt32),
                                       P("ClientMovementBase", K::Object), P("ClientBaseBoneName", K::Name),
                                       P("ClientMovementMode", K::Byte)});
        ServerMoveDualNoBaseParams = Shared({P("TimeStamp0", K::Float), P("InAccel0", K::VectorQuantize10),
                                             P("PendingFlags", K::Byte), P("View0", K::UInt32), P("TimeStamp", K::Float),
                                             P("InAccel", K::VectorQuantize10), P("ClientLoc", K::VectorQuantize100),
                                             P("NewFlags", K::Byte), P("ClientRoll", K::Byte), P("View", K::UInt32),
                                             P("ClientMovementMode", K::Byte)});

        Add(MarkerComponentRpcs, "ServerAddMapMarker", {P("MarkerRequest", K::ClientMarkerRequest)},
            &H::ServerAddMapMarker, true, true);
        Add(MarkerComponentRpcs, "ServerRemoveMapMarker", {P("MarkerID", K::MarkerId), E("CancelReason", 1)},
            &H::ServerRemoveMapMarker, true, true);

        Add(InteractionComponentRpcs, "ServerAttemptInteract",
            {P("ReceivingActor", K::ObjectOrPath), P("InteractComponent", K::Object), P("InteractType", K::Byte),
             P("OptionalObjectData", K::Object)},
            &H::ServerAttemptInteract);

        BuildPawn();
        Add(PlayerStateRpcs, "Server_SetCanEditCreativeIsland", {P("bCanEdit", K::Bool), P("WhiteList", K::StringArray)},
            &H::Server_SetCanEditCreativeIsland);
        BuildWeapon();
        Add(BroadcastRemoteClientInfoRpcs, "ServerSetPlayerBuildableClass", {P("BuildableClass", K::ObjectPath)},
            &H::ServerSetPlayerBuildableClass);
        BuildAbilitySystem();
        ServerSpawnProjectileParams = Shared({P("Location", K::Vector), P("Direction", K::Rotator)});
        SpawnServerProjectileInvoluntaryParams =
            Shared({P("Location", K::Vector), P("Direction", K::Rotator), P("bAllowSpawnWhenDead", K::Bool),
                    P("bAllowSpawnWhenDBNO", K::Bool)});
        Add(ThrownAbilityRpcs, FRpcDef("Spawn Server Projectile Involuntary", &SpawnServerProjectileInvoluntaryParams,
                                       &H::SpawnServerProjectileInvoluntary, true));
        Add(ThrownAbilityRpcs,
            FRpcDef("Server_SpawnProjectile", &ServerSpawnProjectileParams, &H::Server_SpawnProjectile, true));

        Named = {{"PlayerControllerRpcs", &PlayerControllerRpcs},
                 {"MarkerComponentRpcs", &MarkerComponentRpcs},
                 {"InteractionComponentRpcs", &InteractionComponentRpcs},
                 {"PawnRpcs", &PawnRpcs},
                 {"PlayerStateRpcs", &PlayerStateRpcs},
                 {"WeaponRpcs", &WeaponRpcs},
                 {"BroadcastRemoteClientInfoRpcs", &BroadcastRemoteClientInfoRpcs},
                 {"AbilitySystemComponentRpcs", &AbilitySystemComponentRpcs},
                 {"ThrownAbilityRpcs", &ThrownAbilityRpcs}};
    }

    void BuildPlayerController()
    {
        FRpcTable& T = PlayerControllerRpcs;
        AddNone(T, "ServerNotifyOstrichShieldOvercharge", &H::ServerNotifyOstrichShieldOvercharge);
        Add(T, "ServerSetSpectatorLocation", {P("NewLoc", K::Vector), P("NewRot", K::Rotator)},
            &H::ServerSetSpectatorLocation);
        Add(T, "ServerSetSpectatorWaiting", {P("bWaiting", K::Bool)}, &H::ServerSetSpectatorWaiting);
        Add(T, "ServerChangeName", {P("S", K::String)}, &H::ServerChangeName);
        Add(T, "ServerAttemptInventoryDrop", {P("ItemGuid", K::Guid), P("Count", K::Int32)},
            &H::ServerAttemptInventoryDrop);
        Add(T, "ServerExecuteInventoryItem", {P("ItemGuid", K::Guid)}, &H::ServerExecuteInventoryItem);
        Add(T, "ServerReleaseInventoryItemKey", {P("ItemGuid", K::Guid)}, &H::ServerReleaseInventoryItemKey);
        Add(T, "ServerPlayEmoteItem", {P("EmoteAsset", K::AssetPath)}, &H::ServerPlayEmoteItem, true);
        Add(T, "ServerCreateBuildingActor", {P("CreateBuildingData", K::CreateBuildingActorData)},
            &H::ServerCreateBuildingActor);
        Add(T, "ServerBeginEditingBuildingActor", {P("BuildingActorToEdit", K::ObjectOrPath)},
            &H::ServerBeginEditingBuildingActor);
        Add(T, "ServerEditBuildingActor",
            {P("BuildingActorToEdit", K::ObjectOrPath), P("NewBuildingClass", K::ObjectPath),
             P("RotationIterations", K::Byte), P("bMirrored", K::Bool)},
            &H::ServerEditBuildingActor);
        Add(T, "ServerEndEditingBuildingActor", {P("BuildingActorToStopEditing", K::ObjectOrPath)},
            &H::ServerEndEditingBuildingActor);
        Add(T, "ServerRepairBuildingActor", {P("BuildingActorToRepair", K::Object)}, &H::ServerRepairBuildingActor);
        Add(T, "ServerOnMaterialSelection", {P("NewResourceType", K::Byte), P("NewResourceLevel", K::Byte)},
            &H::ServerOnMaterialSelection);
        AddWrapper(T, "ServerSuicide", &H::ServerSuicide);
        AddWrapper(T, "ServerCheckClientPossession");
        AddWrapper(T, "ServerCheckClientPossessionReliable");
        AddWrapper(T, "ServerPause");
        AddWrapper(T, "ServerRestartPlayer");
        AddWrapper(T, "ServerShortTimeout");
        AddWrapper(T, "ServerVerifyViewTarget");
        AddWrapper(T, "ServerViewNextPlayer");
        AddWrapper(T, "ServerViewPrevPlayer");
        AddWrapper(T, "ServerToggleAILogging");
        Add(T, "ServerAttemptAircraftJump", {P("ClientRotation", K::Rotator)}, &H::ServerAttemptAircraftJump);
        AddWrapper(T, "ServerThankBusDriver", &H::ServerThankBusDriver);
        AddWrapper(T, "ServerTeleportToPlaygroundLobbyIsland", &ZorvCreative::TeleportToHub);
        AddWrapper(T, "ServerStartMinigame", &ZorvCreativeMinigame::Start);
        AddWrapper(T, "ServerRestartMinigame", &ZorvCreativeMinigame::Restart);
        Add(T, "ServerUpdateGameplayOptions",
            {P("UserOptionsKeys", K::StringArray), P("UserOptionsValues", K::StringArray)},
            &H::ServerUpdateGameplayOptions);
        Add(T, "ServerSetTeam", {P("InTeam", K::Byte)}, &H::ServerSetTeam);
        Add(T, "ServerEndMinigame", {P("bAbandon", K::Bool)}, &H::ServerEndMinigame);
        Add(T, "ServerUpdateMessageComponents",
            {P("ModifiedComponents", K::ObjectOrPathArray), P("NewChannelIds", K::TagContainerArray)},
            &H::ServerUpdateMessageComponents);
        Add(T, "ServerUpdateActorOptions",
            {P("OptionsTarget", K::ObjectOrPath), P("OptionsKeys", K::StringArray), P("OptionsValues", K::StringArray)},
            &H::ServerUpdateActorOptions);
        Add(T, "ServerGiveCreativeItem", {P("CreativeItem", K::CreativeItemEntry)}, &H::ServerGiveCreativeItem);
        Add(T, "MakeNewCreativePlot", {P("PlotType", K::ObjectOrPath), P("Locale", K::String), P("Title", K::String)},
            &H::MakeNewCreativePlot);
        Add(T, "DestroyCreativePlot", {P("IslandId", K::String)}, &H::DestroyCreativePlot);
        Add(T, "RestoreCreativePlot", {P("IslandId", K::String)}, &H::RestoreCreativePlot);
        Add(T, "DuplicateCreativePlot", {P("IslandId", K::String), P("Locale", K::String), P("Title", K::String)},
            &H::DuplicateCreativePlot);
        Add(T, "UpdateCreativePlotName", {P("IslandId", K::String), P("Locale", K::String), P("Title", K::String)},
            &H::UpdateCreativePlotName);
        Add(T, "ServerLoadPlotForPortal", {P("Portal", K::ObjectOrPath), P("PlotItemId", K::String)},
            &H::ServerLoadPlotForPortal);
        AddWrapper(T, "ServerCreativeToggleFly", &H::ServerCreativeToggleFly);
        Add(T, "ServerCreativeSetFlightSpeedIndex", {P("Index", K::Int32)}, &H::ServerCreativeSetFlightSpeedIndex);
        Add(T, "ServerCreativeSetGhost", {P("bWantsToGhost", K::Bool)}, &H::ServerCreativeSetGhost);
        AddWrapper(T, "ServerCreativeStopGhost", &H::ServerCreativeStopGhost);
        Add(T, "ServerCreativeSetFlightSprint", {P("bSprint", K::Bool)}, &H::ServerCreativeSetFlightSprint);
        AddWrapper(T, "ServerTouchActiveTime");
        Add(T, "ServerUpdateLevelVisibility", {P("LevelVisibility", K::LevelVisibility)},
            &H::ServerUpdateLevelVisibility, true);
        Add(T, "ServerUpdateMultipleLevelsVisibility", {P("LevelVisibilities", K::LevelVisibilityArray)},
            &H::ServerUpdateMultipleLevelsVisibility, true);
        Add(T, "ServerUpdateCamera", {P("CamLoc", K::VectorQuantize), P("CamPitchAndYaw", K::Int32)},
            &H::ServerUpdateCamera);
        AddNone(T, "ServerLoadingScreenDropped", &H::ServerLoadingScreenDropped);
        AddWrapper(T, "ServerReturnToMainMenu", &H::ServerReturnToMainMenu);
        AddNone(T, "ServerNotifyOstrichSelfDestruct", &H::ServerNotifyOstrichSelfDestruct);
        AddNone(T, "ServerAttemptExitVehicle", &H::ServerAttemptExitVehicle);
        Add(T, "ServerRequestSeatChange", {P("TargetSeatIndex", K::Int32)}, &H::ServerRequestSeatChange);
        Add(T, "ServerClientPawnLoaded", {P("bIsPawnLoaded", K::Bool)}, &H::ServerClientPawnLoaded);
        Add(T, "ServerSetClientHasFinishedLoading", {P("bInHasFinishedLoading", K::Bool)},
            &H::ServerSetClientHasFinishedLoading);
        AddWrapper(T, "ServerReadyToStartMatch");
    }

    void BuildPawn()
    {
        FRpcTable& T = PawnRpcs;
        Add(T, "ServerNotifyDriverInput", {P("bIsPrimaryFire", K::Bool)}, &H::ServerNotifyDriverInput, true);
        Add(T, "ServerSetJumpCharging", {P("bNewCharging", K::Bool)}, &H::ServerSetJumpCharging, true);
        Add(T, "ServerHandlePickup",
            {P("Pickup", K::Object), P("InFlyTime", K::Float), P("InStartDirection", K::Vector),
             P("bPlayPickupSound", K::Bool)},
            &H::ServerHandlePickup);
        Add(T, NativeRpcHandlers::Move("ServerMove", &ServerMoveParams));
        Add(T, NativeRpcHandlers::Move("ServerMoveNoBase", &ServerMoveNoBaseParams));
        Add(T, NativeRpcHandlers::Move("ServerMoveOld", &ServerMoveOldParams));
        Add(T, NativeRpcHandlers::Move("ServerMoveDual", &ServerMoveDualParams));
        Add(T, NativeRpcHandlers::Move("ServerMoveDualNoBase", &ServerMoveDualNoBaseParams));
        Add(T, NativeRpcHandlers::Move("ServerMoveDualHybridRootMotion", &ServerMoveDualParams));
        AddWrapper(T, "ServerPlayUnableToPerformActionMontage");
        Add(T, "ServerSendZiplineState", {P("InZiplineState", K::ZiplinePawnState)}, &H::ServerSendZiplineState, true,
            true);
    }

    void BuildWeapon()
    {
        FRpcTable& T = WeaponRpcs;
        Add(T, "ServerSetAllowGravity", {P("bAllow", K::Bool)}, &H::ServerSetAllowGravity);
        Add(T, "ServerStartInteracting", {P("Actors", K::ObjectOrPathArray), P("DragStart", K::Transform)},
            &H::ServerStartInteracting);
        Add(T, "ServerDuplicateStartInteracting", {P("Actors", K::ObjectOrPathArray), P("DragStart", K::Transform)},
            &H::ServerDuplicateStartInteracting);
        Add(T, "ServerMoveSelectionSet",
            {P("NewSelectionToWorld", K::Transform), P("bShouldUpdateOwningClient", K::Bool)},
            &H::ServerMoveSelectionSet);
        Add(T, "ServerPlaceActorsAndClearMovementMode", {P("TargetTransformForBuildings", K::Transform)},
            &H::ServerPlaceActorsAndClearMovementMode);
        Add(T, "ServerClearMovementMode", {P("bExited", K::Bool)}, &H::ServerClearMovementMode);
        Add(T, "ServerDestroyActor", {P("ActorToDestroy", K::ObjectOrPath)}, &H::ServerDestroyActor);
        Add(T, "ServerSpawnActorWithTransform",
            {P("ActorToSpawn", K::ObjectOrPath), P("TargetTransform", K::Transform), P("bAllowOverlap", K::Bool),
             P("bAllowGravity", K::Bool), P("bIgnoreStructuralIssues", K::Bool), P("bForPreviewing", K::Bool)},
            &H::ServerSpawnActorWithTransform);
        Add(T, "ServerSpawnSelectedActorsWithTransform",
            {P("bAllowOverlap", K::Bool), P("bAllowGravity", K::Bool), P("bIgnoreStructuralIssues", K::Bool),
             P("bForPreviewing", K::Bool)},
            &H::ServerSpawnSelectedActorsWithTransform);
        Add(T, "ServerSetCharging", {P("bNewCharging", K::Bool)}, &H::ServerSetCharging, true);
        Add(T, "ServerSetFiringRockets", {P("bNewFiring", K::Bool), P("NumToFire", K::Int32)},
            &H::ServerSetFiringRockets, true);
        Add(T, "ServerSpawnDeco",
            {P("Location", K::Vector), P("Rotation", K::Rotator), P("AttachedActor", K::Object),
             E("InBuildingAttachmentType", 4)},
            &H::ServerSpawnDeco);
        Add(T, "ServerCreateBuildingAndSpawnDeco",
            {P("BuildingLocation", K::VectorQuantize10), P("BuildingRotation", K::Rotator),
             P("Location", K::VectorQuantize10), P("Rotation", K::Rotator), E("InBuildingAttachmentType", 4)},
            &H::ServerCreateBuildingAndSpawnDeco);
        Add(T, "ServerReleaseWeaponAbility", {P("SpecHandle", K::Int32)}, &H::ServerReleaseWeaponAbility);
        Add(T, "ServerFireActorInCannon", {P("LaunchDir", K::Vector)}, &H::ServerFireActorInCannon, true);
        Add(T, "ServerSetMuzzleTraceNearWall", {P("bIsNearWall", K::Bool)}, &H::ServerSetMuzzleTraceNearWall);
    }

    void BuildAbilitySystem()
    {
        FRpcTable& T = AbilitySystemComponentRpcs;
        Add(T, "ServerTryActivateAbility",
            {P("AbilityToActivate", K::Int32), P("InputPressed", K::Bool), P("PredictionKey", K::PredictionKey)},
            &H::ServerTryActivateAbility);
        Add(T, "ServerTryActivateAbilityWithEventData",
            {P("AbilityToActivate", K::Int32), P("InputPressed", K::Bool), P("PredictionKey", K::PredictionKey),
             P("TriggerEventData", K::GameplayEventData)},
            &H::ServerTryActivateAbilityWithEventData);
        Add(T, "ServerSetPlaced", {P("NewPlaced", K::Bool), P("PlacedYawOffset", K::Float)}, &H::ServerSetPlaced);
        Add(T, "ServerCancelAbility", {P("AbilityToCancel", K::Int32)}, &H::ServerCancelAbility);
        Add(T, "ServerEndAbility", {P("AbilityToEnd", K::Int32)}, &H::ServerEndAbility);
        Add(T, "ServerSetReplicatedTargetData",
            {P("AbilityHandle", K::Int32), P("AbilityOriginalPredictionKey", K::PredictionKey),
             P("ReplicatedTargetDataHandle", K::TargetDataHandle), Opt("ApplicationTag", K::GameplayEventTag),
             Opt("CurrentPredictionKey", K::PredictionKey)},
            &H::ServerSetReplicatedTargetData);
        Add(T, "ServerAbilityRPCBatch", {P("BatchInfo", K::AbilityRpcBatch)}, &H::ServerAbilityRPCBatch, true);
    }
};

const FTables& BuiltTables()
{
    static const FTables Built;
    return Built;
}

} // namespace

// ---- Look-ups ---------------------------------------------------------------------------

const FRpcTable* NativeRpcHandlers::Get(const AActor* Actor)
{
    if (Actor == nullptr) return nullptr;
    const FTables& Built = BuiltTables();
    if (RpcReceiver::IsExactly<APlayerController>(Actor)) return &Built.PlayerControllerRpcs;
    if (Cast<APawn>(Actor) != nullptr) return &Built.PawnRpcs;
    if (Cast<AZorvWeapon>(Actor) != nullptr) return &Built.WeaponRpcs;
    if (RpcReceiver::IsExactly<APlayerState>(Actor)) return &Built.PlayerStateRpcs;
    if (RpcReceiver::IsExactly<AZorvBroadcastRemoteClientInfo>(Actor)) return &Built.BroadcastRemoteClientInfoRpcs;
    return nullptr;
}

const FRpcTable* NativeRpcHandlers::GetForSubObject(const UObject* SubObject)
{
    const FTables& Built = BuiltTables();
    if (RpcReceiver::IsExactly<UZorvAbilitySystemComponent>(SubObject)) return &Built.AbilitySystemComponentRpcs;
    if (RpcReceiver::IsExactly<UZorvControllerComponent_Interaction>(SubObject)) return &Built.InteractionComponentRpcs;
    if (RpcReceiver::IsExactly<UOrvaneMarkerComponent>(SubObject)) return &Built.MarkerComponentRpcs;
    if (RpcReceiver::IsExactly<UGameplayAbilityInstance>(SubObject)) return &Built.ThrownAbilityRpcs;
    return nullptr;
}

const FRpcTable& NativeRpcHandlers::PlayerControllerRpcs() { return BuiltTables().PlayerControllerRpcs; }
const FRpcTable& NativeRpcHandlers::MarkerComponentRpcs() { return BuiltTables().MarkerComponentRpcs; }
const FRpcTable& NativeRpcHandlers::InteractionComponentRpcs() { return BuiltTables().InteractionComponentRpcs; }
const FRpcTable& NativeRpcHandlers::PawnRpcs() { return BuiltTables().PawnRpcs; }
const FRpcTable& NativeRpcHandlers::PlayerStateRpcs() { return BuiltTables().PlayerStateRpcs; }
const FRpcTable& NativeRpcHandlers::WeaponRpcs() { return BuiltTables().WeaponRpcs; }
const FRpcTable& NativeRpcHandlers::BroadcastRemoteClientInfoRpcs() { return BuiltTables().BroadcastRemoteClientInfoRpcs; }
const FRpcTable& NativeRpcHandlers::AbilitySystemComponentRpcs() { return BuiltTables().AbilitySystemComponentRpcs; }
const FRpcTable& NativeRpcHandlers::ThrownAbilityRpcs() { return BuiltTables().ThrownAbilityRpcs; }
std::span<const FNamedRpcTable> NativeRpcHandlers::Tables() { return BuiltTables().Named; }

const std::span<const FRpcParamDef>& NativeRpcHandlers::ServerMoveParams() { return BuiltTables().ServerMoveParams; }
const std::span<const FRpcParamDef>& NativeRpcHandlers::ServerMoveNoBaseParams()
{
    return BuiltTables().ServerMoveNoBaseParams;
}
const std::span<const FRpcParamDef>& NativeRpcHandlers::ServerMoveOldParams()
{
    return BuiltTables().ServerMoveOldParams;
}
const std::span<const FRpcParamDef>& NativeRpcHandlers::ServerMoveDualParams()
{
    return BuiltTables().ServerMoveDualParams;
}
const std::span<const FRpcParamDef>& NativeRpcHandlers::ServerMoveDualNoBaseParams()
{
    return BuiltTables().ServerMoveDualNoBaseParams;
}
const std::span<const FRpcParamDef>& NativeRpcHandlers::ServerSpawnProjectileParams()
{
    return BuiltTables().ServerSpawnProjectileParams;
}
const std::span<const FRpcParamDef>& NativeRpcHandlers::SpawnServerProjectileInvoluntaryParams()
{
    return BuiltTables().SpawnServerProjectileInvoluntaryParams;
}
const std::span<const FRpcParamDef>& NativeRpcHandlers::EmptyParams()
{
    static const std::span<const FRpcParamDef> Empty;
    return Empty;
}

const NativeRpcHandlers::FPlacedContainers& NativeRpcHandlers::PlacedContainers()
{
    return BuiltTables().PlacedContainers;
}

FConcurrentCaseFoldSet& NativeRpcHandlers::WarnedUnknownWeapons()
{
    static FConcurrentCaseFoldSet Warned;
    return Warned;
}

// ---- Entry factories --------------------------------------------------------------------

FRpcDef NativeRpcHandlers::NoParams(std::string_view Name, FControllerRpcHandler Handler)
{
    FRpcDef Def(Name, &EmptyParams(), &NoParamsWrapper);
    Def.ControllerHandler = Handler;
    return Def;
}

FRpcDef NativeRpcHandlers::Move(std::string_view Name, const std::span<const FRpcParamDef>* Params)
{
    return FRpcDef(Name, Params, &OnServerMove);
}

void NativeRpcHandlers::NoParamsWrapper(const FRpcDef& Def, AActor& Receiver, const FRpcArgs&)
{
    // A client decides how often it sends these: the line is the peer's.
    if (NetDebugLog::VerboseEnabled())
        Log::FormatFromPeer("NativeRpcHandlers: {} on {}", Def.Name, Receiver.Name.ToString());
    if (Def.ControllerHandler != nullptr && RpcReceiver::IsExactly<APlayerController>(&Receiver))
        Def.ControllerHandler(static_cast<APlayerController&>(Receiver));
}

// ---- Start-up check ---------------------------------------------------------------------

std::string NativeRpcHandlers::VerifyRpcTablesLine(std::span<const FNamedRpcTable> TableList)
{
    size_t Total = 0;
    std::string Empty;
    for (const FNamedRpcTable& Named : TableList)
    {
        const size_t Count = Named.Table != nullptr ? Named.Table->size() : 0;
        Total += Count;
        if (Count != 0) continue;
        if (!Empty.empty()) Empty += ", ";
        Empty += Named.Name;
    }
    if (!Empty.empty()) return "NativeRpcHandlers: " + Empty + " built EMPTY - check declaration order.";
    return "NativeRpcHandlers: all " + std::to_string(TableList.size()) + " RPC tables built, " + std::to_string(Total) +
           " handlers.";
}

void NativeRpcHandlers::VerifyRpcTables() { Log::Line(VerifyRpcTablesLine(Tables())); }

// ---- Per-world state --------------------------------------------------------------------

void NativeRpcHandlers::FRpcHandlerState::Initialize()
{
    Seed = World != nullptr ? World->Options[RpcSettings::LootSeed] : DefaultSeed;
    Random = FSubtractiveRandom(Seed);
}

} // namespace vorel
