// minimal: the interaction reach bound.

#include "Rpc/InteractionReach.h"

#include "World/Pawn.h"
#include "World/PlayerController.h"

namespace vorel
{

bool InteractionReach::Allows(const APlayerController& Player, const FVector& Target)
{
    const APawn* Pawn = Player.Pawn.Get();
    if (Pawn == nullptr || !Pawn->bHasLocation) return true;
    return FVector::DistSquared(Pawn->Location, Target) <= MaxReach * MaxReach;
}

} // namespace vorel
