#pragma once

// stand-in: subsystem 13 (loot)

// The per-tick entry points of loot and the world loot sources, empty until
// their code lands, in the places the world tick keeps for them.

namespace vorel
{

class UWorld;

struct ZorvHydrants { static void Tick(UWorld&, float) {} };
struct ZorvEnvCampfires { static void Tick(UWorld&, float) {} };
struct ZorvFloorLoot { static void Tick(UWorld&, float) {} };
struct ZorvSupplyLlamas { static void Tick(UWorld&, float) {} };
struct ZorvSupplyDrops { static void Tick(UWorld&, float) {} };
struct ZorvVendingMachines { static void Tick(UWorld&, float) {} };
struct ZorvForagedItems { static void Tick(UWorld&) {} };

} // namespace vorel
