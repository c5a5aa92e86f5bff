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
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthSet.h"
#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Gadgets/ZorvC4.h"
#include "Game/Gadgets/ZorvDidodezoMine.h"
#include "Game/Gadgets/ZorvJunkRiftBox.h"
#include "Game/Gadgets/ZorvJunkRiftDrop.h"
#include "Game/Gadgets/ZorvJunkRiftSpawner.h"
#include "Game/Loot/ZorvEnvCampfire.h"
#include "Game/Loot/ZorvForagedItem.h"
#include "Game/Loot/ZorvHydrant.h"
#include "Game/Loot/ZorvOrvaneSupplyDrop.h"
#include "Game/Loot/ZorvOrvaneSupplyDropBalloon.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Loot/ZorvVendingMachine.h"
#include "Game/Vehicles/BGAOstrichDrop.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Vehicles/ZorvOrvaneZipline.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Replication/InitialSetGroups.h"
#include "Replication/NativeClassNetCache.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <iterator>
#include <optional>
#include <string>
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
    VOREL_REP_OBJECT("SprayInfo.SprayAsset", AZorvSprayDecalInstance, Self.SprayInfo.SprayAsset),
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
    VOREL_REP_BYTE("ReplicatedCanInteract", AZorvForagedItemActor, 1),
    // One flag, sent twice.
    VOREL_REP_BYTE("bResumeSimulation", AZorvForagedItemActor, Self.bResumeSimulation),
    VOREL_REP_BYTE("RepCollision", AZorvForagedItemActor, Self.bResumeSimulation),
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


// ---- Layouts -------------------------------------------------------------------------------

// A creative signal device is a building actor whose class path names it.
const FRepLayout& BuildingLayout(const AActor& Actor)
{
    static const FRepLayout& Plain = NativeRepLayouts::Tables().Layout("BuildingActor");
    static const FRepLayout& Trigger = NativeRepLayouts::Tables().Layout("CreativeTrigger");
    static const FRepLayout& Button = NativeRepLayouts::Tables().Layout("CreativeButton");
    static const FRepLayout& HudMessage = NativeRepLayouts::Tables().Layout("CreativeHudMessage");
    static const FRepLayout& ScoreManager = NativeRepLayouts::Tables().Layout("CreativeScoreManager");
    switch (static_cast<const ABuildingActor&>(Actor).SignalKind())
    {
    case 1: return Trigger;
    case 2: return Button;
    case 3: return HudMessage;
    case 4: return ScoreManager;
    default: return Plain;
    }
}

const FRepLayout& TrapLayout(const AActor& Actor)
{
    static const FRepLayout& Plain = NativeRepLayouts::Tables().Layout("Trap");
    static const FRepLayout& Launcher = NativeRepLayouts::Tables().Layout("TrapLauncher");
    static const FRepLayout& Campfire = NativeRepLayouts::Tables().Layout("TrapCampfire");
    static const FRepLayout& Volume = NativeRepLayouts::Tables().Layout("TrapVolume");
    switch (static_cast<const ABuildingTrap&>(Actor).TrapKind)
    {
    case ETrapKind::LaunchPad: return Launcher;
    case ETrapKind::Campfire: return Campfire;
    case ETrapKind::EliminationZone:
    case ETrapKind::Barrier:
    case ETrapKind::NoWeaponZone: return Volume;
    default: return Plain;
    }
}

const FRepLayout& ForagedItemLayout(const AActor& Actor)
{
    static const FRepLayout& Gravity = NativeRepLayouts::Tables().Layout("ForagedGravity");
    static const FRepLayout& Deployed = NativeRepLayouts::Tables().Layout("Deployed");
    return static_cast<const AZorvForagedItemActor&>(Actor).bSimulatesPhysics ? Gravity : Deployed;
}

// ---- Initial sets --------------------------------------------------------------------------

