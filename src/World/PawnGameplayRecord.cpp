// A pawn's body in the sweeps: a player's capsule while its player is in the
// match and not riding a vehicle.

#include "Physics/DynamicBodies.h"
#include "World/GameplayRecord.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

namespace vorel
{

namespace
{

EBodyVerdict PlayerBody(const AActor& Actor, const FBodyQuery& Query, FBodyCapsule& Out)
{
    const auto& Pawn = static_cast<const APawn&>(Actor);
    const APlayerState* State = Pawn.PlayerState.Get();
    if (State == nullptr || State->bEliminated || Pawn.VehicleStateRep.Vehicle.IsValid()) return EBodyVerdict::None;
    Out = {nullptr, {}, "a player", FDynamicBodies::PlayerRadius, Query.PlayerHalfHeight, Actor.Location};
    return EBodyVerdict::Body;
}

// Body 900: after every class that has a body of its own (100).
const FGameplayRecordRegistrar PawnBodyRecord(GameplayRecordDecl<APawn, AActor>({.Body = {900, &PlayerBody}}));

} // namespace

} // namespace vorel
