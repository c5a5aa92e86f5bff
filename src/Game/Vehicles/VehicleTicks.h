#pragma once

#include "Game/Vehicles/MechSystem.h"

// stand-in: subsystem 14 (vehicles, mech and ziplines)

// The per-tick entry points of vehicle spawns, ziplines and the mech, empty
// until their code lands, in the places the world tick and the phase tick
// keep for them.

#include <string_view>

namespace vorel
{

class APlayerState;
class AZorvMechVehicle;
class UWorld;
struct FGameplayAbilitySpec;

struct ZorvVehicleSpawns { static void Tick(UWorld&, float) {} };
struct ZorvZiplineSystem { static void Tick(UWorld&) {} };
struct ZorvMechDrops { static void Tick(UWorld&, float) {} };

} // namespace vorel