void BuildingWithAttributeSet(FReplicatedPropertySet& Set, const ABuildingActor& Building, bool bTrap)
{
    if (!Building.bPlayerPlaced || bTrap || Building.WorldOptions()[ActorChannelSettings::BuildingAttrSet])
        Set.AddAll("ReplicatedBuildingAttributeSet", "ReplicatedAbilitySystemComponent");
}

void BuildingWithDoorRotation(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.WorldOptions()[ActorChannelSettings::DoorRotOffset]) Set.Add("DoorDesiredRotOffset");
}

// The plain building actor and the signal devices; a player's wall is a
// plain building piece with its door.
void BuildingBySignal(FReplicatedPropertySet& Set, const ABuildingActor& Building, bool bWall)
{
    switch (Building.SignalKind())
    {
    case 1:
    case 2:
        Set.AddAll({"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "bMirrored", "ReplicatedDrawScale3D",
                    "DeviceCurrentState"});
        return;
    case 3:
        Set.AddAll({"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "bMirrored", "ReplicatedDrawScale3D",
                    "bNoCollision", "HideReceiverFlashCount", "ShowReceiverFlashServerTime"});
        return;
    case 4:
        Set.AddAll({"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "bMirrored", "ReplicatedDrawScale3D",
                    "ScoreManagerEnabled", "ScoreManagerNextScore"});
        return;
    default:
        Set.AddAll({"RemoteRole", "Role", "HealthBarIndicatorDifficultyRating", "bDestroyed", "bPlayerPlaced",
                    "bCollisionBlockedByPawns", "bInstantDeath", "bMirrored", "ReplicatedDrawScale3D",
                    "bUnderConstruction", "bIsInitiallyBuilding", "BuildingAnimation", "bUnderRepair",
                    "MinimalReplicationProxy.BuildTime", "MinimalReplicationProxy.RepairTime",
                    "MinimalReplicationProxy.Health", "MinimalReplicationProxy.MaxHealth",
                    "ProxyGameplayCueDamagePhysical.ProxyGameplayCueDamagePhysicalMagnitude"});
        BuildingWithAttributeSet(Set, Building, false);
        if (bWall)
        {
            Set.AddAll("bDoorOpen", "bDoorCollisionDisabled");
            BuildingWithDoorRotation(Set, Building);
        }
        if (Building.Team) Set.Add("TeamIndex");
        return;
    }
}

void BuildingInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    BuildingBySignal(Set, static_cast<const ABuildingActor&>(Actor), false);
}

// A wall placed with the map has a set of its own.
void BuildingWallInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto& Wall = static_cast<const ABuildingWall&>(Actor);
    if (Wall.bPlayerPlaced)
    {
        BuildingBySignal(Set, Wall, true);
        return;
    }
    Set.AddAll("RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "bDoorOpen", "bDoorCollisionDisabled");
    BuildingWithDoorRotation(Set, Actor);
}

void DeployedWithExtras(FReplicatedPropertySet& Set, const AZorvDeployedActor& Deployed)
{
    if (Deployed.bReplicateHidden) Set.Add("bHidden");
    if (Deployed.bReplicateOwner) Set.AddAll("Instigator", "Owner");
    InitialSetGroups::PawnAttachment(Set, Deployed);
}

void DeployedInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll("RemoteRole", "Role");
    DeployedWithExtras(Set, static_cast<const AZorvDeployedActor&>(Actor));
}

void ForagedItemInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (static_cast<const AZorvForagedItemActor&>(Actor).bSimulatesPhysics)
        Set.AddAll("RemoteRole", "Role", "bResumeSimulation", "RepCollision");
    else
        Set.AddAll("RemoteRole", "Role");
    DeployedWithExtras(Set, static_cast<const AZorvDeployedActor&>(Actor));
}

void TrapInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto& Trap = static_cast<const ABuildingTrap&>(Actor);
    Set.AddAll({"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "TrapData", "AttachedTo", "TrapLevel"});
    if (Trap.TrapKind == ETrapKind::LaunchPad)
        Set.AddAll("ServerLaunchInfo.LaunchServerTime", "ServerLaunchInfo.LaunchedPawn");
    else if (Trap.TrapKind == ETrapKind::Campfire)
        Set.Add("IsActive");
    BuildingWithAttributeSet(Set, Trap, true);
}

void HydrantInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole", "Role", "HealthBarIndicatorDifficultyRating", "bDestroyed", "bPlayerPlaced",
                "MinimalReplicationProxy.BuildTime", "MinimalReplicationProxy.RepairTime",
                "MinimalReplicationProxy.Health", "MinimalReplicationProxy.MaxHealth",
                "ProxyGameplayCueDamagePhysical.ProxyGameplayCueDamagePhysicalMagnitude", "CustomState"});
    BuildingWithAttributeSet(Set, static_cast<const ABuildingActor&>(Actor), false);
}

// The sets that are a fixed list of names, with or without the actor's
// references to its ability-system component and attribute set.
template <bool bWithAbilitySystemRefs, const std::string_view* Names, size_t Count>
void FixedInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    for (size_t Index = 0; Index < Count; ++Index) Set.Add(Names[Index]);
    if constexpr (bWithAbilitySystemRefs) InitialSetGroups::AbilitySystemRefs(Set);
}
#define VOREL_FIXED_INITIAL_SET(Function, bRefs, ...)                                   \
    constexpr std::string_view Function##Names[] = {__VA_ARGS__};                       \
    constexpr auto Function = &FixedInitialSet<bRefs, Function##Names, std::size(Function##Names)>;

VOREL_FIXED_INITIAL_SET(ContainerInitialSet, false, "RemoteRole", "Role", "bDestroyed", "bPlayerPlaced",
                        "ReplicatedLootTier", "bAlreadySearched", "SearchBounceData.SearchAnimationCount")
VOREL_FIXED_INITIAL_SET(DynamicFoundationInitialSet, false, "RemoteRole", "Role", "bServerStreamedInLevel",
                        "LevelToStream", "DynamicFoundationRepData.Translation", "DynamicFoundationRepData.Rotation",
                        "DynamicFoundationRepData.EnabledState")
VOREL_FIXED_INITIAL_SET(DoorbellInitialSet, false, "RemoteRole", "Role", "bDestroyed", "DoorbellRungNum",
                        "CanInteract")
VOREL_FIXED_INITIAL_SET(EnvCampfireInitialSet, true, "RemoteRole", "Role", "InteractingPawn", "BeenUsed",
                        "LitRepBool")
VOREL_FIXED_INITIAL_SET(SprayDecalInitialSet, false, "RemoteRole", "Role", "SprayInfo.SprayAsset")
VOREL_FIXED_INITIAL_SET(SupplyDropLlamaInitialSet, false, "RemoteRole", "Role", "Looted")
VOREL_FIXED_INITIAL_SET(DidodezoMineInitialSet, false, "RemoteRole", "Role", "Instigator", "RepCollision",
                        "ImpactNormal")
VOREL_FIXED_INITIAL_SET(SleepyStarInitialSet, false, "RemoteRole", "Role", "Landed", "Hide")
VOREL_FIXED_INITIAL_SET(JunkRiftAmmoBoxInitialSet, true, "RemoteRole", "Role", "HiddenInGame")
VOREL_FIXED_INITIAL_SET(JunkRiftResourceBoxInitialSet, true, "RemoteRole", "Role", "ResourceType",
                        "ItemCountToSpawn", "ItemDefToSpawn", "MeshIndex", "HiddenInGame")
