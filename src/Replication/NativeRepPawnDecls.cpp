// The pawn, the mech and the fiend: their own entries in the client's handle
// order and the value source of every modelled entry. The pawn list is the
// head of the mech's and, cut at 86, of the fiend's; its sources accept any
// pawn, the mech's own entries from 233 on only a mech.
#include "Channels/Actor/ActorChannelSettings.h"
#include "Replication/NativeRepDecl.h"

#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Abilities/ZorvAttributeSet.h"
#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Vehicles/BGAOstrichShieldBubble.h"
#include "Game/Vehicles/ZorvMechVehicle.h"
#include "Replication/InitialSetGroups.h"
#include "World/Controller.h"
#include "World/CosmeticVariantChannel.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <optional>
#include <string>

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow PawnPropsRows[] = {
    {16, "RemoteViewPitch", K::ByteEnum, 256, R::Modelled},
    {17, "PlayerState", K::ObjectRef, 0, R::Modelled},
    {18, "Controller", K::ObjectRef, 0, R::Modelled},
    {19, "ReplicatedBasedMovement.MovementBase", K::ObjectRef, 0, R::Modelled},
    {20, "ReplicatedBasedMovement.BoneName", K::Name, 0, R::Modelled},
    {21, "ReplicatedBasedMovement.Location", K::VectorQuantize100, 0, R::Modelled},
    {22, "ReplicatedBasedMovement.Rotation", K::Rotator, 0, R::Modelled},
    {23, "ReplicatedBasedMovement.bServerHasBaseComponent", K::Bool, 0, R::Modelled},
    {24, "ReplicatedBasedMovement.bRelativeRotation", K::Bool, 0, R::Modelled},
    {25, "ReplicatedBasedMovement.bServerHasVelocity", K::Bool, 0, R::Modelled},
    {26, "AnimRootMotionTranslationScale", K::Bool, 0, R::Placeholder},
    {27, "ReplicatedServerLastTransformUpdateTimeStamp", K::Float, 0, R::Modelled},
    {28, "ReplayLastTransformUpdateTimeStamp", K::Bool, 0, R::Placeholder},
    {29, "ReplicatedMovementMode", K::ByteEnum, 256, R::Modelled},
    {30, "bIsCrouched", K::Bool, 0, R::Modelled},
    {31, "bProxyIsJumpForceApplied", K::Bool, 0, R::Placeholder},
    {32, "JumpMaxHoldTime", K::Bool, 0, R::Placeholder},
    {33, "JumpMaxCount", K::Bool, 0, R::Placeholder},
    {34, "RepRootMotion.bIsActive", K::Bool, 0, R::Placeholder},
    {35, "RepRootMotion.AnimMontage", K::Bool, 0, R::Placeholder},
    {36, "RepRootMotion.Position", K::Bool, 0, R::Placeholder},
    {37, "RepRootMotion.Location", K::Bool, 0, R::Placeholder},
    {38, "RepRootMotion.Rotation", K::Bool, 0, R::Placeholder},
    {39, "RepRootMotion.MovementBase", K::Bool, 0, R::Placeholder},
    {40, "RepRootMotion.MovementBaseBoneName", K::Bool, 0, R::Placeholder},
    {41, "RepRootMotion.bRelativePosition", K::Bool, 0, R::Placeholder},
    {42, "RepRootMotion.bRelativeRotation", K::Bool, 0, R::Placeholder},
    {43, "RepRootMotion.AuthoritativeRootMotion", K::Bool, 0, R::Placeholder},
    {44, "RepRootMotion.Acceleration", K::Bool, 0, R::Placeholder},
    {45, "RepRootMotion.LinearVelocity", K::Bool, 0, R::Placeholder},
    {46, "bIgnoreNextFallingDamage", K::Bool, 0, R::Placeholder},
    {47, "bIsDying", K::Bool, 0, R::Modelled},
    {48, "bIsHiddenForDeath", K::Bool, 0, R::Placeholder},
    {49, "bIsKnockedback", K::Bool, 0, R::Placeholder},
    {50, "bIsStaggered", K::Bool, 0, R::Placeholder},
    {51, "bIsInvulnerable", K::Bool, 0, R::Placeholder},
    {52, "bMovingEmote", K::Bool, 0, R::Modelled},
    {53, "bMovingEmoteForwardOnly", K::Bool, 0, R::Modelled},
    {54, "bSpotted", K::Bool, 0, R::Placeholder},
    {55, "bWeaponActivated", K::Bool, 0, R::Placeholder},
    {56, "bWeaponHolstered", K::Bool, 0, R::Modelled},
    {57, "bIsDBNO", K::Bool, 0, R::Placeholder},
    {58, "CurrentMovementStyle", K::ByteEnum, 6, R::Modelled},
    {59, "TeleportCounter", K::Bool, 0, R::Placeholder},
    {60, "StormShieldComponent", K::Bool, 0, R::Placeholder},
    {61, "PawnUniqueID", K::Bool, 0, R::Placeholder},
    {62, "CurrentWeapon", K::ObjectRef, 0, R::Modelled},
    {63, "SpawnImmunityTime", K::Float, 0, R::Placeholder},
    {64, "bIsStunned", K::Bool, 0, R::Placeholder},
    {65, "PushMomentum", K::VectorQuantize, 0, R::Modelled},
    {66, "LocalSpin", K::Float, 0, R::Placeholder},
    {67, "DamageZoneActiveBitMask", K::ByteEnum, 0, R::Placeholder},
    {68, "JumpFlashCountPacked", K::ByteEnum, 256, R::Modelled},
    {69, "LandingFlashCountPacked", K::ByteEnum, 256, R::Modelled},
    {70, "LastReplicatedEmoteExecuted", K::ObjectRef, 0, R::Modelled},
    {71, "EmoteWalkSpeed", K::Float, 0, R::Modelled},
    {72, "VocalChords", K::Bool, 0, R::Placeholder},
    {73, "DisplayName", K::Bool, 0, R::Placeholder},
    {74, "CurrentCalloutTag", K::Bool, 0, R::Placeholder},
    {75, "CurrentSentence.SpeechAudio.Audio", K::Bool, 0, R::Placeholder},
    {76, "CurrentSentence.SpeechAudio.Handle.FeedbackBank", K::Bool, 0, R::Placeholder},
    {77, "CurrentSentence.SpeechAudio.Handle.EventName", K::Bool, 0, R::Placeholder},
    {78, "CurrentSentence.SpeechAudio.Handle.bReadOnly", K::Bool, 0, R::Placeholder},
    {79, "CurrentSentence.SpeechAudio.Handle.bBankDefined", K::Bool, 0, R::Placeholder},
    {80, "CurrentSentence.SpeechAudio.Handle.BroadcastFilterOverride", K::Bool, 0, R::Placeholder},
    {81, "CurrentSentence.SpeechText", K::Bool, 0, R::Placeholder},
    {82, "CurrentSentence.TalkingHeadTexture", K::Bool, 0, R::Placeholder},
    {83, "CurrentSentence.TalkingHeadTitle", K::Bool, 0, R::Placeholder},
    {84, "CurrentSentence.AnimMontage", K::Bool, 0, R::Placeholder},
    {85, "CurrentSentence.PostSentenceDelay", K::Bool, 0, R::Placeholder},
    {86, "CurrentSentence.DisplayDuration", K::Bool, 0, R::Placeholder},
    {87, "VehicleInputStateReliable.bIgnoreForwardInAir", K::Bool, 0, R::Placeholder},
    {88, "VehicleInputStateReliable.bIsBraking", K::Bool, 0, R::Placeholder},
    {89, "VehicleInputStateReliable.bIsHonking", K::Bool, 0, R::Placeholder},
    {90, "VehicleInputStateReliable.bIsJumping", K::Bool, 0, R::Placeholder},
    {91, "VehicleInputStateReliable.bIsSprinting", K::Bool, 0, R::Placeholder},
    {92, "VehicleInputStateReliable.bMovementModifier0", K::Bool, 0, R::Placeholder},
    {93, "VehicleInputStateReliable.bMovementModifier1", K::Bool, 0, R::Placeholder},
    {94, "VehicleInputStateReliable.bMovementModifier2", K::Bool, 0, R::Placeholder},
    {95, "bIsNearSafeZoneEdge", K::Bool, 0, R::Modelled},
    {96, "bIsTargeting", K::Bool, 0, R::Modelled},
    {97, "StasisMode", K::Bool, 0, R::Placeholder},
    {98, "BuildingState", K::ByteEnum, 3, R::Modelled},
    {99, "AccelerationZPack", K::Bool, 0, R::Placeholder},
    {100, "bIsInWaterVolume", K::Bool, 0, R::Placeholder},
    {101, "CachedTeamControllingRC", K::Bool, 0, R::Placeholder},
    {102, "BalloonActiveCount", K::Bool, 0, R::Placeholder},
    {103, "bIsSkydiving", K::Bool, 0, R::Modelled},
    {104, "bIsParachuteOpen", K::Bool, 0, R::Modelled},
    {105, "bIsParachuteForcedOpen", K::Bool, 0, R::Modelled},
    {106, "bIsSkydivingFromBus", K::Bool, 0, R::Modelled},
    {107, "bIsSkydivingFromLaunchPad", K::Bool, 0, R::Modelled},
    {108, "bReplicatedIsInVortex", K::Bool, 0, R::Modelled},
    {109, "bInGliderRedeploy", K::Bool, 0, R::Modelled},
    {110, "bIsProxySimulationTimedOut", K::Bool, 0, R::Placeholder},
    {111, "bIsSlopeSliding", K::Bool, 0, R::Placeholder},
    {112, "bReplicatedIsInSlipperyMovement", K::Bool, 0, R::Placeholder},
    {113, "bIsPlayingEmote", K::Bool, 0, R::Placeholder},
    {114, "bIsRespawning", K::Bool, 0, R::Placeholder},
    {115, "bIsUsingJetpack", K::Bool, 0, R::Placeholder},
    {116, "bStartedInteractSearch", K::Bool, 0, R::Placeholder},
    {117, "bIsRespawningInAir", K::Bool, 0, R::Placeholder},
    {118, "VehicleInputStateUnreliable.ForwardAlpha", K::Bool, 0, R::Placeholder},
    {119, "VehicleInputStateUnreliable.RightAlpha", K::Bool, 0, R::Placeholder},
    {120, "VehicleInputStateUnreliable.PitchAlpha", K::Bool, 0, R::Placeholder},
    {121, "VehicleInputStateUnreliable.LookUpDelta", K::Bool, 0, R::Placeholder},
    {122, "VehicleInputStateUnreliable.TurnDelta", K::Bool, 0, R::Placeholder},
    {123, "VehicleInputStateUnreliable.SteerAlpha", K::Bool, 0, R::Placeholder},
    {124, "VehicleInputStateUnreliable.GravityOffset", K::Bool, 0, R::Placeholder},
    {125, "VehicleInputStateUnreliable.MovementDir", K::Bool, 0, R::Placeholder},
    {126, "bIsInAnyStorm", K::Bool, 0, R::Modelled},
    {127, "bIsInsideSafeZone", K::Bool, 0, R::Modelled},
    {128, "ZiplineState.Zipline", K::ObjectRef, 0, R::Modelled},
    {129, "ZiplineState.bIsZiplining", K::Bool, 0, R::Modelled},
    {130, "ZiplineState.bJumped", K::Bool, 0, R::Modelled},
    {131, "ZiplineState.AuthoritativeValue", K::Int, 0, R::Modelled},
    {132, "ZiplineState.SocketOffset", K::Vector, 0, R::Modelled},
    {133, "bCanPredictJumpApex", K::Bool, 0, R::Placeholder},
    {134, "VehicleStateRep.Vehicle", K::ObjectRef, 0, R::Modelled},
    {135, "VehicleStateRep.VehicleApexZ", K::Float, 0, R::Modelled},
    {136, "VehicleStateRep.SeatIndex", K::ByteEnum, 256, R::Modelled},
    {137, "VehicleStateRep.ExitSocketIndex", K::ByteEnum, 256, R::Modelled},
    {138, "VehicleStateRep.bOverrideVehicleExit", K::Bool, 0, R::Modelled},
    {139, "VehicleStateRep.SeatTransitionVector", K::StructAtomic, 0, R::Placeholder},
    {140, "VehicleStateRep.EntryTime", K::Float, 0, R::Modelled},
    {141, "PossessedProp", K::ObjectRef, 0, R::Modelled},
    {142, "CosmeticLoadout.BannerIconId", K::Bool, 0, R::Placeholder},
    {143, "CosmeticLoadout.BannerColorId", K::Bool, 0, R::Placeholder},
    {144, "CosmeticLoadout.SkyDiveContrail", K::Bool, 0, R::Placeholder},
    {145, "CosmeticLoadout.Glider", K::ObjectRef, 0, R::Modelled},
    {146, "CosmeticLoadout.Pickaxe", K::ObjectRef, 0, R::Modelled},
    {147, "CosmeticLoadout.bIsDefaultCharacter", K::Bool, 0, R::Placeholder},
    {148, "CosmeticLoadout.Character", K::ObjectRef, 0, R::Modelled},
    {149, "CosmeticLoadout.CharacterVariantChannels", K::StructArray, 0, R::Modelled},
    {150, "CosmeticLoadout.bForceUpdateVariants", K::Bool, 0, R::Modelled},
    {151, "CosmeticLoadout.Hat", K::Bool, 0, R::Placeholder},
    {152, "CosmeticLoadout.Backpack", K::ObjectRef, 0, R::Modelled},
    {153, "CosmeticLoadout.LoadingScreen", K::Bool, 0, R::Placeholder},
    {154, "CosmeticLoadout.BattleBus", K::Bool, 0, R::Placeholder},
    {155, "CosmeticLoadout.VehicleDecoration", K::Bool, 0, R::Placeholder},
    {156, "CosmeticLoadout.CallingCard", K::Bool, 0, R::Placeholder},
    {157, "CosmeticLoadout.MapMarker", K::Bool, 0, R::Placeholder},
    {158, "CosmeticLoadout.Dances", K::Bool, 0, R::Placeholder},
    {159, "CosmeticLoadout.VictoryPose", K::Bool, 0, R::Placeholder},
    {160, "CosmeticLoadout.MusicPack", K::Bool, 0, R::Placeholder},
    {161, "CosmeticLoadout.ItemWrapOverride", K::Bool, 0, R::Placeholder},
    {162, "CosmeticLoadout.ItemWraps", K::Bool, 0, R::Placeholder},
    {163, "CosmeticLoadout.CharmOverride", K::Bool, 0, R::Placeholder},
    {164, "CosmeticLoadout.Charms", K::Bool, 0, R::Placeholder},
    {165, "CosmeticLoadout.PetSkin", K::Bool, 0, R::Placeholder},
    {166, "RepCharPartAnimMontageInfo.CharPartMontages", K::Bool, 0, R::Placeholder},
    {167, "RepCharPartAnimMontageInfo.PawnMontage", K::Bool, 0, R::Placeholder},
    {168, "RepCharPartAnimMontageInfo.bPlayBit", K::Bool, 0, R::Placeholder},
    {169, "ClientObservedStats.MyStatManager", K::Bool, 0, R::Placeholder},
    {170, "ClientObservedStats.ObservedStats", K::Bool, 0, R::Placeholder},
    {171, "AnimBPOverride", K::ObjectRef, 0, R::Modelled},
    {172, "FootstepBankOverride", K::ObjectRef, 0, R::Modelled},
    {173, "PackedReplicatedSlopeAngles", K::Bool, 0, R::Placeholder},
    {174, "PlayerStatus", K::Bool, 0, R::Placeholder},
    {175, "AccelerationPack", K::UInt16, 0, R::Modelled},
    {176, "RepAnimMontageInfo.AnimMontage", K::ObjectRef, 0, R::Modelled},
    {177, "RepAnimMontageInfo.PlayRate", K::Float, 0, R::Modelled},
    {178, "RepAnimMontageInfo.Position", K::Float, 0, R::Modelled},
    {179, "RepAnimMontageInfo.BlendTime", K::Float, 0, R::Modelled},
    {180, "RepAnimMontageInfo.NextSectionID", K::Bool, 0, R::Placeholder},
    {181, "RepAnimMontageInfo.bSkipPlayRate", K::Bool, 0, R::Placeholder},
    {182, "RepAnimMontageInfo.ForcePlayBit", K::Bool, 0, R::Modelled},
    {183, "RepAnimMontageInfo.IsStopped", K::Bool, 0, R::Modelled},
    {184, "RepAnimMontageInfo.SkipPositionCorrection", K::Bool, 0, R::Modelled},
    {185, "RepAnimMontageInfo.PredictionKey", K::Bool, 0, R::Placeholder},
    {186, "RepAnimMontageStartSection", K::Bool, 0, R::Placeholder},
};
constexpr FRepDeclRow QtlVariantChannelInfoPropsRows[] = {
    {1, "VariantChannelTag", K::GameplayTag, 0, R::Modelled},
    {2, "ActiveVariantTag", K::GameplayTag, 0, R::Modelled},
    {3, "OwnedVariantTags", K::GameplayTagContainer, 0, R::NoSource},
    {4, "ItemVariantIsUsedFor", K::ObjectRef, 0, R::Modelled},
};
constexpr FRepDeclRow MechPropsRows[] = {
    {187, "bNetMovementPrioritized", K::Bool, 0, R::Placeholder},
    {188, "LandingMontagePair.Montage1", K::Bool, 0, R::Placeholder},
    {189, "LandingMontagePair.Montage2", K::Bool, 0, R::Placeholder},
    {190, "LandingMontagePair.Section1", K::Bool, 0, R::Placeholder},
    {191, "LandingMontagePair.Section2", K::Bool, 0, R::Placeholder},
    {192, "LandingMontagePair.RepIndex", K::Bool, 0, R::Placeholder},
    {193, "bParachuteLockedOpen", K::Bool, 0, R::Placeholder},
    {194, "AttachmentMesh.SkeletalMesh", K::Bool, 0, R::Placeholder},
    {195, "AttachmentMesh.AnimBP", K::Bool, 0, R::Placeholder},
    {196, "VortexParams.GravityFloorAltitude", K::Float, 0, R::Modelled},
    {197, "VortexParams.GravityFloorWidth", K::Float, 0, R::Modelled},
    {198, "VortexParams.GravityFloorGravityScalar", K::Float, 0, R::Modelled},
    {199, "VortexParams.GravityFloorTerminalVelocity", K::Float, 0, R::Modelled},
    {200, "ReplicatedSkyTube", K::Bool, 0, R::Placeholder},
    {201, "PetState", K::Bool, 0, R::Placeholder},
    {202, "GliderOverrideStack", K::ObjectRefArray, 0, R::Modelled},
    {203, "RemoteViewData32", K::Int, 0, R::Modelled},
    {204, "ControlledRCPawn", K::Bool, 0, R::Placeholder},
    {205, "StoredControlRotation", K::Bool, 0, R::Placeholder},
    {206, "ItemInteractionActor", K::Bool, 0, R::Placeholder},
    {207, "DBNORevivalStacking", K::Bool, 0, R::Placeholder},
    {208, "ItemSpecialActorID", K::Bool, 0, R::Placeholder},
    {209, "ItemSpecialActorCategoryTag", K::Bool, 0, R::Placeholder},
    {210, "CapsuleRadiusOrvane", K::Bool, 0, R::Placeholder},
    {211, "CapsuleHalfHeightOrvane", K::Float, 0, R::Modelled},
    {212, "MeshHeightAdjustOrvane", K::Float, 0, R::Modelled},
    {213, "AttributeReplicationProxy.WalkSpeed", K::Float, 0, R::Modelled},
    {214, "AttributeReplicationProxy.RunSpeed", K::Float, 0, R::Modelled},
    {215, "AttributeReplicationProxy.SprintSpeed", K::Float, 0, R::Modelled},
    {216, "AttributeReplicationProxy.FlySpeed", K::Float, 0, R::Modelled},
    {217, "AttributeReplicationProxy.CrouchedRunSpeed", K::Float, 0, R::Modelled},
    {218, "AttributeReplicationProxy.CrouchedSprintSpeed", K::Float, 0, R::Modelled},
    {219, "ReplayRepAnimMontageInfo.AnimMontage", K::Bool, 0, R::Placeholder},
    {220, "ReplayRepAnimMontageInfo.PlayRate", K::Bool, 0, R::Placeholder},
    {221, "ReplayRepAnimMontageInfo.Position", K::Bool, 0, R::Placeholder},
    {222, "ReplayRepAnimMontageInfo.BlendTime", K::Bool, 0, R::Placeholder},
    {223, "ReplayRepAnimMontageInfo.NextSectionID", K::Bool, 0, R::Placeholder},
    {224, "ReplayRepAnimMontageInfo.bSkipPlayRate", K::Bool, 0, R::Placeholder},
    {225, "ReplayRepAnimMontageInfo.ForcePlayBit", K::Bool, 0, R::Placeholder},
    {226, "ReplayRepAnimMontageInfo.IsStopped", K::Bool, 0, R::Placeholder},
    {227, "ReplayRepAnimMontageInfo.SkipPositionCorrection", K::Bool, 0, R::Placeholder},
    {228, "ReplayRepAnimMontageInfo.PredictionKey", K::Bool, 0, R::Placeholder},
    {229, "SimulatedProxyGameplayCues", K::Bool, 0, R::Placeholder},
    {230, "FastReplicationMinimalReplicationTags", K::Bool, 0, R::Placeholder},
    {231, "EncryptedPawnReplayData", K::StructAtomic, 0, R::Placeholder},
    {232, "bIsCreativeGhostModeActivated", K::Bool, 0, R::Modelled},
    {233, "OverrideAbilitySystemComponent", K::ObjectRef, 0, R::Modelled},
    {234, "ShieldActor", K::ObjectRef, 0, R::Modelled},
    {235, "bChargingJump", K::Bool, 0, R::Modelled},
    {236, "bChargingRockets", K::Bool, 0, R::Modelled},
    {237, "bAutomaticallyFiringShotgun", K::Bool, 0, R::Placeholder},
    {238, "DetonationState", K::ByteEnum, 4, R::Modelled},
    {239, "bDashing", K::Bool, 0, R::Modelled},
    {240, "bKickRep", K::Bool, 0, R::Modelled},
};
constexpr FRepDeclRow RaduriPawnPropsRows[] = {
    {87, "AttributeReplicationProxy.Health", K::UInt16, 0, R::Modelled},
    {88, "AttributeReplicationProxy.MaxHealth", K::UInt16, 0, R::Modelled},
    {89, "RepSharedAnimInfo.AnimState", K::ByteEnum, 11, R::Modelled},
    {90, "RepSharedAnimInfo.MontageSectionToPlay", K::ByteEnum, 256, R::Modelled},
    {91, "RepSharedAnimInfo.AnimMontage", K::ObjectRef, 0, R::Placeholder},
    {92, "SimulatedProxyGameplayCues", K::StructAtomic, 0, R::Placeholder},
    {93, "bFrozen", K::Bool, 0, R::Placeholder},
    {94, "bHasGoalActor", K::Bool, 0, R::Placeholder},
    {95, "bIsCharging", K::Bool, 0, R::Placeholder},
    {96, "bIsCowering", K::Bool, 0, R::Placeholder},
    {97, "bEnableBlockingCollisionWithOtherAI", K::Bool, 0, R::Placeholder},
    {98, "FastReplicationMinimalReplicationTags", K::StructAtomic, 0, R::Placeholder},
    {99, "FastReplicationMinimalGameplayCueProxy", K::StructAtomic, 0, R::Placeholder},
    {100, "AIDifficultyLevel", K::Float, 0, R::Placeholder},
    {101, "SpawnRift", K::ObjectRef, 0, R::Modelled},
    {102, "MinimapGoalByTagColorIndex", K::ByteEnum, 0, R::Placeholder},
    {103, "bCanLookAtGoal", K::Bool, 0, R::Placeholder},
    {104, "bIsSleeping", K::Bool, 0, R::Placeholder},
    {105, "bShouldStartSleeping", K::Bool, 0, R::Placeholder},
    {106, "bCanInteract", K::Bool, 0, R::Placeholder},
    {107, "MovementUrgency", K::ByteEnum, 0, R::Placeholder},
    {108, "AIType", K::ByteEnum, 6, R::Modelled},
};

