#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ActorChannelWriters.h"
#include "Channels/Actor/RepDisableLog.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Ai/ZorvGameplayMutator.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Ai/ZorvRaduriRift.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingContainer.h"
#include "Game/Building/BuildingTrap.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/ZorvDoorbell.h"
#include "Game/Building/ZorvDynamicFoundation.h"
#include "Game/Cosmetics/ZorvSprayDecalInstance.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Creative/ZorvCreativePortal.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Creative/ZorvVolume.h"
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
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvOrvaneZipline.h"
#include "Game/Weapons/ZorvDeployedActor.h"
#include "Game/Zones/ZorvDivoVerazozZone.h"
#include "Game/Zones/ZorvDudeBroVent.h"
#include "Game/Zones/ZorvPossessedProp.h"
#include "Game/Zones/ZorvSleepyStar.h"
#include "Game/Zones/ZorvSpeedSign.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvPickup.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/ZiplineHarness.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Game/Weapons/ZorvProjectileBase.h"
#include "GameModes/GameModeSettings.h"
#include "GameModes/GameState.h"
#include "GameModes/ZorvManagementActor.h"
#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvPropertyOverrideReplShared.h"
#include "GameModes/ZorvSafeZoneIndicator.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <fmt/format.h>

#include <typeinfo>

namespace vorel
{

namespace
{
template <typename T>
bool InitialSetIsExactly(const AActor& Actor)
{
    return typeid(Actor) == typeid(T);
}

template <typename T>
bool InitialSetIsA(const AActor& Actor)
{
    return dynamic_cast<const T*>(&Actor) != nullptr;
}

void InitialSetAddMovementPair(FReplicatedPropertySet& Set) { Set.AddAll("bReplicateMovement", "ReplicatedMovement"); }

void InitialSetAddAttachmentGroup(FReplicatedPropertySet& Set)
{
    Set.AddAll("AttachmentReplication.AttachParent", "AttachmentReplication.LocationOffset",
               "AttachmentReplication.RelativeScale3D", "AttachmentReplication.RotationOffset",
               "AttachmentReplication.AttachSocket", "AttachmentReplication.AttachComponent");
}

void InitialSetAddMontageGroup(FReplicatedPropertySet& Set)
{
    Set.AddAll("RepAnimMontageInfo.AnimMontage", "RepAnimMontageInfo.PlayRate", "RepAnimMontageInfo.Position",
               "RepAnimMontageInfo.BlendTime", "RepAnimMontageInfo.ForcePlayBit", "RepAnimMontageInfo.IsStopped",
               "RepAnimMontageInfo.SkipPositionCorrection");
}

void InitialSetAddWeaponPrefix(FReplicatedPropertySet& Set)
{
    Set.AddAll("RemoteRole", "Role", "Owner", "Instigator", "WeaponData", "ItemEntryGuid.A", "ItemEntryGuid.B",
               "ItemEntryGuid.C", "ItemEntryGuid.D", "WeaponLevel");
}

// ---- Providers ---------------------------------------------------------------------------

void InitialSetWithMechMovement(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.bReplicateMovement) InitialSetAddMovementPair(Set);
}

void InitialSetWithBasedMovement(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto* Pawn = dynamic_cast<const APawn*>(&Actor);
    if (Pawn == nullptr) return;
    if (Pawn->HasHadMovementBase())
        Set.AddAll("ReplicatedBasedMovement.MovementBase", "ReplicatedBasedMovement.BoneName",
                   "ReplicatedBasedMovement.Location", "ReplicatedBasedMovement.Rotation",
                   "ReplicatedBasedMovement.bServerHasBaseComponent", "ReplicatedBasedMovement.bRelativeRotation",
                   "ReplicatedBasedMovement.bServerHasVelocity");
    if (Pawn->HasHadVehicle())
        Set.AddAll("VehicleStateRep.Vehicle", "VehicleStateRep.VehicleApexZ", "VehicleStateRep.SeatIndex",
                   "VehicleStateRep.ExitSocketIndex", "VehicleStateRep.bOverrideVehicleExit",
                   "VehicleStateRep.EntryTime");
    if (Pawn->HasHadZiplineState() && Actor.WorldOptions()[ActorChannelSettings::ZiplineReplicateState])
        Set.AddAll("ZiplineState.Zipline", "ZiplineState.bIsZiplining", "ZiplineState.bJumped",
                   "ZiplineState.AuthoritativeValue", "ZiplineState.SocketOffset");
}

void InitialSetWithSpeedOverride(FReplicatedPropertySet& Set, const AZorvProjectileBase& Projectile)
{
    if (Projectile.ReplicatedMaxSpeed > 0.0f) Set.Add("ReplicatedMaxSpeed");
    if (Projectile.GravityScale != 0.0f) Set.Add("GravityScale");
    if (Projectile.bReplicateMovement) InitialSetAddMovementPair(Set);
}

void InitialSetWithResume(FReplicatedPropertySet& Set, const AZorvProjectileBase& Projectile)
{
    if (Projectile.ResumeSimulationCount > 0) Set.Add("ResumeSimulationCount");
}

void InitialSetWithAircraftTimes(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.WorldOptions()[ActorChannelSettings::AircraftAbsoluteTimes])
        Set.AddAll("FlightStartTime", "FlightEndTime", "DropStartTime", "DropEndTime", "ReplicatedFlightTimestamp");
}

