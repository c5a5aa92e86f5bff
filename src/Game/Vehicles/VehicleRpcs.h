#pragma once

// The vehicles' client RPCs.

namespace vorel
{

class UActorChannel;

// The driver's input to the vehicle's onlookers, unreliable: input goes
// stale in a frame and a lost one is not worth a re-send.
bool SendMulticastDriverInput(UActorChannel& Channel, bool bValue);

// How damaged the vehicle is, 0 (whole) to 1 (wrecked), reliable: a client
// that missed it would show the wrong wreckage for the rest of the match.
bool SendUpdateDamageState(UActorChannel& Channel, float DamageFraction);

} // namespace vorel
