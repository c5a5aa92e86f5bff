#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

// The per-tick entry points of the pickups in flight and the tossed pickups,
// empty until their code lands, in the places the world tick keeps for them.

#include "Game/Items/PickupToss.h"
#include "World/WorldSubsystem.h"

namespace vorel
{

class UWorld;

struct ZorvPickupFlightSystem { static void Tick(UWorld&, float) {} };

} // namespace vorel
