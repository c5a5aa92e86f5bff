#pragma once

#include "Game/Vehicles/MechSystem.h"
#include "World/Pawn.h"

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
struct ZorvZiplineSystem
{
    static void Tick(UWorld&) {}
    // The client's zipline state for its pawn (null when the report carried
    // none). Minimal until the ziplines land: the state is kept on the pawn
    // as the client reported it; nothing moves the pawn along a line.
    static void OnStateReported(APawn& Pawn, const APawn::FZiplinePawnState* State)
    {
        if (State != nullptr) Pawn.ZiplineState = *State;
    }
};
struct ZorvMechDrops { static void Tick(UWorld&, float) {} };

} // namespace vorel