void InitialSetWithPlayerName(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.WorldOptions()[ActorChannelSettings::ReplicatePlayerName]) Set.Add("PlayerNamePrivate");
}

void InitialSetWithPickupMovement(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.bReplicateMovement && Actor.WorldOptions()[ActorChannelSettings::PickupReplicateMovement])
        InitialSetAddMovementPair(Set);
}

void InitialSetWithPawnAttachment(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (UActorChannel::EnvAttachPawn(Actor) || Actor.bAttachmentSeen) InitialSetAddAttachmentGroup(Set);
}

FReplicatedPropertySet InitialSetProjectile(const AZorvProjectileBase& Projectile)
{
    FReplicatedPropertySet Set = [&] {
        FReplicatedPropertySet Base;
        Base.AddAll("RemoteRole", "Role", "Owner", "Instigator", "bHasExploded", "bIsBeingKilled");
        const RErederIzuravi& Settings = Projectile.WorldOptions();
        const std::optional<bool> Movement = Settings[ActorChannelSettings::ProjectileReplicateMovement];
        if (Movement.value_or(Settings[ActorChannelSettings::ProjectileExactPhysics]))
            InitialSetAddMovementPair(Base);
        return Base;
    }();
    InitialSetWithSpeedOverride(Set, Projectile);
    if (Projectile.OwningVehicle.IsValid())
    {
        Set.AddAll("OwningVehicle", "SimulationStoppingHit");
        InitialSetWithPawnAttachment(Set, Projectile);
    }
    else if (Projectile.IsTnt)
    {
        Set.Add("DetonationTime");
        InitialSetWithResume(Set, Projectile);
    }
    else if (Projectile.IsExplodingArrow && Projectile.HitLocation)
    {
        Set.AddAll("HitRotation", "HitLocation", "HitPlayer");
    }
    return Set;
}

FReplicatedPropertySet InitialSetWeapon(const AZorvWeapon& Weapon)
{
    FReplicatedPropertySet Set;
    InitialSetAddWeaponPrefix(Set);
    const AActor* Host = Weapon.HostVehicleCachedActor.Get();
    if (Host != nullptr && InitialSetIsExactly<AZorvMechVehicle>(*Host))
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "bRocketsOnCooldown", "PrimaryAbilitySpecHandle",
                   "SecondaryAbilitySpecHandle", "ReloadAbilitySpecHandle",
                   "MountedWeaponInfoRepped.HostVehicleCachedActor",
                   "MountedWeaponInfoRepped.HostVehicleSeatIndexCached");
    else if (Host != nullptr)
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle",
                   "MountedWeaponInfoRepped.HostVehicleCachedActor",
                   "MountedWeaponInfoRepped.HostVehicleSeatIndexCached");
    else if (Weapon.BuildingMetadata != nullptr || Weapon.EditActor.IsValid())
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle",
                   "DefaultMetadata/EditActor");
    else if (Weapon.SecondaryAbilityHandle < 0)
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "ReloadAbilitySpecHandle");
    else
        Set.AddAll("AmmoCount", "bIsReloadingWeapon", "PrimaryAbilitySpecHandle", "SecondaryAbilitySpecHandle",
                   "ReloadAbilitySpecHandle");
    return Set;
}

