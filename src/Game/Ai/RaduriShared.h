#pragma once

// What the fiend invasion's files share: degrees, the 2D distances the fiends
// measure by, the liveness of the actors its lists keep, who a player's hit
// came from, and how the invasion spawns its actors.

#include "Core/ClassArray.h"
#include "Core/Vector.h"
#include "World/Actor.h"
#include "World/ActorSpawnParameters.h"
#include "World/Controller.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <cmath>
#include <numbers>
#include <string_view>

namespace vorel::RaduriShared
{

// Degrees per radian: the fiends face, turn and aim in degrees.
inline constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;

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

// A new actor of the class at ClassPath, spawned for the invasion's own show
// (object flags 64), or null when the world made none; a failure throws, as
// the world's spawn does.
template <typename T>
T* SpawnActorOf(UWorld& World, std::string_view ClassPath)
{
    FActorSpawnParameters Params;
    Params.ObjectFlags = 64;
    return World.SpawnActor<T>(GUClassArray::StaticClassForPath<T>(ClassPath), Params);
}

} // namespace vorel::RaduriShared
