// The base actor, controller, player controller and the small actors that
// derive from the base actor directly: their own entries in the client's
// handle order, the value source of every modelled entry, and their class
// records.
#include "Replication/NativeRepDecl.h"

#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Replication/CustomDeltaFields.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/InitialSetGroups.h"
#include "World/Controller.h"
#include "World/CreativeIslandData.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow ActorPropsRows[] = {
    {1, "bHidden", K::Bool, 0, R::Modelled},
    {2, "bReplicateMovement", K::Bool, 0, R::Modelled},
    {3, "bTearOff", K::Bool, 0, R::Modelled},
    {4, "bCanBeDamaged", K::Bool, 0, R::Placeholder},
    {5, "RemoteRole", K::ByteEnum, 4, R::Modelled},
    {6, "ReplicatedMovement", K::RepMovement, 0, R::Modelled},
    {0, "AttachmentReplication", K::StructRecurse, 0, R::Struct},
    {7, "AttachmentReplication.AttachParent", K::ObjectRef, 0, R::Modelled},
    {8, "AttachmentReplication.LocationOffset", K::VectorQuantize100, 0, R::Modelled},
    {9, "AttachmentReplication.RelativeScale3D", K::VectorQuantize100, 0, R::Modelled},
    {10, "AttachmentReplication.RotationOffset", K::Rotator, 0, R::Modelled},
    {11, "AttachmentReplication.AttachSocket", K::Name, 0, R::Modelled},
    {12, "AttachmentReplication.AttachComponent", K::ObjectRef, 0, R::Modelled},
    {13, "Owner", K::ObjectRef, 0, R::Modelled},
    {14, "Role", K::ByteEnum, 4, R::Modelled},
    {15, "Instigator", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow ControllerPropsRows[] = {
    {16, "PlayerState", K::ObjectRef, 0, R::Modelled},
    {17, "Pawn", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow PlayerControllerPropsRows[] = {
    {18, "TargetViewRotation", K::Bool, 0, R::Placeholder},
    {19, "SpawnLocation", K::Bool, 0, R::Placeholder},
    {20, "bFailedToRespawn", K::Bool, 0, R::Placeholder},
    {21, "bHasInitiallySpawned", K::Bool, 0, R::Modelled},
    {22, "bHasServerFinishedLoading", K::Bool, 0, R::Modelled},
    {23, "IntensityGraphInfo.Timestamp", K::Bool, 0, R::Placeholder},
    {24, "IntensityGraphInfo.DebugGraphData", K::Bool, 0, R::Placeholder},
    {25, "PIDValuesGraphInfo.Timestamp", K::Bool, 0, R::Placeholder},
    {26, "PIDValuesGraphInfo.DebugGraphData", K::Bool, 0, R::Placeholder},
    {27, "PIDContributionsGraphInfo.Timestamp", K::Bool, 0, R::Placeholder},
    {28, "PIDContributionsGraphInfo.DebugGraphData", K::Bool, 0, R::Placeholder},
    {29, "bBuildFree", K::Bool, 0, R::Modelled},
    {30, "bCraftFree", K::Bool, 0, R::Placeholder},
    {31, "DelayedQuickBarActions", K::Bool, 0, R::Placeholder},
    {32, "PinnedSchematics", K::Bool, 0, R::Placeholder},
    {33, "bAutoEquipBetterItems", K::Bool, 0, R::Placeholder},
    {34, "WorldInventory", K::ObjectRef, 0, R::Modelled},
    {35, "OutpostInventory", K::Bool, 0, R::Placeholder},
    {36, "LatestRewardReport.MissionName", K::Bool, 0, R::Placeholder},
    {37, "LatestRewardReport.TheaterName", K::Bool, 0, R::Placeholder},
    {38, "LatestRewardReport.Difficulty", K::Bool, 0, R::Placeholder},
    {39, "LatestRewardReport.DifficultyValue", K::Float, 0, R::Placeholder},
    {40, "LatestRewardReport.RewardActivities", K::Bool, 0, R::Placeholder},
    {41, "LatestRewardReport.bIsFinalized", K::Bool, 0, R::Placeholder},
    {42, "UpdatedObjectiveStats", K::EmptyDynamicArray, 0, R::Placeholder},
    {43, "bHasUnsavedPrimaryMissionProgress", K::Bool, 0, R::Placeholder},
    {44, "TutorialCompletedState", K::ByteEnum, 0, R::Placeholder},
    {45, "bCheatGhost", K::Bool, 0, R::Placeholder},
    {46, "bInfiniteAmmo", K::Bool, 0, R::Modelled},
    {47, "bInfiniteDurability", K::Bool, 0, R::Placeholder},
    {48, "bNoCoolDown", K::Bool, 0, R::Placeholder},
    {49, "bCheatFly", K::Bool, 0, R::Placeholder},
    {50, "bEnableShotLogging", K::Bool, 0, R::Placeholder},
    {51, "bIsNearActiveEncounters", K::Bool, 0, R::Placeholder},
    {52, "OverriddenBackpackSize", K::Int, 0, R::Modelled},
    {53, "AimHelpMode", K::Bool, 0, R::Placeholder},
    {54, "JumpStaminaCost", K::Bool, 0, R::Placeholder},
    {55, "CameraPrototypeName", K::Bool, 0, R::Placeholder},
    {56, "bFinalXPUpdateFailed", K::Bool, 0, R::Placeholder},
    {57, "PoiTagContainerTableID", K::Bool, 0, R::Placeholder},
    {58, "CreativeQuickbarComponent", K::Bool, 0, R::Placeholder},
    {59, "GhostModeRepData.bInGhostMode", K::Bool, 0, R::Modelled},
    {60, "GhostModeRepData.GhostModeItemDef", K::ObjectRef, 0, R::Modelled},
    {61, "ServerNumNPCs", K::Bool, 0, R::Placeholder},
    {62, "ServerMaxNumNPCs", K::Bool, 0, R::Placeholder},
    {63, "bDisplayNPCNumbers", K::Bool, 0, R::Placeholder},
    {64, "FlyingModifierIndex", K::Int, 0, R::Modelled},
    {65, "bIsFlightSprinting", K::Bool, 0, R::Modelled},
    {66, "bIsCreativeModeEnabled", K::Bool, 0, R::Modelled},
    {67, "bIsCreativeQuickbarEnabled", K::Bool, 0, R::Placeholder},
    {68, "VoiceChatChannel", K::Bool, 0, R::Placeholder},
    {69, "DesyncNotifyList", K::Bool, 0, R::Placeholder},
    {70, "SkydiveLeader", K::Bool, 0, R::Placeholder},
    {71, "ViewTargetInventory", K::Bool, 0, R::Placeholder},
    {72, "bNextRespawnInAir", K::Bool, 0, R::Placeholder},
    {73, "bCanUseTamerix", K::Bool, 0, R::Placeholder},
    {74, "MaxPlotCount", K::Bool, 0, R::Placeholder},
    {75, "bMarkedAlive", K::Bool, 0, R::Modelled},
    {76, "CreativeIslands", K::StructArray, 0, R::Modelled},
    {77, "LastUsedCreativeIsland", K::String, 0, R::Placeholder},
    {78, "bIsAllowedToPublish", K::Bool, 0, R::Placeholder},
    {79, "PartyAssistedMemberData", K::EmptyDynamicArray, 0, R::Placeholder},
    {80, "BroadcastRemoteClientInfo", K::ObjectRef, 0, R::Modelled},
    {81, "CreativePlotLinkedVolume", K::ObjectRef, 0, R::Modelled},
    {82, "OwnedPortal", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow CreativeIslandPropsRows[] = {
    {1, "QtlId", K::String, 0, R::Modelled},
    {2, "IslandName", K::Text, 0, R::Modelled},
    {3, "PublishedIslandCode", K::String, 0, R::Modelled},
    {4, "PublishedIslandVersion", K::Int, 0, R::Modelled},
    {5, "LastLoadedDate.Ticks", K::Int64, 0, R::Modelled},
    {6, "DeletedAt.Ticks", K::Int64, 0, R::Modelled},
    {7, "bIsDeleted", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow InventoryPropsRows[] = {
    {16, "InventoryType", K::ByteEnum, 3, R::Modelled},
    {17, "Inventory", K::Bool, 0, R::Placeholder},
    {18, "ReplayPawn", K::Bool, 0, R::Placeholder},
};
constexpr FRepDeclRow BroadcastRemoteClientInfoPropsRows[] = {
    {16, "bActive", K::Bool, 0, R::Modelled},
    {17, "bRemoteIsInteracting", K::Bool, 0, R::Placeholder},
    {18, "RemoteEditActor", K::ObjectRef, 0, R::Placeholder},
    {19, "RemoteEditTileData", K::EmptyDynamicArray, 0, R::Placeholder},
    {20, "RemoteBuildableClass", K::ObjectRef, 0, R::Modelled},
    {21, "RemoteBuildingMaterial", K::ByteEnum, 0, R::Placeholder},
};
constexpr FRepDeclRow ZiplineHarnessRows[] = {
    {16, "AttachedPlayer", K::ObjectRef, 0, R::Modelled},
    {17, "HasHitAnotherPlayer", K::Bool, 0, R::Modelled},
};

const FRepDeclSource ActorPropsSources[] = {
    VOREL_REP_BYTE("bHidden", AActor, Self.bHidden),
    VOREL_REP_BYTE("bReplicateMovement", AActor, Self.ReplicatesMovement()),
    VOREL_REP_BYTE("bTearOff", AActor, Self.bTearOff),
    // As the connection being replicated sees it (the engine's per-thread override).
    VOREL_REP_BYTE("RemoteRole", AActor, Self.GetRemoteRole()),
    VOREL_REP_SOURCE("ReplicatedMovement", GetRepMovementValue, AActor, Self.ReplicatedMovement),
    VOREL_REP_OBJECT("AttachmentReplication.AttachParent", AActor, Self.AttachmentReplication.AttachParent.Get()),
    VOREL_REP_VECTOR("AttachmentReplication.LocationOffset", AActor, Self.AttachmentReplication.LocationOffset),
    VOREL_REP_VECTOR("AttachmentReplication.RelativeScale3D", AActor, Self.AttachmentReplication.RelativeScale3D),
    VOREL_REP_ROTATOR("AttachmentReplication.RotationOffset", AActor, Self.AttachmentReplication.RotationOffset),
    VOREL_REP_NAME("AttachmentReplication.AttachSocket", AActor, Self.AttachmentReplication.AttachSocket),
    VOREL_REP_OBJECT("AttachmentReplication.AttachComponent", AActor, Self.AttachmentReplication.AttachComponent.Get()),
    VOREL_REP_OBJECT("Owner", AActor, Self.Owner.Get()),
    VOREL_REP_BYTE("Role", AActor, Self.Role),
    VOREL_REP_OBJECT("Instigator", AActor, Self.Instigator.Get()),
};

const FRepDeclSource ControllerPropsSources[] = {
    VOREL_REP_OBJECT("PlayerState", AController, Self.PlayerState.Get()),
    VOREL_REP_OBJECT("Pawn", AController, Self.Pawn.Get()),
};

const FRepDeclSource PlayerControllerPropsSources[] = {
    VOREL_REP_BYTE("bHasInitiallySpawned", APlayerController, Self.bHasInitiallySpawned),
    VOREL_REP_BYTE("bHasServerFinishedLoading", APlayerController, Self.bHasServerFinishedLoading),
    VOREL_REP_BYTE("bBuildFree", APlayerController, Self.bBuildFree),
    VOREL_REP_OBJECT("WorldInventory", APlayerController, Self.WorldInventory.Get()),
    VOREL_REP_BYTE("bInfiniteAmmo", APlayerController, Self.bInfiniteAmmo),
    // Parsed once per controller and cached; a controller replicates to its
    // owner alone, so one thread ever asks it.
    VOREL_REP_INT("OverriddenBackpackSize", APlayerController,
                  const_cast<APlayerController&>(Self).OverriddenBackpackSize()),
    VOREL_REP_BYTE("GhostModeRepData.bInGhostMode", APlayerController, Self.GhostModeRepData.bInGhostMode),
    VOREL_REP_OBJECT("GhostModeRepData.GhostModeItemDef", APlayerController, Self.GhostModeRepData.GhostModeItemDef),
    VOREL_REP_INT("FlyingModifierIndex", APlayerController, Self.FlyingModifierIndex),
    VOREL_REP_BYTE("bIsFlightSprinting", APlayerController, Self.bIsFlightSprinting),
    VOREL_REP_BYTE("bIsCreativeModeEnabled", APlayerController, Self.bIsCreativeModeEnabled),
    VOREL_REP_BYTE("bMarkedAlive", APlayerController, Self.bMarkedAlive),
    VOREL_REP_ELEMENTS("CreativeIslands", APlayerController, FCreativeIslandData,
                       std::span<const FCreativeIslandData>(Self.CreativeIslands)),
    VOREL_REP_OBJECT("BroadcastRemoteClientInfo", APlayerController, Self.BroadcastRemoteClientInfo.Get()),
    VOREL_REP_OBJECT("CreativePlotLinkedVolume", APlayerController, Self.CreativePlotLinkedVolume.Get()),
    VOREL_REP_OBJECT("OwnedPortal", APlayerController, Self.OwnedPortal.Get()),
};

const FRepDeclSource CreativeIslandPropsSources[] = {
    VOREL_REP_STRING("QtlId", FCreativeIslandData, Self.QtlId),
    VOREL_REP_STRING("IslandName", FCreativeIslandData, Self.IslandName),
    VOREL_REP_STRING("PublishedIslandCode", FCreativeIslandData, Self.PublishedIslandCode),
    VOREL_REP_INT("PublishedIslandVersion", FCreativeIslandData, Self.PublishedIslandVersion),
    VOREL_REP_LONG("LastLoadedDate.Ticks", FCreativeIslandData, Self.LastLoadedDate),
    VOREL_REP_LONG("DeletedAt.Ticks", FCreativeIslandData, Self.DeletedAt),
    VOREL_REP_BYTE("bIsDeleted", FCreativeIslandData, Self.bIsDeleted),
};

const FRepDeclSource InventoryPropsSources[] = {
    VOREL_REP_BYTE("InventoryType", AZorvInventory, Self.InventoryType),
};

const FRepDeclSource BroadcastRemoteClientInfoPropsSources[] = {
    VOREL_REP_BYTE("bActive", AZorvBroadcastRemoteClientInfo, Self.bActive),
    VOREL_REP_OBJECT("RemoteBuildableClass", AZorvBroadcastRemoteClientInfo, Self.RemoteBuildableClass),
};

const FRepDeclSource ZiplineHarnessSources[] = {
    VOREL_REP_OBJECT("AttachedPlayer", AZiplineHarness, Self.AttachedPlayer.Get()),
    VOREL_REP_BYTE("HasHitAnotherPlayer", AZiplineHarness, Self.HasHitAnotherPlayer),
};

// ---- Initial sets --------------------------------------------------------------------------

void ActorInitialSet(FReplicatedPropertySet& Set, const AActor&) { Set.AddAll("RemoteRole", "Role"); }

void PlayerControllerInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll({"RemoteRole", "Role", "bHasInitiallySpawned", "bHasServerFinishedLoading", "PlayerState", "Pawn",
                "WorldInventory", "OverriddenBackpackSize", "bMarkedAlive", "BroadcastRemoteClientInfo",
                "GhostModeRepData.bInGhostMode", "GhostModeRepData.GhostModeItemDef", "CreativePlotLinkedVolume",
                "OwnedPortal", "CreativeIslands", "FlyingModifierIndex", "bIsFlightSprinting",
                "bIsCreativeModeEnabled", "bBuildFree", "bInfiniteAmmo"});
}

void InventoryInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role", "Owner", "InventoryType");
}

void BroadcastRemoteClientInfoInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role", "Owner", "bActive");
}

void ZiplineHarnessInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll("RemoteRole", "Role", "Owner", "AttachedPlayer", "HasHitAnotherPlayer");
    InitialSetGroups::PawnAttachment(Set, Actor);
}

// ---- Custom-delta fields -------------------------------------------------------------------

bool InventoryCustomDelta(FCustomDeltaSink& Sink, const AActor& Actor)
{
    return WriteFastArrayField(Sink, "Inventory", static_cast<const AZorvInventory&>(Actor).Inventory,
                               &FFastArrayItemWriters::WriteItemEntry,
                               &FFastArrayItemWriters::WriteItemEntryDeltaStruct);
}

} // namespace

void DeclareActors(FRepDeclBuilder& B)
{
    using T = EReplicatedClassTrait;
    const auto& Actor = B.Own("ActorProps", BuildRepDeclList("ActorProps", 1, ActorPropsRows, ActorPropsSources));
    const auto& Controller = B.Join("ControllerProps", Actor,
                                    BuildRepDeclList("ControllerProps", 16, ControllerPropsRows, ControllerPropsSources));
    const auto& CreativeIslands =
        B.Own("CreativeIslandProps",
              BuildRepDeclList("CreativeIslandProps", 1, CreativeIslandPropsRows, CreativeIslandPropsSources));
    const FRepDeclElements PlayerControllerElements[] = {{"CreativeIslands", &CreativeIslands}};
    const auto& PlayerController =
        B.Join("PlayerControllerProps", Controller,
               BuildRepDeclList("PlayerControllerProps", 18, PlayerControllerPropsRows, PlayerControllerPropsSources,
                                PlayerControllerElements));
    const auto& Inventory =
        B.Join("InventoryProps", Actor, BuildRepDeclList("InventoryProps", 16, InventoryPropsRows, InventoryPropsSources));
    const auto& RemoteClientInfo =
        B.Join("BroadcastRemoteClientInfoProps", Actor,
               BuildRepDeclList("BroadcastRemoteClientInfoProps", 16, BroadcastRemoteClientInfoPropsRows,
                                BroadcastRemoteClientInfoPropsSources));
    const auto& ZiplineHarness = B.Join("ZiplineHarnessProps", Actor,
                                        BuildRepDeclList("ZiplineHarness", 16, ZiplineHarnessRows, ZiplineHarnessSources));

    // Every actor shares the base record unless a nearer one stands for it.
    B.Class({.Type = &typeid(AActor),
             .Name = AActor::StaticClassName,
             .IsInstance = [](const AActor&) { return true; },
             .bSubclassesShare = true,
             .Layout = &B.Layout("Actor", Actor, 15),
             .InitialSet = &ActorInitialSet});
    B.Class(ReplicatedClassDecl<AController, AActor>(
        FReplicatedClassDecl{.bSubclassesShare = true, .Layout = &B.Layout("Controller", Controller, 17)}
            .With(T::Controller)));
    // Only the player controller itself: a subclass is a controller to the client.
    B.Class(ReplicatedClassDecl<APlayerController, AController>(
        FReplicatedClassDecl{.Layout = &B.Layout("PlayerController", PlayerController, 82),
                             .InitialSet = &PlayerControllerInitialSet}
            .With(T::PlayerController)
            .With(T::QuietOpenLog)));
    static constexpr FCustomDeltaFields InventoryFields = StatelessCustomDeltaFields<&InventoryCustomDelta>;
    B.Class(ReplicatedClassDecl<AZorvInventory, AActor>({.Layout = &B.Layout("Inventory", Inventory, 18),
                                                         .InitialSet = &InventoryInitialSet,
                                                         .CustomDelta = &InventoryFields}));
    B.Class(ReplicatedClassDecl<AZorvBroadcastRemoteClientInfo, AActor>(
        {.Layout = &B.Layout("BroadcastRemoteClientInfo", RemoteClientInfo, 21),
         .InitialSet = &BroadcastRemoteClientInfoInitialSet}));
    B.Class(ReplicatedClassDecl<AZiplineHarness, AActor>(
        {.Layout = &B.Layout("ZiplineHarness", ZiplineHarness, 17), .InitialSet = &ZiplineHarnessInitialSet}));
}

} // namespace vorel::RepDecl
