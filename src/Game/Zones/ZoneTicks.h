#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

// The per-tick entry points of the world zones and map events, empty until
// their code lands, in the places the world tick keeps for them.

namespace vorel
{

class UWorld;

struct ZorvVentZones { static void Tick(UWorld&) {} };
struct ZorvRiftZones { static void Tick(UWorld&) {} };
struct ZorvSpeedSigns { static void Tick(UWorld&) {} };
struct ZorvPropPossession { static void Tick(UWorld&) {} };
struct ZorvSleepyStars { static void Tick(UWorld&) {} };

} // namespace vorel