void InitialSetGameState(FReplicatedPropertySet& Set)
{
    Set.AddAll({"RemoteRole", "Role", "bReplicatedHasBegunPlay", "MatchState", "ZorvTimeOfDayManager", "WorldManager",
                "ReplicatedWorldTimeSeconds", "GameModeClass", "WarmupCountdownStartTime", "WarmupCountdownEndTime",
                "AircraftStartTime", "TotalPlayers", "PlayersLeft", "CurrentPlaylistId", "GamePhase",
                "CurrentPlaylistInfo.BasePlaylist", "bGameModeWillSkipAircraft", "WinningPlayerState",
                "WinningTeam", "WinningScore", "TeamCount", "Aircrafts", "bAircraftIsLocked",
                "FlightPathMidLine.FlightStartLocation", "FlightPathMidLine.FlightStartRotation",
                "FlightPathMidLine.FlightSpeed", "FlightPathMidLine.TimeTillFlightEnd",
                "FlightPathMidLine.TimeTillDropStart", "FlightPathMidLine.TimeTillDropEnd", "TeamFlightPaths",
                "AdditionalPlaylistLevelsStreamed", "SafeZonesStartTime", "SafeZoneIndicator", "SafeZonePhase",
                "PoiManager", "AnnouncementManager", "SpecialActorData", "ReplOverrideData", "VolumeManager",
                "MapInfo", "DefaultGliderRedeployCanRedeploy", "DefaultRedeployGliderLateralVelocityMult",
                "DefaultRedeployGliderHeightLimit", "DefaultParachuteDeployTraceForGroundDistance"});
}

void InitialSetPlayerState(FReplicatedPropertySet& Set)
{
    Set.AddAll({"RemoteRole", "Role", "UniqueId", "bHasFinishedLoading", "bHasStartedPlaying", "HeroId", "HeroType",
                "PlayerID", "WorldPlayerId", "CharacterData.WasPartReplicatedFlags", "CharacterData.Parts[0]",
                "CharacterData.Parts[1]", "CharacterData.Parts[2]", "CharacterData.Parts[3]",
                "CharacterData.Parts[4]", "CharacterData.Parts[5]", "CurrentHealth", "MaxHealth", "CurrentShield",
                "MaxShield", "DeathInfo.FinisherOrDowner", "DeathInfo.bDBNO", "DeathInfo.DeathCause",
                "DeathInfo.Distance", "DeathInfo.bInitialized", "Place", "KillScore", "TeamKillScore", "TeamIndex",
                "SquadId", "PlayerTeamPrivate", "bInAircraft", "bThankedBusDriver"});
}

void InitialSetPickup(FReplicatedPropertySet& Set)
{
    Set.AddAll({"RemoteRole",
                "Role",
                "PrimaryPickupItemEntry.Count",
                "PrimaryPickupItemEntry.ItemDefinition",
                "PrimaryPickupItemEntry.OrderIndex",
                "PrimaryPickupItemEntry.Durability",
                "PrimaryPickupItemEntry.Level",
                "PrimaryPickupItemEntry.LoadedAmmo",
                "PrimaryPickupItemEntry.ItemGuid.A",
                "PrimaryPickupItemEntry.ItemGuid.B",
                "PrimaryPickupItemEntry.ItemGuid.C",
                "PrimaryPickupItemEntry.ItemGuid.D",
                "PrimaryPickupItemEntry.StateValues",
                "PrimaryPickupItemEntry.AlterationInstances",
                "PrimaryPickupItemEntry.GenericAttributeValues",
                "PickupLocationData.LootInitialPosition",
                "PickupLocationData.LootFinalPosition",
                "PickupLocationData.FinalTossRestLocation",
                "PickupLocationData.TossState",
                "PickupLocationData.PickupTarget",
                "PickupLocationData.ItemOwner",
                "PickupLocationData.FlyTime",
                "PickupLocationData.StartDirection",
                "PickupLocationData.bPlayPickupSound",
                "bTossedFromContainer",
                "bServerStoppedSimulation",
                "bPickedUp"});
}