std::optional<std::string_view> PawnDeclTag(const FName& Tag)
{
    if (Tag.IsNone()) return std::nullopt;
    return Tag.PlainText();
}

// The movement set of the pawn's player state; 0 for every speed without one.
template <float UZorvMovementSet::*Field>
float PawnDeclSpeed(const APawn& Pawn)
{
    const APlayerState* State = Pawn.PlayerState.Get();
    const UZorvMovementSet* Set = State != nullptr ? State->MovementSet : nullptr;
    return Set != nullptr ? Set->*Field : 0.0f;
}

const FRepDeclSource PawnPropsSources[] = {
    VOREL_REP_BYTE("RemoteViewPitch", APawn, Self.RemoteViewPitch),
    VOREL_REP_OBJECT("PlayerState", APawn, Self.PlayerState.Get()),
    VOREL_REP_OBJECT("Controller", APawn, Self.Controller.Get()),
    VOREL_REP_OBJECT("ReplicatedBasedMovement.MovementBase", APawn, Self.ReplicatedBasedMovement.MovementBase.Get()),
    VOREL_REP_NAME("ReplicatedBasedMovement.BoneName", APawn, Self.ReplicatedBasedMovement.BoneName),
    VOREL_REP_VECTOR("ReplicatedBasedMovement.Location", APawn, Self.ReplicatedBasedMovement.Location),
    VOREL_REP_ROTATOR("ReplicatedBasedMovement.Rotation", APawn, Self.ReplicatedBasedMovement.Rotation),
    VOREL_REP_BYTE("ReplicatedBasedMovement.bServerHasBaseComponent", APawn,
                   Self.ReplicatedBasedMovement.MovementBase.IsValid()),
    VOREL_REP_BYTE("ReplicatedBasedMovement.bRelativeRotation", APawn, Self.ReplicatedBasedMovement.bRelativeRotation),
    // The server never sends a base velocity.
    VOREL_REP_BYTE("ReplicatedBasedMovement.bServerHasVelocity", APawn, 0),
    VOREL_REP_FLOAT("ReplicatedServerLastTransformUpdateTimeStamp", APawn,
                    Self.ReplicatedServerLastTransformUpdateTimeStamp),
    VOREL_REP_BYTE("ReplicatedMovementMode", APawn, Self.ReplicatedMovementMode),
    VOREL_REP_BYTE("bIsCrouched", APawn, Self.bIsCrouched),
    VOREL_REP_BYTE("bIsDying", APawn, Self.bIsDying),
    VOREL_REP_BYTE("bMovingEmote", APawn, Self.bMovingEmote),
    VOREL_REP_BYTE("bMovingEmoteForwardOnly", APawn, Self.bMovingEmoteForwardOnly),
    VOREL_REP_BYTE("bWeaponHolstered", APawn, Self.bWeaponHolstered),
    VOREL_REP_BYTE("CurrentMovementStyle", APawn, Self.CurrentMovementStyle),
    VOREL_REP_OBJECT("CurrentWeapon", APawn, Self.CurrentWeapon.Get()),
    VOREL_REP_VECTOR("PushMomentum", APawn, Self.PushMomentum),
    VOREL_REP_BYTE("JumpFlashCountPacked", APawn, Self.JumpFlashCountPacked),
    VOREL_REP_BYTE("LandingFlashCountPacked", APawn, Self.LandingFlashCountPacked),
    VOREL_REP_OBJECT("LastReplicatedEmoteExecuted", APawn, Self.LastReplicatedEmoteExecuted),
    VOREL_REP_FLOAT("EmoteWalkSpeed", APawn, Self.EmoteWalkSpeed),
    VOREL_REP_BYTE("bIsNearSafeZoneEdge", APawn, Self.bIsNearSafeZoneEdge),
    VOREL_REP_BYTE("bIsTargeting", APawn, Self.bIsTargeting),
    VOREL_REP_BYTE("BuildingState", APawn, Self.BuildingState()),
    VOREL_REP_BYTE("bIsSkydiving", APawn, Self.bIsSkydiving),
    VOREL_REP_BYTE("bIsParachuteOpen", APawn, Self.bIsParachuteOpen),
    VOREL_REP_BYTE("bIsParachuteForcedOpen", APawn, Self.ReplicatedParachuteForcedOpen()),
    VOREL_REP_BYTE("bIsSkydivingFromBus", APawn, Self.bIsSkydivingFromBus),
    VOREL_REP_BYTE("bIsSkydivingFromLaunchPad", APawn, Self.bIsSkydivingFromLaunchPad),
    VOREL_REP_BYTE("bReplicatedIsInVortex", APawn, Self.bReplicatedIsInVortex),
    VOREL_REP_BYTE("bInGliderRedeploy", APawn, Self.bInGliderRedeploy),
    VOREL_REP_BYTE("bIsInAnyStorm", APawn, Self.bIsInAnyStorm),
    VOREL_REP_BYTE("bIsInsideSafeZone", APawn, Self.bIsInsideSafeZone),
    VOREL_REP_OBJECT("ZiplineState.Zipline", APawn, Self.ZiplineState.Zipline.Get()),
    VOREL_REP_BYTE("ZiplineState.bIsZiplining", APawn, Self.ZiplineState.bIsZiplining),
    VOREL_REP_BYTE("ZiplineState.bJumped", APawn, Self.ZiplineState.bJumped),
    VOREL_REP_INT("ZiplineState.AuthoritativeValue", APawn, Self.ZiplineState.AuthoritativeValue),
    VOREL_REP_VECTOR("ZiplineState.SocketOffset", APawn, Self.ZiplineState.SocketOffset),
    VOREL_REP_OBJECT("VehicleStateRep.Vehicle", APawn, Self.VehicleStateRep.Vehicle.Get()),
    VOREL_REP_FLOAT("VehicleStateRep.VehicleApexZ", APawn, Self.VehicleStateRep.VehicleApexZ),
    VOREL_REP_BYTE("VehicleStateRep.SeatIndex", APawn, Self.VehicleStateRep.SeatIndex),
    VOREL_REP_BYTE("VehicleStateRep.ExitSocketIndex", APawn, Self.VehicleStateRep.ExitSocketIndex),
    VOREL_REP_BYTE("VehicleStateRep.bOverrideVehicleExit", APawn, Self.VehicleStateRep.bOverrideVehicleExit),
    VOREL_REP_FLOAT("VehicleStateRep.EntryTime", APawn, Self.VehicleStateRep.EntryTime),
    VOREL_REP_OBJECT("PossessedProp", APawn, Self.PossessedProp.Get()),
    VOREL_REP_OBJECT("CosmeticLoadout.Glider", APawn, Self.CosmeticLoadout.Glider),
    VOREL_REP_OBJECT("CosmeticLoadout.Pickaxe", APawn, Self.CosmeticLoadout.Pickaxe),
    VOREL_REP_OBJECT("CosmeticLoadout.Character", APawn, Self.CosmeticLoadout.Character),
    VOREL_REP_ELEMENTS("CosmeticLoadout.CharacterVariantChannels", APawn, FCosmeticVariantChannel,
                       std::span<const FCosmeticVariantChannel>(Self.CosmeticLoadout.CharacterVariantChannels)),
    VOREL_REP_BYTE("CosmeticLoadout.bForceUpdateVariants", APawn, Self.CosmeticLoadout.bForceUpdateVariants),
    VOREL_REP_OBJECT("CosmeticLoadout.Backpack", APawn, Self.CosmeticLoadout.Backpack),
    VOREL_REP_OBJECT("AnimBPOverride", APawn, Self.AnimBPOverride),
    VOREL_REP_OBJECT("FootstepBankOverride", APawn, Self.FootstepBankOverride),
    VOREL_REP_INT("AccelerationPack", APawn, Self.AccelerationPack),
    VOREL_REP_OBJECT("RepAnimMontageInfo.AnimMontage", APawn, Self.RepAnimMontageInfo.AnimMontage),
    VOREL_REP_FLOAT("RepAnimMontageInfo.PlayRate", APawn, Self.RepAnimMontageInfo.PlayRate),
    VOREL_REP_FLOAT("RepAnimMontageInfo.Position", APawn, Self.RepAnimMontageInfo.Position),
    VOREL_REP_FLOAT("RepAnimMontageInfo.BlendTime", APawn, Self.RepAnimMontageInfo.BlendTime),
    VOREL_REP_BYTE("RepAnimMontageInfo.ForcePlayBit", APawn, Self.RepAnimMontageInfo.ForcePlayBit),
    VOREL_REP_BYTE("RepAnimMontageInfo.IsStopped", APawn, Self.RepAnimMontageInfo.IsStopped),
    VOREL_REP_BYTE("RepAnimMontageInfo.SkipPositionCorrection", APawn, Self.RepAnimMontageInfo.SkipPositionCorrection),
};

