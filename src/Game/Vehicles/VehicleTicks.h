#pragma once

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
struct ZorvMechSystem
{
    static void Tick(UWorld&, float) {}
    // The mech's kick and dash flags and its health come with the mech; until
    // then an activation sets nothing and a hit takes nothing.
    static void OnAbilityActivated(AZorvMechVehicle&, const FGameplayAbilitySpec&) {}
    static void Damage(AZorvMechVehicle&, APlayerState*, std::string_view, float) {}
};

} // namespace vorel