VOREL_FIXED_INITIAL_SET(JunkRiftDroneBoxInitialSet, true, "RemoteRole", "Role", "bHidden")
VOREL_FIXED_INITIAL_SET(JunkRiftSpawnerInitialSet, true, "RemoteRole", "Role")
VOREL_FIXED_INITIAL_SET(DudeBroVentInitialSet, false, "RemoteRole", "Role", "IsActive")
VOREL_FIXED_INITIAL_SET(DivoVerazozZoneInitialSet, false, "RemoteRole", "Role", "PulseState")
VOREL_FIXED_INITIAL_SET(JunkRiftDropInitialSet, true, "RemoteRole", "Role", "GroundLocation", "FoundHit", "MeshInt",
                        "SpawnedProp", "MeshHidden")
VOREL_FIXED_INITIAL_SET(OstrichDropInitialSet, true, "RemoteRole", "Role", "GroundLocation", "InitialRot",
                        "InitialLoc")
VOREL_FIXED_INITIAL_SET(RaduriRiftInitialSet, true, "RemoteRole", "Role", "bRiftIsVisible", "bRiftIsActive",
                        "CosmeticState", "DamageState", "bInstantDeath", "bDestroyed")
VOREL_FIXED_INITIAL_SET(OrvaneZiplineInitialSet, false, "RemoteRole", "Role", "StartPosition", "EndPosition",
                        "bInitialized")
VOREL_FIXED_INITIAL_SET(VendingMachineInitialSet, false, "RemoteRole", "Role", "bUseInstanceLootValueOverrides",
                        "ItemCollections", "ActiveInputItem", "OverrideVendingMachineRarity", "WasHit")
#undef VOREL_FIXED_INITIAL_SET

void SupplyDropInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll("RemoteRole", "Role", "Opened", "BalloonPopped");
    if (Actor.ReplicatesMovement()) InitialSetGroups::MovementPair(Set);
    if (Actor.WorldOptions()[ActorChannelSettings::SupplyDropFall])
        Set.AddAll("FallSpeed", "LandingLocation", "FallHeight");
}

void PossessedPropInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll({"RemoteRole", "Role", "Owner", "Instigator", "bHidden"});
    InitialSetGroups::Attachment(Set);
    Set.AddAll("PawnAttachedTo", "bShouldBeHiding", "CopiedProp");
}

void OstrichShieldBubbleInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole", "Role", "CurrentShield", "ShieldDestroyed", "ShieldActive", "RegenShield",
                "IsOvercharged", "OverchargeFailed", "mech", "CanOvercharge", "ForceCancelOvercharge", "MechGunner",
                "EndSounds"});
    InitialSetGroups::AbilitySystemRefs(Set);
    if (!Actor.WorldOptions()[ActorChannelSettings::MechShieldAttach])
        InitialSetGroups::MovementPair(Set);
    else
        InitialSetGroups::Attachment(Set);
}

void C4InitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto& Charge = static_cast<const AZorvC4&>(Actor);
    Set.AddAll({"RemoteRole", "Role", "Owner", "Instigator", "Activation_Radius", "bDestroyed"});
    InitialSetGroups::AbilitySystemRefs(Set);
    if (Charge.Impact_Loc && Charge.WorldOptions()[ActorChannelSettings::C4ReplicateImpact]) Set.Add("Impact_Loc");
    if (Charge.Impact_Loc) Set.Add("LandedTime");
    if (Charge.bExploded) Set.AddAll("bExploded", "IsDead?");
}

void BalloonInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role");
    InitialSetGroups::Attachment(Set);
    Set.Add("bDestroyed");
    InitialSetGroups::AbilitySystemRefs(Set);
    Set.AddAll("MinimalReplicationProxy.Health", "MinimalReplicationProxy.MaxHealth");
}

float BuildingFrequencyCap(const AActor&) { return 10.0f; }

// ---- Net field chains ----------------------------------------------------------------------

void BuildingChainFacts(const AActor& Actor, FNetCacheActorFacts& Facts)
{
    Facts.SignalKind = static_cast<const ABuildingActor&>(Actor).SignalKind();
}

