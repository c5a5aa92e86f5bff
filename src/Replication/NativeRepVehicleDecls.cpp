// The driveable vehicle and the ball vehicle, and the layouts that are not
// actors: the ability-system component, the vehicle seat component with its
// seat elements, the zipline motor and health bar components and the jetpack
// ability instance. Own entries in the client's handle order and the value
// source of every modelled entry.
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvHealthBarComponent.h"
#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Game/Vehicles/ZiplineMotorComponent.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"
#include "Replication/InitialSetGroups.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Actor.h"
#include "World/Pawn.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow VehiclePropsRows[] = {
    {16, "RemoteViewPitch", K::Bool, 0, R::Placeholder},
    {17, "PlayerState", K::Bool, 0, R::Placeholder},
    {18, "Controller", K::Bool, 0, R::Placeholder},
    {19, "SafeTeleportInfo.Location", K::Bool, 0, R::Placeholder},
    {20, "SafeTeleportInfo.Rotation", K::Bool, 0, R::Placeholder},
    {21, "GravityMultiplier", K::Bool, 0, R::Placeholder},
    {22, "bHasDriver", K::Bool, 0, R::Modelled},
    {23, "EmptyDriverInputState.ForwardAlpha", K::Bool, 0, R::Placeholder},
    {24, "EmptyDriverInputState.RightAlpha", K::Bool, 0, R::Placeholder},
    {25, "EmptyDriverInputState.PitchAlpha", K::Bool, 0, R::Placeholder},
    {26, "EmptyDriverInputState.LookUpDelta", K::Bool, 0, R::Placeholder},
    {27, "EmptyDriverInputState.TurnDelta", K::Bool, 0, R::Placeholder},
    {28, "EmptyDriverInputState.SteerAlpha", K::Bool, 0, R::Placeholder},
    {29, "EmptyDriverInputState.GravityOffset", K::Bool, 0, R::Placeholder},
    {30, "EmptyDriverInputState.MovementDir", K::Bool, 0, R::Placeholder},
    {31, "EmptyDriverInputState.bIgnoreForwardInAir", K::Bool, 0, R::Placeholder},
    {32, "EmptyDriverInputState.bIsBraking", K::Bool, 0, R::Placeholder},
    {33, "EmptyDriverInputState.bIsHonking", K::Bool, 0, R::Placeholder},
    {34, "EmptyDriverInputState.bIsJumping", K::Bool, 0, R::Placeholder},
    {35, "EmptyDriverInputState.bIsSprinting", K::Bool, 0, R::Placeholder},
    {36, "EmptyDriverInputState.bMovementModifier0", K::Bool, 0, R::Placeholder},
    {37, "EmptyDriverInputState.bMovementModifier1", K::Bool, 0, R::Placeholder},
    {38, "EmptyDriverInputState.bMovementModifier2", K::Bool, 0, R::Placeholder},
    {39, "VehicleAttributes.FrontLateralFrictionScale", K::Bool, 0, R::Placeholder},
    {40, "VehicleAttributes.RearLateralFrictionScale", K::Bool, 0, R::Placeholder},
    {41, "VehicleAttributes.BrakeForceTractionScale", K::Bool, 0, R::Placeholder},
    {42, "VehicleAttributes.ForwardForceTractionScale", K::Bool, 0, R::Placeholder},
    {43, "VehicleAttributes.SlopeAntigravityScale", K::Bool, 0, R::Placeholder},
    {44, "VehicleAttributes.TopSpeedScale", K::Bool, 0, R::Placeholder},
    {45, "VehicleAttributes.VehicleGravityScale", K::Bool, 0, R::Placeholder},
    {46, "IgnoredBuildingActors", K::Bool, 0, R::Placeholder},
    {47, "CorrectTargetOrientation.UpVector", K::Vector, 0, R::Modelled},
    {48, "CorrectTargetOrientation.ForwardVector", K::Vector, 0, R::Modelled},
    {49, "CorrectTargetOrientation.Location", K::Vector, 0, R::Modelled},
    {50, "AbilitySystemComponent", K::Bool, 0, R::Placeholder},
    {51, "HealthSet", K::Bool, 0, R::Placeholder},
    {52, "bPendingDeath", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow OctopusVehiclePropsRows[] = {
    {53, "SurfaceTypeVehicleOn", K::ByteEnum, 0, R::Placeholder},
    {54, "ReplicatedAttachState.Component", K::ObjectRef, 0, R::Modelled},
    {55, "ReplicatedAttachState.LocalLocation", K::VectorQuantize100, 0, R::Modelled},
    {56, "ReplicatedAttachState.LocalNormal", K::VectorQuantize100, 0, R::Modelled},
    {57, "NetTowhookAimDir", K::Bool, 0, R::Placeholder},
};
constexpr FRepDeclRow AbilitySystemComponentPropsRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "SimulatedTasks", K::EmptyDynamicArray, 0, R::Placeholder},
    {4, "SpawnedAttributes", K::ObjectRefArray, 0, R::Modelled},
    {5, "ClientDebugStrings", K::EmptyDynamicArray, 0, R::Placeholder},
    {6, "ServerDebugStrings", K::EmptyDynamicArray, 0, R::Placeholder},
    {7, "OwnerActor", K::ObjectRef, 0, R::Modelled},
    {8, "AvatarActor", K::ObjectRef, 0, R::Modelled},
    {9, "ActivatableAbilities.Items", K::EmptyDynamicArray, 0, R::Placeholder},
    {10, "ActivatableAbilities.Owner", K::ObjectRef, 0, R::Placeholder},
    {11, "RepAnimMontageInfo.AnimMontage", K::ObjectRef, 0, R::Placeholder},
    {12, "RepAnimMontageInfo.PlayRate", K::Float, 0, R::Placeholder},
    {13, "RepAnimMontageInfo.Position", K::Float, 0, R::Placeholder},
    {14, "RepAnimMontageInfo.BlendTime", K::Float, 0, R::Placeholder},
    {15, "RepAnimMontageInfo.NextSectionID", K::ByteEnum, 0, R::Placeholder},
    {16, "RepAnimMontageInfo.bSkipPlayRate", K::Bool, 0, R::Placeholder},
    {17, "RepAnimMontageInfo.ForcePlayBit", K::Bool, 0, R::Placeholder},
    {18, "RepAnimMontageInfo.IsStopped", K::Bool, 0, R::Placeholder},
    {19, "RepAnimMontageInfo.SkipPositionCorrection", K::Bool, 0, R::Placeholder},
    {20, "RepAnimMontageInfo.PredictionKey", K::StructAtomic, 0, R::Placeholder},
    {21, "ActiveGameplayEffects.GameplayEffects_Internal", K::EmptyDynamicArray, 0, R::Placeholder},
    {22, "ActiveGameplayEffects.ApplicationImmunityQueryEffects", K::EmptyDynamicArray, 0, R::Placeholder},
    {23, "ActiveGameplayCues.GameplayCues", K::EmptyDynamicArray, 0, R::Placeholder},
    {24, "ActiveGameplayCues.Owner", K::ObjectRef, 0, R::Placeholder},
    {25, "MinimalReplicationGameplayCues.GameplayCues", K::EmptyDynamicArray, 0, R::Placeholder},
    {26, "MinimalReplicationGameplayCues.Owner", K::ObjectRef, 0, R::Placeholder},
    {27, "BlockedAbilityBindings", K::EmptyDynamicArray, 0, R::Placeholder},
    {28, "MinimalReplicationTags", K::MinimalTagCountMap, 0, R::Modelled},
};
constexpr FRepDeclRow VehicleSeatComponentPropsRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "PlayerSlots", K::StructArray, 0, R::Modelled},
};
constexpr FRepDeclRow VehicleSeatPropsRows[] = {
    {1, "SeatSocket", K::Name, 0, R::Placeholder},
    {2, "SeatChoiceSocket", K::Name, 0, R::Placeholder},
    {3, "SeatIndicatorSocket", K::Name, 0, R::Placeholder},
    {4, "SeatChoiceDisplayText", K::Text, 0, R::Placeholder},
    {5, "SeatCollision", K::Name, 0, R::Placeholder},
    {6, "ExitSockets", K::EmptyDynamicArray, 0, R::Placeholder},
    {7, "ShootingCone.YawConstraint", K::Float, 0, R::Placeholder},
    {8, "ShootingCone.PitchConstraint", K::Float, 0, R::Placeholder},
    {9, "SoundOnEnter", K::ObjectRef, 0, R::Placeholder},
    {10, "SoundOnExit", K::ObjectRef, 0, R::Placeholder},
    {11, "bCanEmote", K::Bool, 0, R::Placeholder},
    {12, "bForceCrouch", K::Bool, 0, R::Placeholder},
    {13, "bIsSelectable", K::Bool, 0, R::Placeholder},
    {14, "bPlayEnterSoundForTransition", K::Bool, 0, R::Placeholder},
    {15, "bPlayExitSoundForTransition", K::Bool, 0, R::Placeholder},
    {16, "bUseGroundMotion", K::Bool, 0, R::Placeholder},
    {17, "bUseVehicleIsOnGround", K::Bool, 0, R::Placeholder},
    {18, "ActorSpaceCameraOffset", K::Vector, 0, R::Placeholder},
    {19, "VehicleSpaceCameraOffset", K::Vector, 0, R::Placeholder},
    {20, "SlopeCompensationCameraOffset", K::Float, 0, R::Placeholder},
    {21, "StandingFiringOffset", K::Vector, 0, R::Placeholder},
    {22, "CrouchingFiringOffset", K::Vector, 0, R::Placeholder},
    {23, "EmoteOffset", K::Vector, 0, R::Placeholder},
    {24, "Player", K::ObjectRef, 0, R::Modelled},
    {25, "PlayerEntryTime", K::Float, 0, R::Placeholder},
    {26, "bConstrainPawnToSeatTransform", K::Bool, 0, R::Placeholder},
    {27, "bOffsetPlayerRelativeAttachLocation", K::Bool, 0, R::Placeholder},
    {28, "bUseExitTimer", K::Bool, 0, R::Placeholder},
    {29, "WeaponComponent", K::ObjectRef, 0, R::Placeholder},
    {30, "CameraPitchConstraint", K::Float, 0, R::Placeholder},
    {31, "CameraYawConstraint", K::Float, 0, R::Placeholder},
};
constexpr FRepDeclRow ZiplineMotorComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "AttachParent", K::ObjectRef, 0, R::Placeholder},
    {4, "AttachSocketName", K::Name, 0, R::Placeholder},
    {5, "AttachChildren", K::EmptyDynamicArray, 0, R::Placeholder},
    {6, "RelativeLocation", K::Vector, 0, R::Placeholder},
    {7, "RelativeRotation", K::Rotator, 0, R::Modelled},
    {8, "RelativeScale3D", K::Vector, 0, R::Placeholder},
    {9, "bAbsoluteLocation", K::Bool, 0, R::Placeholder},
    {10, "bAbsoluteRotation", K::Bool, 0, R::Placeholder},
    {11, "bAbsoluteScale", K::Bool, 0, R::Placeholder},
    {12, "bShouldBeAttached", K::Bool, 0, R::Placeholder},
    {13, "bVisible", K::Bool, 0, R::Placeholder},
    {14, "StaticMesh", K::ObjectRef, 0, R::Placeholder},
};
constexpr FRepDeclRow HealthBarComponentLayoutRows[] = {
    {1, "bReplicates", K::Bool, 0, R::Placeholder},
    {2, "bIsActive", K::Bool, 0, R::Placeholder},
    {3, "AttachParent", K::ObjectRef, 0, R::Placeholder},
    {4, "AttachSocketName", K::Name, 0, R::Placeholder},
    {5, "AttachChildren", K::EmptyDynamicArray, 0, R::Placeholder},
    {6, "RelativeLocation", K::Vector, 0, R::Placeholder},
    {7, "RelativeRotation", K::Rotator, 0, R::Placeholder},
    {8, "RelativeScale3D", K::Vector, 0, R::Placeholder},
    {9, "bAbsoluteLocation", K::Bool, 0, R::Placeholder},
    {10, "bAbsoluteRotation", K::Bool, 0, R::Placeholder},
    {11, "bAbsoluteScale", K::Bool, 0, R::Placeholder},
    {12, "bShouldBeAttached", K::Bool, 0, R::Placeholder},
    {13, "bVisible", K::Bool, 0, R::Placeholder},
    {14, "DisplayText", K::Bool, 0, R::Placeholder},
    {15, "bIsHealthBarVisible", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow JetpackAbilityLayoutRows[] = {
    {1, "ServerCurrentState", K::ByteEnum, 5, R::Modelled},
    {2, "bAbilityMarkedForPendingKill", K::Bool, 0, R::Placeholder},
};

const FRepDeclSource VehiclePropsSources[] = {
    VOREL_REP_BYTE("bHasDriver", AZorvOrvaneVehicle, Self.Driver.IsValid()),
    VOREL_REP_VECTOR("CorrectTargetOrientation.UpVector", AZorvOrvaneVehicle, Self.CorrectTargetOrientation.UpVector),
    VOREL_REP_VECTOR("CorrectTargetOrientation.ForwardVector", AZorvOrvaneVehicle,
                     Self.CorrectTargetOrientation.ForwardVector),
    VOREL_REP_VECTOR("CorrectTargetOrientation.Location", AZorvOrvaneVehicle, Self.CorrectTargetOrientation.Location),
    VOREL_REP_BYTE("bPendingDeath", AZorvOrvaneVehicle, Self.bPendingDeath),
};

const FRepDeclSource OctopusVehiclePropsSources[] = {
    VOREL_REP_OBJECT("ReplicatedAttachState.Component", AZorvOrvaneVehicle, Self.ReplicatedAttachState.Component.Get()),
    VOREL_REP_VECTOR("ReplicatedAttachState.LocalLocation", AZorvOrvaneVehicle, Self.ReplicatedAttachState.LocalLocation),
    VOREL_REP_VECTOR("ReplicatedAttachState.LocalNormal", AZorvOrvaneVehicle, Self.ReplicatedAttachState.LocalNormal),
};

const FRepDeclSource AbilitySystemComponentPropsSources[] = {
    VOREL_REP_OBJECTS("SpawnedAttributes", UZorvAbilitySystemComponent,
                      std::span<UObject* const>(Self.SpawnedAttributes)),
    VOREL_REP_OBJECT("OwnerActor", UZorvAbilitySystemComponent, Self.OwnerActor.Get()),
    VOREL_REP_OBJECT("AvatarActor", UZorvAbilitySystemComponent, Self.AvatarActor.Get()),
    VOREL_REP_SOURCE("MinimalReplicationTags", GetTagListValue, UZorvAbilitySystemComponent,
                     std::span<const std::string>(Self.MinimalReplicationTags)),
};

const FRepDeclSource VehicleSeatComponentPropsSources[] = {
    VOREL_REP_ELEMENTS("PlayerSlots", UZorvVehicleSeatComponent, FVehicleSeat,
                       std::span<const FVehicleSeat>(Self.Seats)),
};

const FRepDeclSource VehicleSeatPropsSources[] = {
    VOREL_REP_OBJECT("Player", FVehicleSeat, Self.Player.Get()),
};

const FRepDeclSource ZiplineMotorComponentSources[] = {
    VOREL_REP_ROTATOR("RelativeRotation", UZiplineMotorComponent, Self.RelativeRotation),
};

const FRepDeclSource HealthBarComponentSources[] = {
    VOREL_REP_BYTE("bIsHealthBarVisible", UZorvHealthBarComponent, Self.bIsHealthBarVisible),
};

const FRepDeclSource JetpackAbilitySources[] = {
    VOREL_REP_BYTE("ServerCurrentState", UGameplayAbilityInstance, Self.ServerCurrentState),
};


const FRepLayout& VehicleLayout(const AActor& Actor)
{
    static const FRepLayout& Plain = NativeRepLayouts::Tables().Layout("Vehicle");
    static const FRepLayout& Octopus = NativeRepLayouts::Tables().Layout("OctopusVehicle");
    return AZorvOrvaneVehicle::IsOctopus(static_cast<const AZorvOrvaneVehicle&>(Actor)) ? Octopus : Plain;
}

void VehicleInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    const auto& Vehicle = static_cast<const AZorvOrvaneVehicle&>(Actor);
    Set.AddAll("RemoteRole", "Role", "Owner", "bHasDriver", "bPendingDeath");
    if (AZorvOrvaneVehicle::IsOctopus(Vehicle))
        Set.AddAll("ReplicatedAttachState.Component", "ReplicatedAttachState.LocalLocation",
                   "ReplicatedAttachState.LocalNormal");
    if (Vehicle.ReplicatesMovement() && Vehicle.WorldOptions()[ActorChannelSettings::VehicleTrackPosition])
        InitialSetGroups::MovementPair(Set);
    if (Vehicle.CorrectingOrientation)
        Set.AddAll("CorrectTargetOrientation.UpVector", "CorrectTargetOrientation.ForwardVector",
                   "CorrectTargetOrientation.Location");
}

} // namespace

