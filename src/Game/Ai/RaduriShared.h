#pragma once

// What the fiend invasion's files share: the 2D distances the fiend Parts
// measure by, the liveness of the actors its lists keep, and who a player's
// hit came from.

#include "Core/Vector.h"
#include "World/Actor.h"
#include "World/Controller.h"
#include "World/PlayerState.h"

#include <cmath>

namespace vorel::RaduriShared
{

inline float Dist2DSquared(const FVector& A, const FVector& B)
{
    const float DX = A.X - B.X;
    const float DY = A.Y - B.Y;
    return DX * DX + DY * DY;
}

inline float Dist2D(const FVector& A, const FVector& B) { return std::sqrt(Dist2DSquared(A, B)); }

// Gone from the world, or on its way out: what the lists drop.
inline bool IsGone(const AActor* Actor) { return Actor == nullptr || Actor->bActorIsBeingDestroyed; }

// The pawn of the instigator's controller, when it has one: whom the hit
// marker goes to.
inline APawn* AttackerPawnOf(const APlayerState* Instigator)
{
    if (Instigator == nullptr) return nullptr;
    const auto* Controller = dynamic_cast<const AController*>(Instigator->Owner.Get());
    return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
}

} // namespace vorel::RaduriShared