void InitialSetPawn(FReplicatedPropertySet& Set)
{
    Set.AddAll({"RemoteRole", "Role", "Owner", "PlayerState", "Controller", "bTearOff"});
    InitialSetAddMovementPair(Set);
    Set.AddAll({"ReplicatedMovementMode",
                "bIsCrouched",
                "bIsSkydiving",
                "bIsParachuteOpen",
                "bIsSkydivingFromBus",
                "bIsSkydivingFromLaunchPad",
                "bIsParachuteForcedOpen",
                "PossessedProp",
                "GliderOverrideStack",
                "bInGliderRedeploy",
                "bReplicatedIsInVortex",
                "VortexParams.GravityFloorAltitude",
                "VortexParams.GravityFloorWidth",
                "VortexParams.GravityFloorGravityScalar",
                "VortexParams.GravityFloorTerminalVelocity",
                "CosmeticLoadout.Glider",
                "CosmeticLoadout.Character",
                "CosmeticLoadout.CharacterVariantChannels",
                "CosmeticLoadout.bForceUpdateVariants",
                "CosmeticLoadout.Pickaxe",
                "CosmeticLoadout.Backpack",
                "CurrentWeapon",
                "bIsDying",
                "RemoteViewPitch",
                "RemoteViewData32",
                "AccelerationPack",
                "JumpFlashCountPacked",
                "LandingFlashCountPacked",
                "bWeaponHolstered",
                "BuildingState",
                "bIsTargeting",
                "ReplicatedServerLastTransformUpdateTimeStamp",
                "CurrentMovementStyle",
                "AttributeReplicationProxy.WalkSpeed",
                "AttributeReplicationProxy.RunSpeed",
                "AttributeReplicationProxy.SprintSpeed",
                "AttributeReplicationProxy.FlySpeed",
                "AttributeReplicationProxy.CrouchedRunSpeed",
                "AttributeReplicationProxy.CrouchedSprintSpeed",
                "PushMomentum",
                "LastReplicatedEmoteExecuted",
                "AnimBPOverride",
                "FootstepBankOverride",
                "CapsuleHalfHeightOrvane",
                "MeshHeightAdjustOrvane"});
    InitialSetAddMontageGroup(Set);
    Set.AddAll({"bIsNearSafeZoneEdge", "bIsInAnyStorm", "bIsInsideSafeZone", "bMovingEmote",
                "bMovingEmoteForwardOnly", "EmoteWalkSpeed", "bIsCreativeGhostModeActivated"});
}

void InitialSetPlayerController(FReplicatedPropertySet& Set)
{
    Set.AddAll({"RemoteRole", "Role", "bHasInitiallySpawned", "bHasServerFinishedLoading", "PlayerState", "Pawn",
                "WorldInventory", "OverriddenBackpackSize", "bMarkedAlive", "BroadcastRemoteClientInfo",
                "GhostModeRepData.bInGhostMode", "GhostModeRepData.GhostModeItemDef", "CreativePlotLinkedVolume",
                "OwnedPortal", "CreativeIslands", "FlyingModifierIndex", "bIsFlightSprinting",
                "bIsCreativeModeEnabled", "bBuildFree", "bInfiniteAmmo"});
}

void InitialSetAddAttributeSetPair(FReplicatedPropertySet& Set)
{
    Set.AddAll("ReplicatedAbilitySystemComponent", "ReplicatedBuildingAttributeSet");
}

void InitialSetWithVehicleMovement(FReplicatedPropertySet& Set, const AZorvOrvaneVehicle& Vehicle)
{
    if (Vehicle.bReplicateMovement && Vehicle.WorldOptions()[ActorChannelSettings::VehicleTrackPosition])
        InitialSetAddMovementPair(Set);
    if (Vehicle.bFlipping)
        Set.AddAll("CorrectTargetOrientation.UpVector", "CorrectTargetOrientation.ForwardVector",
                   "CorrectTargetOrientation.Location");
}

void InitialSetWithDoorRotation(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.WorldOptions()[ActorChannelSettings::DoorRotOffset]) Set.Add("DoorDesiredRotOffset");
}

void InitialSetWithSupplyDropFall(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (Actor.bReplicateMovement) InitialSetAddMovementPair(Set);
    if (Actor.WorldOptions()[ActorChannelSettings::SupplyDropFall])
        Set.AddAll("FallSpeed", "LandingLocation", "FallHeight");
}

void InitialSetWithShieldTransform(FReplicatedPropertySet& Set, const AActor& Actor)
{
    if (!Actor.WorldOptions()[ActorChannelSettings::MechShieldAttach])
        InitialSetAddMovementPair(Set);
    else
        InitialSetAddAttachmentGroup(Set);
}

void InitialSetWithC4State(FReplicatedPropertySet& Set, const AZorvC4& Charge)
{
    if (Charge.Impact_Loc && Charge.WorldOptions()[ActorChannelSettings::C4ReplicateImpact]) Set.Add("Impact_Loc");
    if (Charge.Impact_Loc) Set.Add("LandedTime");
    if (Charge.bExploded) Set.AddAll("bExploded", "IsDead?");
}

void InitialSetWithDeployedExtras(FReplicatedPropertySet& Set, const AZorvDeployedActor& Deployed)
{
    if (Deployed.bReplicateHidden) Set.Add("bHidden");
    if (Deployed.bReplicateOwner) Set.AddAll("Instigator", "Owner");
    InitialSetWithPawnAttachment(Set, Deployed);
}

void InitialSetWithTrapExtras(FReplicatedPropertySet& Set, const ABuildingTrap& Trap)
{
    if (Trap.TrapKind == ETrapKind::LaunchPad)
        Set.AddAll("ServerLaunchInfo.LaunchServerTime", "ServerLaunchInfo.LaunchedPawn");
    else if (Trap.TrapKind == ETrapKind::Campfire)
        Set.Add("IsActive");
}