const FRepDeclSource QtlVariantChannelInfoPropsSources[] = {
    VOREL_REP_TAG("VariantChannelTag", FCosmeticVariantChannel, PawnDeclTag(Self.ChannelTag)),
    VOREL_REP_TAG("ActiveVariantTag", FCosmeticVariantChannel, PawnDeclTag(Self.ActiveTag)),
    VOREL_REP_OBJECT("ItemVariantIsUsedFor", FCosmeticVariantChannel, Self.UsedFor),
};

const FRepDeclSource MechPropsSources[] = {
    VOREL_REP_FLOAT("VortexParams.GravityFloorAltitude", APawn, Self.VortexParams.GravityFloorAltitude),
    VOREL_REP_FLOAT("VortexParams.GravityFloorWidth", APawn, Self.VortexParams.GravityFloorWidth),
    VOREL_REP_FLOAT("VortexParams.GravityFloorGravityScalar", APawn, Self.VortexParams.GravityFloorGravityScalar),
    VOREL_REP_FLOAT("VortexParams.GravityFloorTerminalVelocity", APawn, Self.VortexParams.GravityFloorTerminalVelocity),
    VOREL_REP_OBJECTS("GliderOverrideStack", APawn, Self.GliderOverrideStack),
    VOREL_REP_INT("RemoteViewData32", APawn, Self.RemoteViewData32),
    VOREL_REP_FLOAT("CapsuleHalfHeightOrvane", APawn, Self.CapsuleHalfHeightOrvane),
    VOREL_REP_FLOAT("MeshHeightAdjustOrvane", APawn, Self.MeshHeightAdjustOrvane),
    VOREL_REP_FLOAT("AttributeReplicationProxy.WalkSpeed", APawn, PawnDeclSpeed<&UZorvMovementSet::WalkSpeed>(Self)),
    VOREL_REP_FLOAT("AttributeReplicationProxy.RunSpeed", APawn, PawnDeclSpeed<&UZorvMovementSet::RunSpeed>(Self)),
    VOREL_REP_FLOAT("AttributeReplicationProxy.SprintSpeed", APawn, PawnDeclSpeed<&UZorvMovementSet::SprintSpeed>(Self)),
    // The client's flying speed is fixed.
    VOREL_REP_FLOAT("AttributeReplicationProxy.FlySpeed", APawn, 1400.0f),
    VOREL_REP_FLOAT("AttributeReplicationProxy.CrouchedRunSpeed", APawn,
                    PawnDeclSpeed<&UZorvMovementSet::CrouchedRunSpeed>(Self)),
    VOREL_REP_FLOAT("AttributeReplicationProxy.CrouchedSprintSpeed", APawn,
                    PawnDeclSpeed<&UZorvMovementSet::CrouchedSprintSpeed>(Self)),
    VOREL_REP_BYTE("bIsCreativeGhostModeActivated", APawn, Self.bIsCreativeGhostModeActivated),
    VOREL_REP_OBJECT("OverrideAbilitySystemComponent", AZorvMechVehicle, Self.OverrideAbilitySystemComponent),
    VOREL_REP_OBJECT("ShieldActor", AZorvMechVehicle, Self.ShieldActor.Get()),
    VOREL_REP_BYTE("bChargingJump", AZorvMechVehicle, Self.bChargingJump),
    VOREL_REP_BYTE("bChargingRockets", AZorvMechVehicle, Self.bChargingRockets),
    VOREL_REP_BYTE("DetonationState", AZorvMechVehicle, Self.DetonationState),
    VOREL_REP_BYTE("bDashing", AZorvMechVehicle, Self.bDashing),
    VOREL_REP_BYTE("bKickRep", AZorvMechVehicle, Self.bKickRep),
};

