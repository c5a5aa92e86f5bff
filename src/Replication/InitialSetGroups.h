#pragma once

namespace vorel
{

class AActor;
class APawn;
class FReplicatedPropertySet;

// The groups of names that several classes' initial sets share, for the
// class records' initial-set functions (FReplicatedClassDecl::InitialSet).
namespace InitialSetGroups
{
// "bReplicateMovement" and "ReplicatedMovement".
void MovementPair(FReplicatedPropertySet& Set);
// The six members of "AttachmentReplication".
void Attachment(FReplicatedPropertySet& Set);
// The seven members of "RepAnimMontageInfo".
void Montage(FReplicatedPropertySet& Set);
// The roles, owner, instigator, weapon data, item GUID and level every weapon sends.
void WeaponPrefix(FReplicatedPropertySet& Set);
// The actor's references to its ability-system component and attribute set.
void AbilitySystemRefs(FReplicatedPropertySet& Set);
// The attachment group, when the bus carries pawns attached (BUS_ATTACH_PAWN
// "1") or the actor has ever been attached.
void PawnAttachment(FReplicatedPropertySet& Set, const AActor& Actor);
// The based-movement, vehicle-state and zipline-state groups, each once the
// pawn has had what it describes.
void BasedMovement(FReplicatedPropertySet& Set, const APawn& Pawn);
} // namespace InitialSetGroups

} // namespace vorel
