#include "Replication/InitialSetGroups.h"

#include "Channels/Actor/ActorChannelSettings.h"
#include "Channels/Actor/ReplicatedPropertySet.h"
#include "Core/ErederIzuravi.h"
#include "GameModes/GameModeSettings.h"
#include "World/Pawn.h"

namespace vorel::InitialSetGroups
{

void MovementPair(FReplicatedPropertySet& Set) { Set.AddAll("bReplicateMovement", "ReplicatedMovement"); }

void Attachment(FReplicatedPropertySet& Set)
{
    Set.AddAll("AttachmentReplication.AttachParent", "AttachmentReplication.LocationOffset",
               "AttachmentReplication.RelativeScale3D", "AttachmentReplication.RotationOffset",
               "AttachmentReplication.AttachSocket", "AttachmentReplication.AttachComponent");
}

void Montage(FReplicatedPropertySet& Set)
{
    Set.AddAll("RepAnimMontageInfo.AnimMontage", "RepAnimMontageInfo.PlayRate", "RepAnimMontageInfo.Position",
               "RepAnimMontageInfo.BlendTime", "RepAnimMontageInfo.ForcePlayBit", "RepAnimMontageInfo.IsStopped",
               "RepAnimMontageInfo.SkipPositionCorrection");
}

void WeaponPrefix(FReplicatedPropertySet& Set)
{
    Set.AddAll("RemoteRole", "Role", "Owner", "Instigator", "WeaponData", "ItemEntryGuid.A", "ItemEntryGuid.B",
               "ItemEntryGuid.C", "ItemEntryGuid.D", "WeaponLevel");
}

void AbilitySystemRefs(FReplicatedPropertySet& Set)
{
    Set.AddAll("ReplicatedAbilitySystemComponent", "ReplicatedBuildingAttributeSet");
}

void PawnAttachment(FReplicatedPropertySet& Set, const AActor& Actor)
{
    // Exactly "1": the game mode reads the same key as an integer.
    const std::string* BusAttach = Actor.WorldOptions().TextOf(GameModeSettings::BusAttachPawn);
    if ((BusAttach != nullptr && *BusAttach == "1") || Actor.bAttachmentSeen) Attachment(Set);
}

void BasedMovement(FReplicatedPropertySet& Set, const APawn& Pawn)
{
    if (Pawn.HasHadMovementBase())
        Set.AddAll("ReplicatedBasedMovement.MovementBase", "ReplicatedBasedMovement.BoneName",
                   "ReplicatedBasedMovement.Location", "ReplicatedBasedMovement.Rotation",
                   "ReplicatedBasedMovement.bServerHasBaseComponent", "ReplicatedBasedMovement.bRelativeRotation",
                   "ReplicatedBasedMovement.bServerHasVelocity");
    if (Pawn.HasHadVehicle())
        Set.AddAll("VehicleStateRep.Vehicle", "VehicleStateRep.VehicleApexZ", "VehicleStateRep.SeatIndex",
                   "VehicleStateRep.ExitSocketIndex", "VehicleStateRep.bOverrideVehicleExit",
                   "VehicleStateRep.EntryTime");
    if (Pawn.HasHadZiplineState() && Pawn.WorldOptions()[ActorChannelSettings::ZiplineReplicateState])
        Set.AddAll("ZiplineState.Zipline", "ZiplineState.bIsZiplining", "ZiplineState.bJumped",
                   "ZiplineState.AuthoritativeValue", "ZiplineState.SocketOffset");
}

} // namespace vorel::InitialSetGroups
