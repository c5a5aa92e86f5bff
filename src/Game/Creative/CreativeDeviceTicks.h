#pragma once

// stand-in: subsystem 16 (creative devices and minigames)

// The per-tick entry point of the creative score managers, empty until their
// code lands, in the place the phase tick keeps for it.

namespace vorel
{

class UWorld;

struct ZorvCreativeScoreManagers { static void Tick(UWorld&, float) {} };

} // namespace vorel
