// The building actor and everything built on it: building pieces,
// containers, traps, walls, sprays, and the world gameplay actors (supply
// drops, vending machines, campfires, the mech's drop pod and shield, zone
// actors, junk-rift boxes). Their own entries in the client's handle order and
// the value source of every modelled entry.
//
// The building actor's own entries come in two blocks: 16-37, which every
// actor of the family has, and 38-67 from TextureData[0] on, which only the
// building pieces and the lists that take all 67 handles have. The gameplay
// actors of the second group cut the list at 37 and number their own
// entries from 38.
#include "Replication/NativeRepDecl.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Gadgets/ZorvJunkRiftDrop.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/ZorvOrvaneZipline.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <typeinfo>

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow BuildingActorPropsRows[] = {
    {16, "OwnerPersistentID", K::Int, 0, R::Placeholder},
    {17, "InitialOverlappingVehicles", K::EmptyDynamicArray, 0, R::NoSource},
    {18, "CurrentBuildingLevel", K::Int, 0, R::Placeholder},
    {19, "ReplicatedBuildingAttributeSet", K::ObjectRef, 0, R::Modelled},
    {20, "ReplicatedAbilitySystemComponent", K::ObjectRef, 0, R::Modelled},
    {21, "HealthBarIndicatorDifficultyRating", K::Int, 0, R::Modelled},
    {22, "ForceMetadataRelevant", K::Bool, 0, R::Placeholder},
    {23, "bIsInvulnerable", K::Bool, 0, R::Placeholder},
    {24, "bDestroyed", K::Bool, 0, R::Modelled},
    {25, "bPlayerPlaced", K::Bool, 0, R::Modelled},
    {26, "bDestroyOnPlayerBuildingPlacement", K::Bool, 0, R::Placeholder},
    {27, "bDoNotBlockBuildings", K::Bool, 0, R::Placeholder},
    {28, "bForceBlockBuildings", K::Bool, 0, R::Placeholder},
    {29, "bUseCentroidForBlockBuildingsCheck", K::Bool, 0, R::Placeholder},
    {30, "bInstantDeath", K::Bool, 0, R::Modelled},
    {31, "bCollisionBlockedByPawns", K::Bool, 0, R::Modelled},
    {32, "bForceReplayRollback", K::Bool, 0, R::Placeholder},
    {33, "TeamIndex", K::ByteEnum, 256, R::Modelled},
    {34, "AssociatedMissionParam", K::ObjectRef, 0, R::Placeholder},
    {35, "OriginatingPlacementActor", K::ObjectRef, 0, R::Placeholder},
    {36, "CustomState", K::String, 0, R::Modelled},
    {37, "BaselineScale", K::Float, 0, R::Placeholder},
    {38, "TextureData[0]", K::ObjectRef, 0, R::Placeholder},
    {39, "TextureData[1]", K::ObjectRef, 0, R::Placeholder},
    {40, "TextureData[2]", K::ObjectRef, 0, R::Placeholder},
    {41, "TextureData[3]", K::ObjectRef, 0, R::Placeholder},
    {42, "StaticMesh", K::ObjectRef, 0, R::Placeholder},
    {43, "AltMeshIdx", K::Int, 0, R::Placeholder},
    {44, "ResourceType", K::ByteEnum, 0, R::Placeholder},
    {45, "bMirrored", K::Bool, 0, R::Modelled},
    {46, "bNoCameraCollision", K::Bool, 0, R::Placeholder},
    {47, "bNoCollision", K::Bool, 0, R::Modelled},
    {48, "bNoPhysicsCollision", K::Bool, 0, R::Placeholder},
    {49, "bSupportsRepairing", K::Bool, 0, R::Placeholder},
    {50, "bAttachmentPlacementBlockedFront", K::Bool, 0, R::Placeholder},
    {51, "bHiddenDueToTrapPlacement", K::Bool, 0, R::Placeholder},
    {52, "bAttachmentPlacementBlockedBack", K::Bool, 0, R::Placeholder},
    {53, "bIsForPreviewing", K::Bool, 0, R::Placeholder},
    {54, "bUnderConstruction", K::Bool, 0, R::Modelled},
    {55, "bUnderRepair", K::Bool, 0, R::Modelled},
    {56, "bIsInitiallyBuilding", K::Bool, 0, R::Modelled},
    {57, "BuildingAnimation", K::ByteEnum, 7, R::Modelled},
    {58, "ReplicatedDrawScale3D", K::VectorQuantize100, 0, R::Modelled},
    {59, "MinimalReplicationProxy.BuildTime", K::QuantizedBuildingAttribute, 0, R::Modelled},
    {60, "MinimalReplicationProxy.RepairTime", K::QuantizedBuildingAttribute, 0, R::Modelled},
    {61, "MinimalReplicationProxy.Health", K::UInt16, 0, R::Modelled},
    {62, "MinimalReplicationProxy.MaxHealth", K::UInt16, 0, R::Modelled},
    {63, "BuildingReplacementType", K::ByteEnum, 0, R::Placeholder},
    {64, "EditingPlayer", K::ObjectRef, 0, R::Modelled},
    {65, "DamagerOwner", K::ObjectRef, 0, R::Placeholder},
    {66, "RelevantBASE", K::ObjectRef, 0, R::Placeholder},
    {67, "ProxyGameplayCueDamagePhysical.ProxyGameplayCueDamagePhysicalMagnitude", K::Float, 0, R::Modelled},
};
constexpr FRepDeclRow BuildingContainerPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "SearchedMesh", K::ObjectRef, 0, R::Placeholder},
    {70, "ReplicatedLootTier", K::Int, 0, R::Modelled},
    {71, "bAlreadySearched", K::Bool, 0, R::Modelled},
    {72, "bBuriedTreasure", K::Bool, 0, R::Placeholder},
    {73, "bHasRaisedTreasure", K::Bool, 0, R::Placeholder},
    {74, "bRegenerateLoot", K::Bool, 0, R::Placeholder},
    {75, "SearchBounceData.BounceNormal", K::StructAtomic, 0, R::Placeholder},
    {76, "SearchBounceData.SearchAnimationCount", K::Int, 0, R::Modelled},
    {77, "TimeUntilLootRegenerates", K::Float, 0, R::Placeholder},
};
constexpr FRepDeclRow TrapPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "TrapData", K::ObjectRef, 0, R::Modelled},
    {70, "AppliedAlterations", K::EmptyDynamicArray, 0, R::Placeholder},
    {71, "AttachedTo", K::ObjectRef, 0, R::Modelled},
    {72, "TrapLevel", K::Int, 0, R::Modelled},
    {73, "OriginalTrapLevel", K::Int, 0, R::Placeholder},
};
constexpr FRepDeclRow TrapLauncherPropsRows[] = {
    {74, "ServerLaunchInfo.LaunchServerTime", K::Float, 0, R::Modelled},
    {75, "ServerLaunchInfo.LaunchedPawn", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow TrapCampfirePropsRows[] = {
    {74, "IsActive", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow TrapVolumePropsRows[] = {
    {74, "bEnabled", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow SprayDecalPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "SprayInfo.SprayAsset", K::ObjectRef, 0, R::Modelled},
    {70, "SprayInfo.BannerName", K::Name, 0, R::Placeholder},
    {71, "SprayInfo.BannerColor", K::Name, 0, R::Placeholder},
    {72, "SprayInfo.SavedStatValue", K::Int, 0, R::Placeholder},
};
constexpr FRepDeclRow BuildingWallPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "DoorMesh", K::ObjectRef, 0, R::Placeholder},
    {70, "DoorDesiredRotOffset", K::Rotator, 0, R::Modelled},
    {71, "DoorDesiredXLocation", K::Float, 0, R::Placeholder},
    {72, "SlidingDoorDesiredXLocation", K::Float, 0, R::Placeholder},
    {73, "bDoorOpen", K::Bool, 0, R::Modelled},
    {74, "bDoorCollisionDisabled", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow DynamicFoundationPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "bServerStreamedInLevel", K::Bool, 0, R::Modelled},
    {70, "LevelToStream", K::Name, 0, R::Modelled},
    {71, "DynamicFoundationRepData.Translation", K::Vector, 0, R::Modelled},
    {72, "DynamicFoundationRepData.Rotation", K::Vector, 0, R::Modelled},
    {73, "DynamicFoundationRepData.EnabledState", K::ByteEnum, 3, R::Modelled},
};
constexpr FRepDeclRow DoorbellPropsRows[] = {
    {68, "ProxyGameplayCueDamagePhysical.EffectContext", K::StructAtomic, 0, R::Placeholder},
    {69, "DoorbellRungNum", K::Int, 0, R::Modelled},
    {70, "CanInteract", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow SupplyDropLlamaPropsRows[] = {
    {38, "SpecialActorID", K::Name, 0, R::Placeholder},
    {39, "Looted", K::Bool, 0, R::Modelled},
    {40, "FinalDestination", K::StructAtomic, 0, R::Placeholder},
};
constexpr FRepDeclRow SupplyDropPropsRows[] = {
    {38, "SpecialActorID", K::Name, 0, R::Placeholder},
    {39, "Opened", K::Bool, 0, R::Modelled},
    {40, "BalloonPopped", K::Bool, 0, R::Modelled},
    {41, "FallSpeed", K::Float, 0, R::Modelled},
    {42, "LandingLocation", K::Vector, 0, R::Modelled},
    {43, "FallHeight", K::Float, 0, R::Modelled},
};
constexpr FRepDeclRow RaduriRiftPropsRows[] = {
    {38, "bRiftIsVisible", K::Bool, 0, R::Modelled},
    {39, "bRiftIsActive", K::Bool, 0, R::Modelled},
    {40, "CosmeticState", K::ByteEnum, 5, R::Modelled},
    {41, "DamageState", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow ForagedGravityLayoutRows[] = {
    {38, "ReplicatedCanInteract", K::Bool, 0, R::Modelled},
    {39, "bResumeSimulation", K::Bool, 0, R::Modelled},
    {40, "RepCollision", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow C4LayoutRows[] = {
    {38, "Impact_Loc", K::Vector, 0, R::Modelled},
    {39, "Activation_Radius", K::Float, 0, R::Modelled},
    {40, "bExploded", K::Bool, 0, R::Modelled},
    {41, "IsDead?", K::Bool, 0, R::Modelled},
    {42, "bExplodeOnDeath", K::Bool, 0, R::Placeholder},
    {43, "bDestroyOnDeath", K::Bool, 0, R::Placeholder},
    {44, "bResumeSimulation", K::Bool, 0, R::Placeholder},
    {45, "LandedTime", K::Float, 0, R::Modelled},
};
constexpr FRepDeclRow OstrichDropLayoutRows[] = {
    {38, "GroundLocation", K::Vector, 0, R::Modelled},
    {39, "SpawnedOst", K::ObjectRef, 0, R::Placeholder},
    {40, "InitialRot", K::Rotator, 0, R::Modelled},
    {41, "InitialLoc", K::Vector, 0, R::Modelled},
};
constexpr FRepDeclRow OstrichShieldBubblePropsRows[] = {
    {38, "CurrentShield", K::Float, 0, R::Modelled},
    {39, "ShieldDestroyed", K::Bool, 0, R::Modelled},
    {40, "ShieldActive", K::Bool, 0, R::Modelled},
    {41, "RegenShield", K::Bool, 0, R::Modelled},
    {42, "IsOvercharged", K::Bool, 0, R::Modelled},
    {43, "OverchargeFailed", K::Bool, 0, R::Modelled},
    {44, "mech", K::ObjectRef, 0, R::Modelled},
    {45, "CanOvercharge", K::Bool, 0, R::Modelled},
    {46, "ForceCancelOvercharge", K::Bool, 0, R::Modelled},
    {47, "MechGunner", K::ObjectRef, 0, R::Modelled},
    {48, "EndSounds", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow ZiplineLayoutRows[] = {
    {38, "StartPosition", K::Vector, 0, R::Modelled},
    {39, "EndPosition", K::Vector, 0, R::Modelled},
    {40, "bInitialized", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow VendingMachinePropsRows[] = {
    {38, "ItemCollectorState", K::ByteEnum, 0, R::Placeholder},
    {39, "TrackingType", K::ByteEnum, 0, R::Placeholder},
    {40, "ControllingPlayer", K::ObjectRef, 0, R::Placeholder},
    {41, "bUseInstanceLootValueOverrides", K::Bool, 0, R::Modelled},
    {42, "OverrideOutputItems", K::EmptyDynamicArray, 0, R::Placeholder},
    {43, "ItemCollections", K::StructArray, 0, R::Modelled},
    {44, "ActiveInputItem", K::ObjectRef, 0, R::Modelled},
    {45, "StartingGoalLevel", K::Float, 0, R::Placeholder},
    {46, "TrackedInteractionData", K::EmptyDynamicArray, 0, R::Placeholder},
    {47, "WasHit", K::Bool, 0, R::Modelled},
    {48, "OverrideVendingMachineRarity", K::ByteEnum, 9, R::Modelled},
};
constexpr FRepDeclRow CollectorUnitPropsRows[] = {
    {1, "InputItem", K::ObjectRef, 0, R::Placeholder},
    {2, "InputCount.Value", K::Float, 0, R::Placeholder},
    {3, "InputCount.Curve.CurveTable", K::ObjectRef, 0, R::Placeholder},
    {4, "InputCount.Curve.RowName", K::Name, 0, R::Placeholder},
    {5, "OverrideInputItemTexture", K::ObjectRef, 0, R::Placeholder},
    {6, "bUseDefinedOutputItem", K::Bool, 0, R::Placeholder},
    {7, "OutputItem", K::ObjectRef, 0, R::Modelled},
    {8, "OutputItemEntry", K::EmptyDynamicArray, 0, R::Placeholder},
    {9, "OverrideOutputItemLootTierGroupName", K::Name, 0, R::Placeholder},
    {10, "DeliveryRequirements.SourceTagRequirements.RequireTags", K::StructAtomic, 0, R::Placeholder},
    {11, "DeliveryRequirements.SourceTagRequirements.IgnoreTags", K::StructAtomic, 0, R::Placeholder},
    {12, "DeliveryRequirements.TargetTagRequirements.RequireTags", K::StructAtomic, 0, R::Placeholder},
    {13, "DeliveryRequirements.TargetTagRequirements.IgnoreTags", K::StructAtomic, 0, R::Placeholder},
    {14, "DeliveryRequirements.ApplicableTeamAffiliation", K::ByteEnum, 0, R::Placeholder},
    {15, "DeliveryRequirements.bConsiderTeamAffiliationToInstigator", K::Bool, 0, R::Placeholder},
    {16, "DeliveryRequirements.ApplicableTeam", K::ByteEnum, 0, R::Placeholder},
    {17, "DeliveryRequirements.bApplyToAIPawns", K::Bool, 0, R::Placeholder},
    {18, "DeliveryRequirements.bApplyToBuildingActors", K::Bool, 0, R::Placeholder},
    {19, "DeliveryRequirements.bApplyToPlayerPawns", K::Bool, 0, R::Placeholder},
    {20, "DeliveryRequirements.bConsiderTeam", K::Bool, 0, R::Placeholder},
    {21, "DeliveryRequirements.BuildingActorSpecification", K::ByteEnum, 0, R::Placeholder},
    {22, "DeliveryRequirements.bApplyToGlobalEnvironmentAbilityActor", K::Bool, 0, R::Placeholder},
    {23, "OutputGameplayEffect.GameplayEffects", K::EmptyDynamicArray, 0, R::Placeholder},
    {24, "OverrideOutputItemTexture", K::ObjectRef, 0, R::Placeholder},
};
constexpr FRepDeclRow EnvCampfirePropsRows[] = {
    {38, "InteractingPawn", K::ObjectRef, 0, R::Modelled},
    {39, "BeenUsed", K::Bool, 0, R::Modelled},
    {40, "HotfixedEnabled", K::Bool, 0, R::Placeholder},
    {41, "DestroyIfDisabled", K::Bool, 0, R::Placeholder},
    {42, "Destroyed", K::Bool, 0, R::Placeholder},
    {43, "BlockInteraction", K::Bool, 0, R::Placeholder},
    {44, "LitRepBool", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow JunkRiftDropPropsRows[] = {
    {38, "GroundLocation", K::Vector, 0, R::Modelled},
    {39, "FoundHit", K::Bool, 0, R::Modelled},
    {40, "MeshInt", K::Int, 0, R::Modelled},
    {41, "SpawnedProp", K::ObjectRef, 0, R::Modelled},
    {42, "MeshHidden", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow DudeBroVentPropsRows[] = {
    {38, "MeshComponent", K::ObjectRef, 0, R::Placeholder},
    {39, "GroundLocation", K::Vector, 0, R::Placeholder},
    {40, "EnableSafeZone", K::Bool, 0, R::Placeholder},
    {41, "IsActive", K::Bool, 0, R::Modelled},
    {42, "isDisabled", K::Bool, 0, R::Placeholder},
};
constexpr FRepDeclRow DivoVerazozZonePropsRows[] = {
    {38, "bNeverAllowSaving", K::Bool, 0, R::Placeholder},
    {39, "bShowPublishWatermark", K::Bool, 0, R::Placeholder},
    {40, "CurrentPlayset", K::ObjectRef, 0, R::Placeholder},
    {41, "VolumeState", K::Bool, 0, R::Placeholder},
    {42, "BudgetTracker.GlobalBudget.TotalMemory", K::Bool, 0, R::Placeholder},
    {43, "BudgetTracker.GlobalBudget.InUseMemory", K::Bool, 0, R::Placeholder},
    {44, "BudgetTracker.AssetInstances", K::Bool, 0, R::Placeholder},
    {45, "BudgetTracker.ClassTracker.ChildClassesAtLimit", K::Bool, 0, R::Placeholder},
    {46, "BudgetTracker.ClassTracker.ParentClassesAtLimit", K::Bool, 0, R::Placeholder},
    {47, "TransientTracker.ChildClassesAtLimit", K::Bool, 0, R::Placeholder},
    {48, "TransientTracker.ParentClassesAtLimit", K::Bool, 0, R::Placeholder},
    {49, "BoundsCollisionSetting", K::Bool, 0, R::Placeholder},
    {50, "PulseState", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow PossessedPropPropsRows[] = {
    {38, "PawnAttachedTo", K::ObjectRef, 0, R::Modelled},
    {39, "bShouldBeHiding", K::Bool, 0, R::Modelled},
    {40, "NewCapsuleRadius", K::Bool, 0, R::Placeholder},
    {41, "NewScale", K::Vector, 0, R::Placeholder},
    {42, "bHasScalingResetData", K::Bool, 0, R::Placeholder},
    {43, "OldCapsuleRadius", K::Bool, 0, R::Placeholder},
    {44, "OldCapsuleHeight", K::Bool, 0, R::Placeholder},
    {45, "OldScale", K::Vector, 0, R::Placeholder},
    {46, "ScalePercent", K::Bool, 0, R::Placeholder},
    {47, "CopiedProp", K::ObjectRef, 0, R::Modelled},
    {48, "SoundTimeRemaining", K::Bool, 0, R::Placeholder},
};
constexpr FRepDeclRow JunkRiftAmmoBoxPropsRows[] = {
    {38, "HiddenInGame", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow JunkRiftResourceBoxPropsRows[] = {
    {38, "ResourceType", K::ByteEnum, 5, R::Modelled},
    {39, "ItemCountToSpawn", K::Int, 0, R::Modelled},
    {40, "ItemDefToSpawn", K::ObjectRef, 0, R::Modelled},
    {41, "MeshIndex", K::Int, 0, R::Modelled},
    {42, "HiddenInGame", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow DidodezoMinePropsRows[] = {
    {38, "bResumeSimulation", K::Bool, 0, R::Placeholder},
    {39, "RepCollision", K::Bool, 0, R::Modelled},
    {40, "ImpactNormal", K::Vector, 0, R::Modelled},
};
constexpr FRepDeclRow SleepyStarPropsRows[] = {
    {38, "bResumeSimulation", K::Bool, 0, R::Placeholder},
    {39, "RepCollision", K::Bool, 0, R::Placeholder},
    {40, "Landed", K::Bool, 0, R::Modelled},
    {41, "Hide", K::Bool, 0, R::Modelled},
};

// Only a hydrant shows its custom state; every other building actor sends
// the empty text.
std::optional<std::string_view> BuildingDeclCustomState(const ABuildingActor& Actor)
{
    if (typeid(Actor) != typeid(AZorvHydrant)) return std::string_view();
    const auto& Hydrant = static_cast<const AZorvHydrant&>(Actor);
    return Hydrant.CustomState ? std::string_view(*Hydrant.CustomState) : std::string_view();
}

const FRepDeclSource BuildingActorPropsSources[] = {
    VOREL_REP_OBJECT("ReplicatedBuildingAttributeSet", ABuildingActor, Self.AttributeSet),
    VOREL_REP_OBJECT("ReplicatedAbilitySystemComponent", ABuildingActor, Self.AbilitySystem),
    // One setting for every building actor, read when the tables are built.
    VOREL_REP_INT("HealthBarIndicatorDifficultyRating", ABuildingActor, NativeRepLayouts::HealthBarDifficultyRating()),
    VOREL_REP_BYTE("bDestroyed", ABuildingActor, Self.bDestroyed),
    VOREL_REP_BYTE("bPlayerPlaced", ABuildingActor, Self.bPlayerPlaced),
    VOREL_REP_BYTE("bInstantDeath", ABuildingActor, Self.bInstantDeath),
    VOREL_REP_BYTE("bCollisionBlockedByPawns", ABuildingActor, Self.bCollisionBlockedByPawns),
    // 255 is the client's "no team".
    VOREL_REP_BYTE("TeamIndex", ABuildingActor, Self.Team.value_or(uint8_t(255))),
    VOREL_REP_STRING("CustomState", ABuildingActor, BuildingDeclCustomState(Self)),
    VOREL_REP_BYTE("bMirrored", ABuildingActor, Self.bMirrored),
    // The server never switches a piece's collision off for the client.
    VOREL_REP_BYTE("bNoCollision", ABuildingActor, 0),
    VOREL_REP_BYTE("bUnderConstruction", ABuildingActor, Self.bUnderConstruction),
    VOREL_REP_BYTE("bUnderRepair", ABuildingActor, Self.bUnderRepair),
    VOREL_REP_BYTE("bIsInitiallyBuilding", ABuildingActor, Self.bIsInitiallyBuilding),
    VOREL_REP_BYTE("BuildingAnimation", ABuildingActor, Self.BuildingAnimation),
    VOREL_REP_VECTOR("ReplicatedDrawScale3D", ABuildingActor, Self.Scale3D),
    VOREL_REP_FLOAT("MinimalReplicationProxy.BuildTime", ABuildingActor, Self.BuildTime),
    VOREL_REP_FLOAT("MinimalReplicationProxy.RepairTime", ABuildingActor, Self.RepairTime),
    // Whole hit points as last published; the writer keeps the low 16 bits.
    VOREL_REP_INT("MinimalReplicationProxy.Health", ABuildingActor, Self.PublishedHealth),
    VOREL_REP_INT("MinimalReplicationProxy.MaxHealth", ABuildingActor, Self.MaxHealth),
    VOREL_REP_OBJECT("EditingPlayer", ABuildingActor, Self.EditingPlayer.Get()),
    VOREL_REP_FLOAT("ProxyGameplayCueDamagePhysical.ProxyGameplayCueDamagePhysicalMagnitude", ABuildingActor,
                    Self.DamageCueMagnitude),
};

const FRepDeclSource BuildingContainerPropsSources[] = {
    VOREL_REP_INT("ReplicatedLootTier", ABuildingContainer, Self.ReplicatedLootTier),
    VOREL_REP_BYTE("bAlreadySearched", ABuildingContainer, Self.bAlreadySearched),
    VOREL_REP_INT("SearchBounceData.SearchAnimationCount", ABuildingContainer, Self.SearchAnimationCount),
};

const FRepDeclSource TrapPropsSources[] = {
    VOREL_REP_OBJECT("TrapData", ABuildingTrap, Self.TrapData),
    VOREL_REP_OBJECT("AttachedTo", ABuildingTrap, Self.AttachedTo.Get()),
    VOREL_REP_INT("TrapLevel", ABuildingTrap, Self.TrapLevel),
};

const FRepDeclSource TrapLauncherPropsSources[] = {
    VOREL_REP_FLOAT("ServerLaunchInfo.LaunchServerTime", ABuildingTrap, Self.LaunchServerTime),
    VOREL_REP_OBJECT("ServerLaunchInfo.LaunchedPawn", ABuildingTrap, Self.LaunchedPawn.Get()),
};

const FRepDeclSource TrapCampfirePropsSources[] = {
    VOREL_REP_BYTE("IsActive", ABuildingTrap, Self.IsActive),
};

const FRepDeclSource TrapVolumePropsSources[] = {
    VOREL_REP_BYTE("bEnabled", ABuildingTrap, Self.bEnabled),
};

const FRepDeclSource SprayDecalPropsSources[] = {
    VOREL_REP_OBJECT("SprayInfo.SprayAsset", AZorvSprayDecalInstance, Self.SprayAsset),
};

const FRepDeclSource BuildingWallPropsSources[] = {
    VOREL_REP_ROTATOR("DoorDesiredRotOffset", ABuildingWall, Self.DoorDesiredRotOffset),
    VOREL_REP_BYTE("bDoorOpen", ABuildingWall, Self.bDoorOpen),
    VOREL_REP_BYTE("bDoorCollisionDisabled", ABuildingWall, Self.bDoorCollisionDisabled),
};

const FRepDeclSource DynamicFoundationPropsSources[] = {
    VOREL_REP_BYTE("bServerStreamedInLevel", AZorvDynamicFoundation, Self.bServerStreamedInLevel),
    VOREL_REP_NAME("LevelToStream", AZorvDynamicFoundation, Self.LevelToStream),
    VOREL_REP_VECTOR("DynamicFoundationRepData.Translation", AZorvDynamicFoundation, Self.Translation),
    VOREL_REP_VECTOR("DynamicFoundationRepData.Rotation", AZorvDynamicFoundation, Self.Rotation),
    VOREL_REP_BYTE("DynamicFoundationRepData.EnabledState", AZorvDynamicFoundation, Self.EnabledState),
};

const FRepDeclSource DoorbellPropsSources[] = {
    VOREL_REP_INT("DoorbellRungNum", AZorvDoorbell, Self.DoorbellRungNum),
    VOREL_REP_BYTE("CanInteract", AZorvDoorbell, Self.CanInteract),
};

const FRepDeclSource SupplyDropLlamaPropsSources[] = {
    VOREL_REP_BYTE("Looted", AZorvOrvaneSupplyDropLlama, Self.Looted),
};

const FRepDeclSource SupplyDropPropsSources[] = {
    VOREL_REP_BYTE("Opened", AZorvOrvaneSupplyDrop, Self.Opened),
    VOREL_REP_BYTE("BalloonPopped", AZorvOrvaneSupplyDrop, Self.BalloonPopped),
    VOREL_REP_FLOAT("FallSpeed", AZorvOrvaneSupplyDrop, Self.FallSpeed),
    VOREL_REP_VECTOR("LandingLocation", AZorvOrvaneSupplyDrop, Self.LandingLocation),
    VOREL_REP_FLOAT("FallHeight", AZorvOrvaneSupplyDrop, Self.FallHeight),
};

const FRepDeclSource RaduriRiftPropsSources[] = {
    VOREL_REP_BYTE("bRiftIsVisible", AZorvRaduriRift, Self.bRiftIsVisible),
    VOREL_REP_BYTE("bRiftIsActive", AZorvRaduriRift, Self.bRiftIsActive),
    VOREL_REP_BYTE("CosmeticState", AZorvRaduriRift, Self.CosmeticState),
    VOREL_REP_INT("DamageState", AZorvRaduriRift, Self.DamageState),
};

const FRepDeclSource ForagedGravitySources[] = {
    // A gravity item can always be picked up.
    VOREL_REP_BYTE("ReplicatedCanInteract", AZorvForagedItem, 1),
    // One flag, sent twice.
    VOREL_REP_BYTE("bResumeSimulation", AZorvForagedItem, Self.bResumeSimulation),
    VOREL_REP_BYTE("RepCollision", AZorvForagedItem, Self.bResumeSimulation),
};

const FRepDeclSource C4Sources[] = {
    VOREL_REP_VECTOR("Impact_Loc", AZorvC4, Self.Impact_Loc),
    VOREL_REP_FLOAT("Activation_Radius", AZorvC4, Self.Activation_Radius),
    VOREL_REP_BYTE("bExploded", AZorvC4, Self.bExploded),
    VOREL_REP_BYTE("IsDead?", AZorvC4, Self.IsDead),
    VOREL_REP_FLOAT("LandedTime", AZorvC4, Self.LandedTime),
};

const FRepDeclSource OstrichDropSources[] = {
    VOREL_REP_VECTOR("GroundLocation", ABGAOstrichDrop, Self.GroundLocation),
    VOREL_REP_ROTATOR("InitialRot", ABGAOstrichDrop, Self.InitialRot),
    VOREL_REP_VECTOR("InitialLoc", ABGAOstrichDrop, Self.InitialLoc),
};

const FRepDeclSource OstrichShieldBubblePropsSources[] = {
    VOREL_REP_FLOAT("CurrentShield", ABGAOstrichShieldBubble, Self.CurrentShield),
    VOREL_REP_BYTE("ShieldDestroyed", ABGAOstrichShieldBubble, Self.ShieldDestroyed),
    VOREL_REP_BYTE("ShieldActive", ABGAOstrichShieldBubble, Self.ShieldActive),
    VOREL_REP_BYTE("RegenShield", ABGAOstrichShieldBubble, Self.RegenShield),
    VOREL_REP_BYTE("IsOvercharged", ABGAOstrichShieldBubble, Self.IsOvercharged),
    VOREL_REP_BYTE("OverchargeFailed", ABGAOstrichShieldBubble, Self.OverchargeFailed),
    VOREL_REP_OBJECT("mech", ABGAOstrichShieldBubble, Self.mech.Get()),
    VOREL_REP_BYTE("CanOvercharge", ABGAOstrichShieldBubble, Self.CanOvercharge),
    VOREL_REP_BYTE("ForceCancelOvercharge", ABGAOstrichShieldBubble, Self.ForceCancelOvercharge),
    VOREL_REP_OBJECT("MechGunner", ABGAOstrichShieldBubble, Self.MechGunner.Get()),
    VOREL_REP_BYTE("EndSounds", ABGAOstrichShieldBubble, Self.EndSounds),
};

const FRepDeclSource ZiplineSources[] = {
    VOREL_REP_VECTOR("StartPosition", AZorvOrvaneZipline, Self.StartPosition),
    VOREL_REP_VECTOR("EndPosition", AZorvOrvaneZipline, Self.EndPosition),
    VOREL_REP_BYTE("bInitialized", AZorvOrvaneZipline, Self.bInitialized),
};

const FRepDeclSource VendingMachinePropsSources[] = {
    VOREL_REP_BYTE("bUseInstanceLootValueOverrides", AZorvVendingMachine, Self.bUseInstanceLootValueOverrides),
    VOREL_REP_ELEMENTS("ItemCollections", AZorvVendingMachine, FCollectorUnitInfo,
                       std::span<const FCollectorUnitInfo>(Self.ItemCollections)),
    VOREL_REP_OBJECT("ActiveInputItem", AZorvVendingMachine, Self.ActiveInputItem),
    VOREL_REP_BYTE("WasHit", AZorvVendingMachine, Self.WasHit),
    VOREL_REP_BYTE("OverrideVendingMachineRarity", AZorvVendingMachine, Self.OverrideVendingMachineRarity),
};

const FRepDeclSource CollectorUnitPropsSources[] = {
    VOREL_REP_OBJECT("OutputItem", FCollectorUnitInfo, Self.OutputItem),
};

const FRepDeclSource EnvCampfirePropsSources[] = {
    VOREL_REP_OBJECT("InteractingPawn", AZorvEnvCampfire, Self.InteractingPawn.Get()),
    VOREL_REP_BYTE("BeenUsed", AZorvEnvCampfire, Self.BeenUsed),
    VOREL_REP_INT("LitRepBool", AZorvEnvCampfire, Self.LitRepBool),
};

const FRepDeclSource JunkRiftDropPropsSources[] = {
    VOREL_REP_VECTOR("GroundLocation", AZorvJunkRiftDrop, Self.GroundLocation),
    VOREL_REP_BYTE("FoundHit", AZorvJunkRiftDrop, Self.FoundHit),
    VOREL_REP_INT("MeshInt", AZorvJunkRiftDrop, Self.MeshInt),
    VOREL_REP_OBJECT("SpawnedProp", AZorvJunkRiftDrop, Self.SpawnedProp.Get()),
    VOREL_REP_BYTE("MeshHidden", AZorvJunkRiftDrop, Self.MeshHidden),
};

const FRepDeclSource DudeBroVentPropsSources[] = {
    VOREL_REP_BYTE("IsActive", AZorvDudeBroVent, Self.IsActive),
};

const FRepDeclSource DivoVerazozZonePropsSources[] = {
    VOREL_REP_INT("PulseState", AZorvDivoVerazozZone, Self.PulseState),
};

const FRepDeclSource PossessedPropPropsSources[] = {
    VOREL_REP_OBJECT("PawnAttachedTo", AZorvPossessedProp, Self.PawnAttachedTo.Get()),
    VOREL_REP_BYTE("bShouldBeHiding", AZorvPossessedProp, Self.bShouldBeHiding),
    VOREL_REP_OBJECT("CopiedProp", AZorvPossessedProp, Self.CopiedProp.Get()),
};

// Every junk-rift box keeps its hidden flag in the base class.
const FRepDeclSource JunkRiftAmmoBoxPropsSources[] = {
    VOREL_REP_BYTE("HiddenInGame", AZorvJunkRiftBox, Self.HiddenInGame),
};

const FRepDeclSource JunkRiftResourceBoxPropsSources[] = {
    VOREL_REP_BYTE("ResourceType", AZorvJunkRiftResourceBox, Self.ResourceType),
    VOREL_REP_INT("ItemCountToSpawn", AZorvJunkRiftResourceBox, Self.ItemCountToSpawn),
    VOREL_REP_OBJECT("ItemDefToSpawn", AZorvJunkRiftResourceBox, Self.ItemDefToSpawn),
    VOREL_REP_INT("MeshIndex", AZorvJunkRiftResourceBox, Self.MeshIndex),
    VOREL_REP_BYTE("HiddenInGame", AZorvJunkRiftBox, Self.HiddenInGame),
};

const FRepDeclSource DidodezoMinePropsSources[] = {
    VOREL_REP_BYTE("RepCollision", AZorvDidodezoMine, Self.RepCollision),
    VOREL_REP_VECTOR("ImpactNormal", AZorvDidodezoMine, Self.ImpactNormal),
};

const FRepDeclSource SleepyStarPropsSources[] = {
    VOREL_REP_BYTE("Landed", AZorvSleepyStar, Self.Landed),
    VOREL_REP_BYTE("Hide", AZorvSleepyStar, Self.Hide),
};

} // namespace

std::vector<FRepPropertyDef> BuildingActorOwn()
{
    return BuildRepDeclList("BuildingActorProps", 16, BuildingActorPropsRows, BuildingActorPropsSources);
}

std::vector<FRepPropertyDef> BuildingContainerOwn()
{
    return BuildRepDeclList("BuildingContainerProps", 68, BuildingContainerPropsRows, BuildingContainerPropsSources);
}

std::vector<FRepPropertyDef> TrapOwn()
{
    return BuildRepDeclList("TrapProps", 68, TrapPropsRows, TrapPropsSources);
}

std::vector<FRepPropertyDef> TrapLauncherOwn()
{
    return BuildRepDeclList("TrapLauncherProps", 74, TrapLauncherPropsRows, TrapLauncherPropsSources);
}

std::vector<FRepPropertyDef> TrapCampfireOwn()
{
    return BuildRepDeclList("TrapCampfireProps", 74, TrapCampfirePropsRows, TrapCampfirePropsSources);
}

std::vector<FRepPropertyDef> TrapVolumeOwn()
{
    return BuildRepDeclList("TrapVolumeProps", 74, TrapVolumePropsRows, TrapVolumePropsSources);
}

std::vector<FRepPropertyDef> SprayDecalOwn()
{
    return BuildRepDeclList("SprayDecalProps", 68, SprayDecalPropsRows, SprayDecalPropsSources);
}

std::vector<FRepPropertyDef> BuildingWallOwn()
{
    return BuildRepDeclList("BuildingWallProps", 68, BuildingWallPropsRows, BuildingWallPropsSources);
}

std::vector<FRepPropertyDef> DynamicFoundationOwn()
{
    return BuildRepDeclList("DynamicFoundationProps", 68, DynamicFoundationPropsRows, DynamicFoundationPropsSources);
}

std::vector<FRepPropertyDef> DoorbellOwn()
{
    return BuildRepDeclList("DoorbellProps", 68, DoorbellPropsRows, DoorbellPropsSources);
}

std::vector<FRepPropertyDef> SupplyDropLlamaOwn()
{
    return BuildRepDeclList("SupplyDropLlamaProps", 38, SupplyDropLlamaPropsRows, SupplyDropLlamaPropsSources);
}

std::vector<FRepPropertyDef> SupplyDropOwn()
{
    return BuildRepDeclList("SupplyDropProps", 38, SupplyDropPropsRows, SupplyDropPropsSources);
}

std::vector<FRepPropertyDef> RaduriRiftOwn()
{
    return BuildRepDeclList("RaduriRiftProps", 38, RaduriRiftPropsRows, RaduriRiftPropsSources);
}

std::vector<FRepPropertyDef> ForagedGravityOwn()
{
    return BuildRepDeclList("ForagedGravity", 38, ForagedGravityLayoutRows, ForagedGravitySources);
}

std::vector<FRepPropertyDef> C4Own()
{
    return BuildRepDeclList("C4", 38, C4LayoutRows, C4Sources);
}

std::vector<FRepPropertyDef> OstrichDropOwn()
{
    return BuildRepDeclList("OstrichDrop", 38, OstrichDropLayoutRows, OstrichDropSources);
}

std::vector<FRepPropertyDef> OstrichShieldBubbleOwn()
{
    return BuildRepDeclList("OstrichShieldBubbleProps", 38, OstrichShieldBubblePropsRows,
                            OstrichShieldBubblePropsSources);
}

std::vector<FRepPropertyDef> ZiplineOwn()
{
    return BuildRepDeclList("Zipline", 38, ZiplineLayoutRows, ZiplineSources);
}

std::vector<FRepPropertyDef> CollectorUnitElements()
{
    return BuildRepDeclList("CollectorUnitProps", 1, CollectorUnitPropsRows, CollectorUnitPropsSources);
}

std::vector<FRepPropertyDef> VendingMachineOwn(const std::vector<FRepPropertyDef>& CollectorUnits)
{
    const FRepDeclElements Elements[] = {{"ItemCollections", &CollectorUnits}};
    return BuildRepDeclList("VendingMachineProps", 38, VendingMachinePropsRows, VendingMachinePropsSources, Elements);
}

std::vector<FRepPropertyDef> EnvCampfireOwn()
{
    return BuildRepDeclList("EnvCampfireProps", 38, EnvCampfirePropsRows, EnvCampfirePropsSources);
}

std::vector<FRepPropertyDef> JunkRiftDropOwn()
{
    return BuildRepDeclList("JunkRiftDropProps", 38, JunkRiftDropPropsRows, JunkRiftDropPropsSources);
}

std::vector<FRepPropertyDef> DudeBroVentOwn()
{
    return BuildRepDeclList("DudeBroVentProps", 38, DudeBroVentPropsRows, DudeBroVentPropsSources);
}

std::vector<FRepPropertyDef> DivoVerazozZoneOwn()
{
    return BuildRepDeclList("DivoVerazozZoneProps", 38, DivoVerazozZonePropsRows, DivoVerazozZonePropsSources);
}

std::vector<FRepPropertyDef> PossessedPropOwn()
{
    return BuildRepDeclList("PossessedPropProps", 38, PossessedPropPropsRows, PossessedPropPropsSources);
}

std::vector<FRepPropertyDef> JunkRiftAmmoBoxOwn()
{
    return BuildRepDeclList("JunkRiftAmmoBoxProps", 38, JunkRiftAmmoBoxPropsRows, JunkRiftAmmoBoxPropsSources);
}

std::vector<FRepPropertyDef> JunkRiftResourceBoxOwn()
{
    return BuildRepDeclList("JunkRiftResourceBoxProps", 38, JunkRiftResourceBoxPropsRows,
                            JunkRiftResourceBoxPropsSources);
}

std::vector<FRepPropertyDef> DidodezoMineOwn()
{
    return BuildRepDeclList("DidodezoMineProps", 38, DidodezoMinePropsRows, DidodezoMinePropsSources);
}

std::vector<FRepPropertyDef> SleepyStarOwn()
{
    return BuildRepDeclList("SleepyStarProps", 38, SleepyStarPropsRows, SleepyStarPropsSources);
}

} // namespace vorel::RepDecl