void InitialSetWithBuildingAttributeSet(FReplicatedPropertySet& Set, const ABuildingActor& Building)
{
    if (!Building.bPlayerPlaced || InitialSetIsExactly<ABuildingTrap>(Building) ||
        Building.WorldOptions()[ActorChannelSettings::BuildingAttrSet])
        Set.AddAll("ReplicatedBuildingAttributeSet", "ReplicatedAbilitySystemComponent");
}

void InitialSetWithDoorProperties(FReplicatedPropertySet& Set, const ABuildingActor& Building)
{
    if (!InitialSetIsExactly<ABuildingWall>(Building)) return;
    Set.AddAll("bDoorOpen", "bDoorCollisionDisabled");
    InitialSetWithDoorRotation(Set, Building);
}

void InitialSetWithOwnerTeam(FReplicatedPropertySet& Set, const ABuildingActor& Building)
{
    if (Building.Team) Set.Add("TeamIndex");
}

void InitialSetBuildingBySignal(FReplicatedPropertySet& Set, const ABuildingActor& Building)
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
        InitialSetWithBuildingAttributeSet(Set, Building);
        InitialSetWithDoorProperties(Set, Building);
        InitialSetWithOwnerTeam(Set, Building);
        return;
    }
}

void InitialSetMinigame(FReplicatedPropertySet& Set)
{
    Set.AddAll({"RemoteRole", "Role", "TimeLimit", "CurrentRound", "TotalRounds", "WarmupDuration", "TrackedStats",
                "ScoreboardStats", "RoundStats.PlayerStats", "GameStats.PlayerStats", "RoundStats.PlayerBucketStats",
                "GameStats.PlayerBucketStats", "PlayerBuckets", "RoundWinHistory", "UIExtensionTags",
                "GameWinnerDisplayTime", "GameScoreDisplayTime", "RoundWinnerDisplayTime", "RoundScoreDisplayTime",
                "bSortScoreboardEntries", "MinigameMapWidget", "WinCondition", "PostGameResetDelay",
                "bTimerCountsDown", "CurrentState", "ServerTime.SetupTime", "ServerTime.WarmupTime",
                "ServerTime.StartTime", "ServerTime.EndTime", "ServerTime.ResetTime", "Volume", "MinigameStarter"});
}
} // namespace

