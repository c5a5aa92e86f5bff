#pragma once

// The per-tick entry points of the game features that are not part of the
// server yet. The world tick and the phase tick call every feature in a fixed
// order, so each missing one keeps its place as an empty tick of the name and
// arguments its feature will have; the feature's own code replaces its line.

#include "Game/Ai/ZorvRaduri.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Creative/CreativeBarrels.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeSignals.h"
#include "Game/Vehicles/VehicleSystem.h"
#include "World/WorldSubsystem.h"

#include <cstdint>

namespace vorel
{

class APlayerState;
class UWorld;

// Building, map structures and traps.
struct ZorvMapStructures : FWorldSubsystem { void Tick(float) {} };
struct ZorvDynamicFoundations { static void Tick(UWorld&) {} };
struct ZorvTrapSystem { static void Tick(UWorld&, float) {} };

// Loot and world loot sources.
struct ZorvHydrants { static void Tick(UWorld&, float) {} };
struct ZorvEnvCampfires { static void Tick(UWorld&, float) {} };
struct ZorvFloorLoot { static void Tick(UWorld&, float) {} };
struct ZorvSupplyLlamas { static void Tick(UWorld&, float) {} };
struct ZorvSupplyDrops { static void Tick(UWorld&, float) {} };
struct ZorvVendingMachines { static void Tick(UWorld&, float) {} };
struct ZorvForagedItems { static void Tick(UWorld&) {} };

// AI enemies, world zones and map events.
struct ZorvVentZones { static void Tick(UWorld&) {} };
struct ZorvRiftZones { static void Tick(UWorld&) {} };
struct ZorvSpeedSigns { static void Tick(UWorld&) {} };
struct ZorvPropPossession { static void Tick(UWorld&) {} };
struct ZorvSleepyStars { static void Tick(UWorld&) {} };

// Inventory and pickups.
struct ZorvPickupFlightSystem { static void Tick(UWorld&, float) {} };
struct ZorvPickupToss : FWorldSubsystem { void Tick(float) {} };

// Cosmetics and emotes.
struct ZorvEmoteSystem { static void Tick(UWorld&, float) {} };

// Vehicles, mech and ziplines.
struct ZorvVehicleSpawns { static void Tick(UWorld&, float) {} };
struct ZorvZiplineSystem { static void Tick(UWorld&) {} };
struct ZorvMechDrops { static void Tick(UWorld&, float) {} };
struct ZorvMechSystem { static void Tick(UWorld&, float) {} };

// Special items and powers.
struct ZorvC4System { static void Tick(UWorld&) {} };
struct ZorvPortAZorv { static void Tick(UWorld&) {} };
struct ZorvRiftSystem { static void Tick(UWorld&) {} };
struct ZorvChill { static void Tick(UWorld&) {} };
struct ZorvChugSplash { static void Tick(UWorld&) {} };
struct ZorvJunkRift { static void Tick(UWorld&) {} };
struct ZorvDidodezo { static void Tick(UWorld&) {} };
struct ZorvSnowmanDisguise { static void Tick(UWorld&, float) {} };
struct ZorvShadowForms { static void Tick(UWorld&) {} };

// Creative devices.
struct ZorvCreativeSpeedPads { static void Tick(UWorld&) {} };
struct ZorvCreativeProps { static void Tick(UWorld&, float) {} };
struct ZorvCreativeScoreManagers { static void Tick(UWorld&, float) {} };

// Weapons.
struct ZorvReloadSystem { static void Tick(UWorld&, float) {} };
struct ZorvProjectileSystem { static void Tick(UWorld&) {} };

// Abilities: heals over time (none run yet, so none are ever cancelled).
struct ZorvConsumableSystem { static void Tick(UWorld&, float) {} static int32_t CancelOverTime(APlayerState&) { return 0; } };

} // namespace vorel
