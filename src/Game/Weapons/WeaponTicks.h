#pragma once

// stand-in: subsystem 12 (weapons and projectiles)

// The per-tick entry points of server reload and the weapon projectiles,
// empty until their code lands, in the places the phase tick keeps for them.

namespace vorel
{

class UWorld;

struct ZorvReloadSystem { static void Tick(UWorld&, float) {} };
struct ZorvProjectileSystem { static void Tick(UWorld&) {} };

} // namespace vorel