void DeclareVehicles(FRepDeclBuilder& B)
{
    using T = EReplicatedClassTrait;
    const auto& Vehicle = B.Join("VehicleProps", B.List("ActorProps"),
                                 BuildRepDeclList("VehicleProps", 16, VehiclePropsRows, VehiclePropsSources));
    const auto& Octopus =
        B.Join("OctopusVehicleProps", Vehicle,
               BuildRepDeclList("OctopusVehicleProps", 53, OctopusVehiclePropsRows, OctopusVehiclePropsSources));
    const auto& AbilitySystem =
        B.Own("AbilitySystemComponentProps", BuildRepDeclList("AbilitySystemComponentProps", 1,
                                                              AbilitySystemComponentPropsRows,
                                                              AbilitySystemComponentPropsSources));
    const auto& Seats = B.Own("VehicleSeatProps",
                              BuildRepDeclList("VehicleSeatProps", 1, VehicleSeatPropsRows, VehicleSeatPropsSources));
    const FRepDeclElements SeatElements[] = {{"PlayerSlots", &Seats}};
    const auto& SeatComponent =
        B.Own("VehicleSeatComponentProps", BuildRepDeclList("VehicleSeatComponentProps", 1,
                                                            VehicleSeatComponentPropsRows,
                                                            VehicleSeatComponentPropsSources, SeatElements));

    B.Layout("Vehicle", Vehicle, 52);
    B.Layout("OctopusVehicle", Octopus, 57);
    B.Layout("AbilitySystemComponent", AbilitySystem, 28);
    B.Layout("VehicleSeatComponent", SeatComponent, 3);
    B.Layout("ZiplineMotorComponent",
             B.Own("ZiplineMotorComponentProps", BuildRepDeclList("ZiplineMotorComponent", 1,
                                                                  ZiplineMotorComponentLayoutRows,
                                                                  ZiplineMotorComponentSources)),
             14);
    B.Layout("HealthBarComponent",
             B.Own("HealthBarComponentProps", BuildRepDeclList("HealthBarComponent", 1, HealthBarComponentLayoutRows,
                                                               HealthBarComponentSources)),
             15);
    B.Layout("JetpackAbility",
             B.Own("JetpackAbilityProps",
                   BuildRepDeclList("JetpackAbility", 1, JetpackAbilityLayoutRows, JetpackAbilitySources)),
             2);

    // The driver's client moves the vehicle, and it is updated less often far away.
    B.Class(ReplicatedClassDecl<AZorvOrvaneVehicle, AActor>(
        FReplicatedClassDecl{.PickLayout = &VehicleLayout, .InitialSet = &VehicleInitialSet}
            .With(T::DistanceScaled)
            .With(T::MovedByOwner)));
}

} // namespace vorel::RepDecl
