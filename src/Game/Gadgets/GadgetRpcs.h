#pragma once

// The gadgets' client RPCs.

#include "Core/Vector.h"

namespace vorel
{

class UActorChannel;

// The rift portal's teleport effect at a location.
bool SendRiftTeleportFX(UActorChannel& Channel, const FVector& Location);

} // namespace vorel
