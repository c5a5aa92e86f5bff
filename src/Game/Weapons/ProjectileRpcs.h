#pragma once

// The projectiles' client RPCs.

#include "Core/Vector.h"

namespace vorel
{

class UActorChannel;
struct FHitResult;

// The explosion at one hit.
bool SendBroadcastExplosion(UActorChannel& Channel, const FHitResult& Hit);
// The hook's travel to a location.
bool SendHookTravel(UActorChannel& Channel, const FVector& Location);

} // namespace vorel
