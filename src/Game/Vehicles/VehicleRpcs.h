#pragma once

// The vehicles' client RPCs.

namespace vorel
{

class UActorChannel;

// The driver's input to the vehicle's onlookers, unreliable: input goes
// stale in a frame and a lost one is not worth a re-send.
bool SendMulticastDriverInput(UActorChannel& Channel, bool bValue);

} // namespace vorel