const FRepDeclSource RaduriPawnPropsSources[] = {
    VOREL_REP_INT("AttributeReplicationProxy.Health", AZorvRaduriPawn, Self.ReplicatedHealth()),
    VOREL_REP_INT("AttributeReplicationProxy.MaxHealth", AZorvRaduriPawn, Self.ReplicatedMaxHealth()),
    VOREL_REP_BYTE("RepSharedAnimInfo.AnimState", AZorvRaduriPawn, Self.AnimState),
    VOREL_REP_BYTE("RepSharedAnimInfo.MontageSectionToPlay", AZorvRaduriPawn, Self.MontageSectionToggle),
    VOREL_REP_OBJECT("SpawnRift", AZorvRaduriPawn, Self.SpawnRift.Get()),
    VOREL_REP_BYTE("AIType", AZorvRaduriPawn, Self.AIType),
};


// ---- Initial sets --------------------------------------------------------------------------

void PawnInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole", "Role", "Owner", "PlayerState", "Controller", "bTearOff"});
    InitialSetGroups::MovementPair(Set);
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
    InitialSetGroups::Montage(Set);
    Set.AddAll({"bIsNearSafeZoneEdge", "bIsInAnyStorm", "bIsInsideSafeZone", "bMovingEmote",
                "bMovingEmoteForwardOnly", "EmoteWalkSpeed", "bIsCreativeGhostModeActivated"});
    InitialSetGroups::PawnAttachment(Set, Actor);
    InitialSetGroups::BasedMovement(Set, static_cast<const APawn&>(Actor));
}