FReplicatedPropertySet UActorChannel::GetInitialReplicatedPropertiesCore(const AActor& InActor)
{
    FReplicatedPropertySet Set;
    const AActor& A = InActor;
    if (InitialSetIsExactly<AGameState>(A))
    {
        InitialSetGameState(Set);
    }
    else if (InitialSetIsExactly<AZorvPropertyOverrideReplShared>(A))
    {
        Set.AddAll("RemoteRole", "Role");
        if (A.Owner.IsValid()) Set.Add("Owner");
    }
    else if (InitialSetIsA<AZorvManagementActor>(A) || InitialSetIsExactly<AZorvGameplayMutator>(A))
    {
        Set.AddAll("RemoteRole", "Role");
    }
    else if (InitialSetIsExactly<AZorvOrvaneVehicle>(A))
    {
        const auto& Vehicle = static_cast<const AZorvOrvaneVehicle&>(A);
        Set.AddAll("RemoteRole", "Role", "Owner", "bHasDriver", "bPendingDeath");
        if (AZorvOrvaneVehicle::IsOctopus(Vehicle))
            Set.AddAll("ReplicatedAttachState.Component", "ReplicatedAttachState.LocalLocation",
                       "ReplicatedAttachState.LocalNormal");
        InitialSetWithVehicleMovement(Set, Vehicle);
    }
    else if (InitialSetIsExactly<AZorvRaduriPawn>(A))
    {
        Set.AddAll("RemoteRole", "Role");
        InitialSetAddMovementPair(Set);
        Set.AddAll({"ReplicatedMovementMode", "ReplicatedServerLastTransformUpdateTimeStamp",
                    "AttributeReplicationProxy.Health", "AttributeReplicationProxy.MaxHealth",
                    "RepSharedAnimInfo.AnimState", "RepSharedAnimInfo.MontageSectionToPlay", "SpawnRift", "AIType"});
    }
    else if (InitialSetIsExactly<AZorvRaduriRift>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "bRiftIsVisible", "bRiftIsActive", "CosmeticState", "DamageState",
                    "bInstantDeath", "bDestroyed"});
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<AZorvMechVehicle>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "Owner", "OverrideAbilitySystemComponent", "Controller", "bChargingJump",
                    "bChargingRockets", "DetonationState", "bDashing", "bKickRep", "LastReplicatedEmoteExecuted"});
        InitialSetAddMontageGroup(Set);
        InitialSetWithMechMovement(Set, A);
        InitialSetWithBasedMovement(Set, A);
    }
    else if (InitialSetIsExactly<AZorvProjectileBase>(A))
    {
        Set = InitialSetProjectile(static_cast<const AZorvProjectileBase&>(A));
    }
    else if (InitialSetIsExactly<AZorvSafeZoneIndicator>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "LastRadius", "NextRadius", "NextNextRadius", "LastCenter", "NextCenter",
                    "NextNextCenter", "SafeZoneStartShrinkTime", "SafeZoneFinishShrinkTime",
                    "MegaStormDelayTimeBeforeDestruction", "Radius"});
    }
    else if (InitialSetIsExactly<AZorvOrvaneAircraft>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "FlightInfo.FlightStartLocation", "FlightInfo.FlightStartRotation",
                    "FlightInfo.FlightSpeed", "FlightInfo.TimeTillFlightEnd", "FlightInfo.TimeTillDropStart",
                    "FlightInfo.TimeTillDropEnd", "AircraftIndex"});
        InitialSetWithAircraftTimes(Set, A);
    }
    else if (InitialSetIsExactly<APlayerState>(A))
    {
        InitialSetPlayerState(Set);
        InitialSetWithPlayerName(Set, A);
    }
    else if (InitialSetIsExactly<AZorvInventory>(A))
    {
        Set.AddAll("RemoteRole", "Role", "Owner", "InventoryType");
    }
    else if (InitialSetIsExactly<AZorvCreativeMoveTool>(A))
    {
        InitialSetAddWeaponPrefix(Set);
        Set.AddAll("InteractionBehaviors", "DeleteObjectsInteractionBehavior", "bAllowGravityOnPlace");
    }
    else if (InitialSetIsExactly<AZorvDecoTool>(A))
    {
        InitialSetAddWeaponPrefix(Set);
        Set.Add("ItemDefinition");
        if (static_cast<const AZorvDecoTool&>(A).TrapContextItem != nullptr) Set.Add("ContextTrapItemDefinition");
    }
    else if (InitialSetIsA<AZorvWeapon>(A))
    {
        Set = InitialSetWeapon(static_cast<const AZorvWeapon&>(A));
    }
    else if (InitialSetIsExactly<AZorvPickup>(A))
    {
        InitialSetPickup(Set);
        InitialSetWithPickupMovement(Set, A);
    }
    else if (InitialSetIsA<APawn>(A))
    {
        InitialSetPawn(Set);
        InitialSetWithPawnAttachment(Set, A);
        InitialSetWithBasedMovement(Set, A);
    }
    else if (InitialSetIsExactly<APlayerController>(A))
    {
        InitialSetPlayerController(Set);
    }
    else if (InitialSetIsExactly<AZorvBroadcastRemoteClientInfo>(A))
    {
        Set.AddAll("RemoteRole", "Role", "Owner", "bActive");
    }
    else if (InitialSetIsExactly<ABuildingWall>(A) && !static_cast<const ABuildingWall&>(A).bPlayerPlaced)
    {
        Set.AddAll("RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "bDoorOpen", "bDoorCollisionDisabled");
        InitialSetWithDoorRotation(Set, A);
    }
    else if (InitialSetIsExactly<ABuildingContainer>(A))
        Set.AddAll({"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "ReplicatedLootTier", "bAlreadySearched",
                    "SearchBounceData.SearchAnimationCount"});
    else if (InitialSetIsExactly<AZorvDynamicFoundation>(A))
        Set.AddAll({"RemoteRole", "Role", "bServerStreamedInLevel", "LevelToStream",
                    "DynamicFoundationRepData.Translation", "DynamicFoundationRepData.Rotation",
                    "DynamicFoundationRepData.EnabledState"});
    else if (InitialSetIsExactly<AZorvDoorbell>(A))
        Set.AddAll({"RemoteRole", "Role", "bDestroyed", "DoorbellRungNum", "CanInteract"});
    else if (InitialSetIsExactly<AZorvEnvCampfire>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "InteractingPawn", "BeenUsed", "LitRepBool"});
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<AZorvSprayDecalInstance>(A))
        Set.AddAll("RemoteRole", "Role", "SprayInfo.SprayAsset");
    else if (InitialSetIsExactly<AZorvOrvaneSupplyDropLlama>(A))
        Set.AddAll("RemoteRole", "Role", "Looted");
    else if (InitialSetIsExactly<AZorvOrvaneSupplyDrop>(A))
    {
        Set.AddAll("RemoteRole", "Role", "Opened", "BalloonPopped");
        InitialSetWithSupplyDropFall(Set, A);
    }
    else if (InitialSetIsExactly<AZiplineHarness>(A))
    {
        Set.AddAll("RemoteRole", "Role", "Owner", "AttachedPlayer", "HasHitAnotherPlayer");
        InitialSetWithPawnAttachment(Set, A);
    }
    else if (InitialSetIsExactly<AZorvDidodezoMine>(A))
        Set.AddAll({"RemoteRole", "Role", "Instigator", "RepCollision", "ImpactNormal"});
    else if (InitialSetIsExactly<AZorvSleepyStar>(A))
        Set.AddAll("RemoteRole", "Role", "Landed", "Hide");
    else if (InitialSetIsExactly<AZorvJunkRiftAmmoBox>(A))
    {
        Set.AddAll("RemoteRole", "Role", "HiddenInGame");
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<AZorvJunkRiftResourceBox>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "ResourceType", "ItemCountToSpawn", "ItemDefToSpawn", "MeshIndex",
                    "HiddenInGame"});
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<AZorvJunkRiftDroneBox>(A))
    {
        Set.AddAll("RemoteRole", "Role", "bHidden");
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<AZorvJunkRiftSpawner>(A))
    {
        Set.AddAll("RemoteRole", "Role");
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<AZorvDudeBroVent>(A))
        Set.AddAll("RemoteRole", "Role", "IsActive");
    else if (InitialSetIsExactly<AZorvSpeedSign>(A))
        Set.AddAll("RemoteRole", "Role", "VehicleSpeed");
    else if (InitialSetIsExactly<AZorvCreativePortal>(A))
        Set.AddAll({"RemoteRole", "Role", "bUserInitiatedLoad", "OwningPlayer", "PlayersReady", "bPortalOpen"});
    else if (InitialSetIsExactly<AZorvVolume>(A))
        Set.AddAll("RemoteRole", "Role", "CurrentPlayset", "VolumeState");
    else if (InitialSetIsExactly<AZorvMinigame>(A))
        InitialSetMinigame(Set);
    else if (InitialSetIsExactly<AZorvMinigameSettingsBuilding>(A))
        Set.AddAll("RemoteRole", "Role", "SettingsVolume");
    else if (InitialSetIsExactly<AZorvDivoVerazozZone>(A))
        Set.AddAll("RemoteRole", "Role", "PulseState");
    else if (InitialSetIsExactly<AZorvPossessedProp>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "Owner", "Instigator", "bHidden"});
        InitialSetAddAttachmentGroup(Set);
        Set.AddAll("PawnAttachedTo", "bShouldBeHiding", "CopiedProp");
    }
    else if (InitialSetIsExactly<AZorvJunkRiftDrop>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "GroundLocation", "FoundHit", "MeshInt", "SpawnedProp", "MeshHidden"});
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<ABGAOstrichDrop>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "GroundLocation", "InitialRot", "InitialLoc"});
        InitialSetAddAttributeSetPair(Set);
    }
    else if (InitialSetIsExactly<ABGAOstrichShieldBubble>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "CurrentShield", "ShieldDestroyed", "ShieldActive", "RegenShield",
                    "IsOvercharged", "OverchargeFailed", "mech", "CanOvercharge", "ForceCancelOvercharge", "MechGunner",
                    "EndSounds"});
        InitialSetAddAttributeSetPair(Set);
        InitialSetWithShieldTransform(Set, A);
    }
    else if (InitialSetIsExactly<AZorvC4>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "Owner", "Instigator", "Activation_Radius", "bDestroyed"});
        InitialSetAddAttributeSetPair(Set);
        InitialSetWithC4State(Set, static_cast<const AZorvC4&>(A));
    }
    else if (InitialSetIsExactly<AZorvOrvaneSupplyDropBalloon>(A))
    {
        Set.AddAll("RemoteRole", "Role");
        InitialSetAddAttachmentGroup(Set);
        Set.Add("bDestroyed");
        InitialSetAddAttributeSetPair(Set);
        Set.AddAll("MinimalReplicationProxy.Health", "MinimalReplicationProxy.MaxHealth");
    }
    else if (InitialSetIsExactly<AZorvOrvaneZipline>(A))
        Set.AddAll({"RemoteRole", "Role", "StartPosition", "EndPosition", "bInitialized"});
    else if (InitialSetIsExactly<AZorvVendingMachine>(A))
        Set.AddAll({"RemoteRole", "Role", "bUseInstanceLootValueOverrides", "ItemCollections", "ActiveInputItem",
                    "OverrideVendingMachineRarity", "WasHit"});
    else if (InitialSetIsExactly<AZorvForagedItem>(A) && static_cast<const AZorvForagedItem&>(A).bGravity)
    {
        Set.AddAll("RemoteRole", "Role", "bResumeSimulation", "RepCollision");
        InitialSetWithDeployedExtras(Set, static_cast<const AZorvDeployedActor&>(A));
    }
    else if (InitialSetIsA<AZorvDeployedActor>(A))
    {
        Set.AddAll("RemoteRole", "Role");
        InitialSetWithDeployedExtras(Set, static_cast<const AZorvDeployedActor&>(A));
    }
    else if (InitialSetIsExactly<ABuildingTrap>(A))
    {
        const auto& Trap = static_cast<const ABuildingTrap&>(A);
        Set.AddAll({"RemoteRole", "Role", "bDestroyed", "bPlayerPlaced", "TrapData", "AttachedTo", "TrapLevel"});
        InitialSetWithTrapExtras(Set, Trap);
        InitialSetWithBuildingAttributeSet(Set, Trap);
    }
    else if (InitialSetIsExactly<AZorvHydrant>(A))
    {
        Set.AddAll({"RemoteRole", "Role", "HealthBarIndicatorDifficultyRating", "bDestroyed", "bPlayerPlaced",
                    "MinimalReplicationProxy.BuildTime", "MinimalReplicationProxy.RepairTime",
                    "MinimalReplicationProxy.Health", "MinimalReplicationProxy.MaxHealth",
                    "ProxyGameplayCueDamagePhysical.ProxyGameplayCueDamagePhysicalMagnitude", "CustomState"});
        InitialSetWithBuildingAttributeSet(Set, static_cast<const ABuildingActor&>(A));
    }
    else if (InitialSetIsA<ABuildingActor>(A))
    {
        InitialSetBuildingBySignal(Set, static_cast<const ABuildingActor&>(A));
    }
    else
    {
        Set.AddAll("RemoteRole", "Role");
    }
    return Set;
}