void DeployedChainFacts(const AActor& Actor, FNetCacheActorFacts& Facts)
{
    BuildingChainFacts(Actor, Facts);
    const std::string& Path = static_cast<const AZorvDeployedActor&>(Actor).ClassPath;
    if (!Path.empty()) Facts.DeployedClassPath = Path;
    Facts.bIsCreativeBarrel = ZorvCreativeBarrels::IsBarrel(Actor);
}

} // namespace

void DeclareBuildings(FRepDeclBuilder& B)
{
    using T = EReplicatedClassTrait;
    // Read before the building actor's list, whose difficulty rating it is.
    B.SetHealthBarDifficultyRating(NativeRepLayouts::ParseHealthBarDifficulty(ZIvorevIzozuzo::Options()));

    const auto& Building = B.Join("BuildingActorProps", B.List("ActorProps"),
                                  BuildRepDeclList("BuildingActorProps", 16, BuildingActorPropsRows,
                                                   BuildingActorPropsSources));
    // The gameplay actors built on the building actor see only its first block.
    const std::vector<FRepPropertyDef> Base = NativeRepLayouts::HandlePrefix(Building, 37);
    const auto Own = [&B, &Base](std::string_view Name, FRepDeclBuilder::FList List) -> const auto& {
        return B.Join(Name, Base, std::move(List));
    };
    const auto& Container =
        B.Join("BuildingContainerProps", Building,
               BuildRepDeclList("BuildingContainerProps", 68, BuildingContainerPropsRows, BuildingContainerPropsSources));
    const auto& Trap = B.Join("TrapProps", Building, BuildRepDeclList("TrapProps", 68, TrapPropsRows, TrapPropsSources));
    const auto& TrapLauncher =
        B.Join("TrapLauncherProps", Trap,
               BuildRepDeclList("TrapLauncherProps", 74, TrapLauncherPropsRows, TrapLauncherPropsSources));
    const auto& TrapCampfire =
        B.Join("TrapCampfireProps", Trap,
               BuildRepDeclList("TrapCampfireProps", 74, TrapCampfirePropsRows, TrapCampfirePropsSources));
    const auto& TrapVolume = B.Join(
        "TrapVolumeProps", Trap, BuildRepDeclList("TrapVolumeProps", 74, TrapVolumePropsRows, TrapVolumePropsSources));
    const auto& SprayDecal = B.Join("SprayDecalProps", Building,
                                    BuildRepDeclList("SprayDecalProps", 68, SprayDecalPropsRows, SprayDecalPropsSources));
    const auto& Wall = B.Join("BuildingWallProps", Building,
                              BuildRepDeclList("BuildingWallProps", 68, BuildingWallPropsRows, BuildingWallPropsSources));
    const auto& DynamicFoundation =
        B.Join("DynamicFoundationProps", Building,
               BuildRepDeclList("DynamicFoundationProps", 68, DynamicFoundationPropsRows, DynamicFoundationPropsSources));
    const auto& Doorbell = B.Join("DoorbellProps", Building,
                                  BuildRepDeclList("DoorbellProps", 68, DoorbellPropsRows, DoorbellPropsSources));
    const auto& SupplyDropLlama =
        Own("SupplyDropLlamaProps",
            BuildRepDeclList("SupplyDropLlamaProps", 38, SupplyDropLlamaPropsRows, SupplyDropLlamaPropsSources));
    const auto& SupplyDrop =
        Own("SupplyDropProps", BuildRepDeclList("SupplyDropProps", 38, SupplyDropPropsRows, SupplyDropPropsSources));
    const auto& RaduriRift =
        Own("RaduriRiftProps", BuildRepDeclList("RaduriRiftProps", 38, RaduriRiftPropsRows, RaduriRiftPropsSources));
    const auto& OstrichShieldBubble =
        Own("OstrichShieldBubbleProps", BuildRepDeclList("OstrichShieldBubbleProps", 38, OstrichShieldBubblePropsRows,
                                                         OstrichShieldBubblePropsSources));
    const auto& CollectorUnits = B.Own(
        "CollectorUnitProps", BuildRepDeclList("CollectorUnitProps", 1, CollectorUnitPropsRows, CollectorUnitPropsSources));
    const FRepDeclElements VendingElements[] = {{"ItemCollections", &CollectorUnits}};
    const auto& VendingMachine =
        Own("VendingMachineProps", BuildRepDeclList("VendingMachineProps", 38, VendingMachinePropsRows,
                                                    VendingMachinePropsSources, VendingElements));
    const auto& EnvCampfire =
        Own("EnvCampfireProps", BuildRepDeclList("EnvCampfireProps", 38, EnvCampfirePropsRows, EnvCampfirePropsSources));
    const auto& JunkRiftDrop = Own(
        "JunkRiftDropProps", BuildRepDeclList("JunkRiftDropProps", 38, JunkRiftDropPropsRows, JunkRiftDropPropsSources));
    const auto& DudeBroVent =
        Own("DudeBroVentProps", BuildRepDeclList("DudeBroVentProps", 38, DudeBroVentPropsRows, DudeBroVentPropsSources));
    const auto& DivoVerazozZone =
        Own("DivoVerazozZoneProps",
            BuildRepDeclList("DivoVerazozZoneProps", 38, DivoVerazozZonePropsRows, DivoVerazozZonePropsSources));
    const auto& PossessedProp =
        Own("PossessedPropProps",
            BuildRepDeclList("PossessedPropProps", 38, PossessedPropPropsRows, PossessedPropPropsSources));
    const auto& JunkRiftAmmoBox =
        Own("JunkRiftAmmoBoxProps",
            BuildRepDeclList("JunkRiftAmmoBoxProps", 38, JunkRiftAmmoBoxPropsRows, JunkRiftAmmoBoxPropsSources));
    const auto& JunkRiftResourceBox =
        Own("JunkRiftResourceBoxProps", BuildRepDeclList("JunkRiftResourceBoxProps", 38, JunkRiftResourceBoxPropsRows,
                                                         JunkRiftResourceBoxPropsSources));
    const auto& DidodezoMine = Own(
        "DidodezoMineProps", BuildRepDeclList("DidodezoMineProps", 38, DidodezoMinePropsRows, DidodezoMinePropsSources));
    const auto& SleepyStar =
        Own("SleepyStarProps", BuildRepDeclList("SleepyStarProps", 38, SleepyStarPropsRows, SleepyStarPropsSources));

    B.Layout("BuildingActor", Building, 67);
    const FRepLayout& ContainerLayout = B.Layout("BuildingContainer", Container, 77);
    B.Layout("Trap", Trap, 73);
    B.Layout("TrapLauncher", TrapLauncher, 75);
    B.Layout("TrapCampfire", TrapCampfire, 74);
    B.Layout("TrapVolume", TrapVolume, 74);
    const FRepLayout& SprayDecalLayout = B.Layout("SprayDecal", SprayDecal, 72);
    const FRepLayout& WallLayout = B.Layout("BuildingWall", Wall, 74);
    const FRepLayout& SupplyDropLlamaLayout = B.Layout("SupplyDropLlama", SupplyDropLlama, 40);
    const FRepLayout& SupplyDropLayout = B.Layout("SupplyDrop", SupplyDrop, 43);
    const FRepLayout& RaduriRiftLayout = B.Layout("RaduriRift", RaduriRift, 41);
    B.Layout("ForagedGravity",
             Own("ForagedGravityProps", BuildRepDeclList("ForagedGravity", 38, ForagedGravityLayoutRows,
                                                         ForagedGravitySources)),
             40);
    const FRepLayout& C4Layout =
        B.Layout("C4", Own("C4Props", BuildRepDeclList("C4", 38, C4LayoutRows, C4Sources)), 45);
    const FRepLayout& OstrichDropLayout = B.Layout(
        "OstrichDrop", Own("OstrichDropProps", BuildRepDeclList("OstrichDrop", 38, OstrichDropLayoutRows, OstrichDropSources)),
        41);
    const FRepLayout& OstrichShieldBubbleLayout = B.Layout("OstrichShieldBubble", OstrichShieldBubble, 48);
    const FRepLayout& ZiplineLayout =
        B.Layout("Zipline", Own("ZiplineProps", BuildRepDeclList("Zipline", 38, ZiplineLayoutRows, ZiplineSources)), 40);
    const FRepLayout& VendingMachineLayout = B.Layout("VendingMachine", VendingMachine, 48);
    const FRepLayout& DynamicFoundationLayout = B.Layout("DynamicFoundation", DynamicFoundation, 73);
    const FRepLayout& DoorbellLayout = B.Layout("Doorbell", Doorbell, 70);
    const FRepLayout& EnvCampfireLayout = B.Layout("EnvCampfire", EnvCampfire, 44);
    // Two layouts of the same 37 handles, each for its own classes.
    const FRepLayout& JunkRiftSpawnerLayout = B.Layout("JunkRiftSpawner", Base, 37);
    const FRepLayout& DeployedLayout = B.Layout("Deployed", Base, 37);
    const FRepLayout& JunkRiftDropLayout = B.Layout("JunkRiftDrop", JunkRiftDrop, 42);
    const FRepLayout& DudeBroVentLayout = B.Layout("DudeBroVent", DudeBroVent, 42);
    const FRepLayout& DivoVerazozZoneLayout = B.Layout("DivoVerazozZone", DivoVerazozZone, 50);
    const FRepLayout& PossessedPropLayout = B.Layout("PossessedProp", PossessedProp, 48);
    const FRepLayout& JunkRiftAmmoBoxLayout = B.Layout("JunkRiftAmmoBox", JunkRiftAmmoBox, 38);
    const FRepLayout& JunkRiftResourceBoxLayout = B.Layout("JunkRiftResourceBox", JunkRiftResourceBox, 42);
    const FRepLayout& DidodezoMineLayout = B.Layout("DidodezoMine", DidodezoMine, 40);
    const FRepLayout& SleepyStarLayout = B.Layout("SleepyStar", SleepyStar, 41);

    // The building actor stands for every class derived from it that has no
    // record; a deployed actor, likewise, for its own.
    B.Class(ReplicatedClassDecl<ABuildingActor, AActor>(
        FReplicatedClassDecl{.bSubclassesShare = true,
                             .PickLayout = &BuildingLayout,
                             .InitialSet = &BuildingInitialSet,
                             .FrequencyCap = &BuildingFrequencyCap,
                             .ChainFacts = &BuildingChainFacts}
            .With(T::BuildingActor)));
    B.Class(ReplicatedClassDecl<AZorvDeployedActor, ABuildingActor>(
        FReplicatedClassDecl{.bSubclassesShare = true,
                             .Layout = &DeployedLayout,
                             .InitialSet = &DeployedInitialSet,
                             .ChainFacts = &DeployedChainFacts}
            .With(T::DeployedActor)));
    B.Class(ReplicatedClassDecl<AZorvForagedItemActor, AZorvDeployedActor>(
        {.PickLayout = &ForagedItemLayout, .InitialSet = &ForagedItemInitialSet}));
    B.Class(ReplicatedClassDecl<ABuildingContainer, ABuildingActor>(
        {.Layout = &ContainerLayout, .InitialSet = ContainerInitialSet}));
    B.Class(ReplicatedClassDecl<ABuildingTrap, ABuildingActor>({.PickLayout = &TrapLayout, .InitialSet = &TrapInitialSet}));
    B.Class(ReplicatedClassDecl<ABuildingWall, ABuildingActor>({.Layout = &WallLayout, .InitialSet = &BuildingWallInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvSprayDecalInstance, ABuildingActor>(
        {.Layout = &SprayDecalLayout, .InitialSet = SprayDecalInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvDynamicFoundation, ABuildingActor>(
        {.Layout = &DynamicFoundationLayout, .InitialSet = DynamicFoundationInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvDoorbell, ABuildingActor>({.Layout = &DoorbellLayout, .InitialSet = DoorbellInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvOrvaneSupplyDropLlama, ABuildingActor>(
        {.Layout = &SupplyDropLlamaLayout, .InitialSet = SupplyDropLlamaInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvOrvaneSupplyDrop, ABuildingActor>(
        {.Layout = &SupplyDropLayout, .InitialSet = &SupplyDropInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvRaduriRift, ABuildingActor>(
        {.Layout = &RaduriRiftLayout, .InitialSet = RaduriRiftInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvC4, ABuildingActor>({.Layout = &C4Layout, .InitialSet = &C4InitialSet}));
    B.Class(ReplicatedClassDecl<ABGAOstrichDrop, ABuildingActor>(
        {.Layout = &OstrichDropLayout, .InitialSet = OstrichDropInitialSet}));
    B.Class(ReplicatedClassDecl<ABGAOstrichShieldBubble, ABuildingActor>(
        {.Layout = &OstrichShieldBubbleLayout, .InitialSet = &OstrichShieldBubbleInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvOrvaneZipline, ABuildingActor>(
        {.Layout = &ZiplineLayout, .InitialSet = OrvaneZiplineInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvVendingMachine, ABuildingActor>(
        {.Layout = &VendingMachineLayout, .InitialSet = VendingMachineInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvEnvCampfire, ABuildingActor>(
        {.Layout = &EnvCampfireLayout, .InitialSet = EnvCampfireInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvJunkRiftSpawner, ABuildingActor>(
        {.Layout = &JunkRiftSpawnerLayout, .InitialSet = JunkRiftSpawnerInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvJunkRiftDrop, ABuildingActor>(
        {.Layout = &JunkRiftDropLayout, .InitialSet = JunkRiftDropInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvDudeBroVent, ABuildingActor>(
        {.Layout = &DudeBroVentLayout, .InitialSet = DudeBroVentInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvDivoVerazozZone, ABuildingActor>(
        {.Layout = &DivoVerazozZoneLayout, .InitialSet = DivoVerazozZoneInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvPossessedProp, ABuildingActor>(
        {.Layout = &PossessedPropLayout, .InitialSet = &PossessedPropInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvJunkRiftAmmoBox, ABuildingActor>(
        {.Layout = &JunkRiftAmmoBoxLayout, .InitialSet = JunkRiftAmmoBoxInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvJunkRiftResourceBox, ABuildingActor>(
        {.Layout = &JunkRiftResourceBoxLayout, .InitialSet = JunkRiftResourceBoxInitialSet}));
    // The drone box looks like a rift spawner to the client.
    B.Class(ReplicatedClassDecl<AZorvJunkRiftDroneBox, ABuildingActor>(
        {.Layout = &JunkRiftSpawnerLayout, .InitialSet = JunkRiftDroneBoxInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvDidodezoMine, ABuildingActor>(
        {.Layout = &DidodezoMineLayout, .InitialSet = DidodezoMineInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvSleepyStar, ABuildingActor>(
        {.Layout = &SleepyStarLayout, .InitialSet = SleepyStarInitialSet}));
    // A plain building piece to the client, with sets of their own.
    B.Class(ReplicatedClassDecl<AZorvHydrant, ABuildingActor>({.InitialSet = &HydrantInitialSet}));
    B.Class(ReplicatedClassDecl<AZorvOrvaneSupplyDropBalloon, ABuildingActor>({.InitialSet = &BalloonInitialSet}));
}

} // namespace vorel::RepDecl