// The gunner shield's reference is the mech's to send: without it no client
// can tie the bubble it holds to the mech it stands on.
void MechInitialSet(FReplicatedPropertySet& Set, const AActor& Actor)
{
    Set.AddAll({"RemoteRole", "Role", "Owner", "OverrideAbilitySystemComponent", "ShieldActor", "Controller",
                "bChargingJump", "bChargingRockets", "DetonationState", "bDashing", "bKickRep",
                "LastReplicatedEmoteExecuted"});
    InitialSetGroups::Montage(Set);
    if (Actor.ReplicatesMovement()) InitialSetGroups::MovementPair(Set);
    InitialSetGroups::BasedMovement(Set, static_cast<const APawn&>(Actor));
}

void RaduriPawnInitialSet(FReplicatedPropertySet& Set, const AActor&)
{
    Set.AddAll("RemoteRole", "Role");
    InitialSetGroups::MovementPair(Set);
    Set.AddAll({"ReplicatedMovementMode", "ReplicatedServerLastTransformUpdateTimeStamp",
                "AttributeReplicationProxy.Health", "AttributeReplicationProxy.MaxHealth",
                "RepSharedAnimInfo.AnimState", "RepSharedAnimInfo.MontageSectionToPlay", "SpawnRift", "AIType"});
}

} // namespace