FReplicatedPropertySet UActorChannel::DisabledPropertiesFor(const RErederIzuravi& Settings)
{
    FReplicatedPropertySet Disabled;
    const std::string Value = Settings[ActorChannelSettings::RepDisable].value_or("");
    size_t Start = 0;
    while (Start <= Value.size())
    {
        size_t Comma = Value.find(',', Start);
        if (Comma == std::string::npos) Comma = Value.size();
        std::string_view Piece = std::string_view(Value).substr(Start, Comma - Start);
        while (!Piece.empty() && std::isspace(static_cast<unsigned char>(Piece.front()))) Piece.remove_prefix(1);
        while (!Piece.empty() && std::isspace(static_cast<unsigned char>(Piece.back()))) Piece.remove_suffix(1);
        if (!Piece.empty()) Disabled.Add(Piece);
        Start = Comma + 1;
    }
    return Disabled;
}

FReplicatedPropertySet UActorChannel::GetInitialReplicatedProperties(const AActor& InActor)
{
    FReplicatedPropertySet Set = GetInitialReplicatedPropertiesCore(InActor);
    const RErederIzuravi& Settings = InActor.WorldOptions();
    if (!Settings[ActorChannelSettings::RepDisable]) return Set;
    const FReplicatedPropertySet Disabled = DisabledPropertiesFor(Settings);
    if (Disabled.IsEmpty()) return Set;
    const std::string_view ClassName = ActorChannelWriters::ServerClassName(&InActor);
    std::vector<std::string> Dropped;
    for (const std::string& Name : Set)
        if (Disabled.Contains(Name) || Disabled.Contains(fmt::format("{}:{}", ClassName, Name))) Dropped.push_back(Name);
    if (Dropped.empty()) return Set;
    for (const std::string& Name : Dropped) Set.Remove(Name);
    const std::string Joined = fmt::format("{}", fmt::join(Dropped, ", "));
    Log::Format("GetInitialReplicatedProperties: REP_DISABLE dropped [{}] from {}", Joined, ClassName);
    FRepDisableLog::Append(ClassName, Joined);
    return Set;
}

bool UActorChannel::EnvAttachPawn(const AActor& InActor)
{
    // Exactly "1": the game mode reads the same key as an integer.
    const std::string* Value = InActor.WorldOptions().TextOf(GameModeSettings::BusAttachPawn);
    return Value != nullptr && *Value == "1";
}

} // namespace vorel
