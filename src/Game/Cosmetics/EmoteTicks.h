#pragma once

// stand-in: subsystem 19 (cosmetics and emotes)

// The per-tick entry point of the server-side emotes, empty until their code
// lands, in the place the world tick keeps for it.

namespace vorel
{

class UWorld;

struct ZorvEmoteSystem { static void Tick(UWorld&, float) {} };

} // namespace vorel