void DeclarePawns(FRepDeclBuilder& B)
{
    using T = EReplicatedClassTrait;
    const auto& Actor = B.List("ActorProps");
    const auto& VariantChannels =
        B.Own("QtlVariantChannelInfoProps", BuildRepDeclList("QtlVariantChannelInfoProps", 1,
                                                             QtlVariantChannelInfoPropsRows,
                                                             QtlVariantChannelInfoPropsSources));
    const FRepDeclElements PawnElements[] = {{"CosmeticLoadout.CharacterVariantChannels", &VariantChannels}};
    const auto& Pawn =
        B.Join("PawnProps", Actor, BuildRepDeclList("PawnProps", 16, PawnPropsRows, PawnPropsSources, PawnElements));
    const auto& Mech = B.Join("MechProps", Pawn, BuildRepDeclList("MechProps", 187, MechPropsRows, MechPropsSources));
    const auto& RaduriPawn =
        B.Join("RaduriPawnProps", NativeRepLayouts::HandlePrefix(Pawn, 86),
               BuildRepDeclList("RaduriPawnProps", 87, RaduriPawnPropsRows, RaduriPawnPropsSources));

    B.Class(ReplicatedClassDecl<APawn, AActor>(
        FReplicatedClassDecl{.bSubclassesShare = true,
                             .Layout = &B.Layout("Pawn", NativeRepLayouts::HandlePrefix(Mech, 232), 232),
                             .InitialSet = &PawnInitialSet}
            .With(T::Pawn)
            .With(T::DistanceScaled)
            .With(T::MovedByOwner)
            .With(T::QuietOpenLog)));
    // The mech refers to its ability-system component, which the client can
    // resolve only once it holds the mech (MECH_ASC_REF_DELAY "0" sends the
    // reference at once).
    B.Class(ReplicatedClassDecl<AZorvMechVehicle, APawn>(
        {.Layout = &B.Layout("Mech", Mech, 240),
         .InitialSet = &MechInitialSet,
         .RefHeldUntilAcked = "OverrideAbilitySystemComponent",
         .RefHoldOn = [](const AActor& Actor) {
             return Actor.WorldOptions()[ActorChannelSettings::MechAscRefDelay];
         }}));
    B.Class(ReplicatedClassDecl<AZorvRaduriPawn, APawn>(
        {.Layout = &B.Layout("RaduriPawn", RaduriPawn, 108), .InitialSet = &RaduriPawnInitialSet}));
}

} // namespace vorel::RepDecl
