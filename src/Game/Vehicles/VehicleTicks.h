#pragma once

#include "Game/Vehicles/MechSystem.h"
#include "Game/Vehicles/ZiplineSystem.h"
#include "World/Pawn.h"

// stand-in: subsystem 14 (vehicles, mech and ziplines)

// The per-tick entry points of vehicle spawns, ziplines and the mech, empty
// until their code lands, in the places the world tick and the phase tick
// keep for them.

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APlayerState;
class AZorvMechVehicle;
class UWorld;
struct FGameplayAbilitySpec;

struct ZorvVehicleSpawns
{
    static void Tick(UWorld&, float) {}
    // minimal until the vehicles land: a replicated vehicle of that class at
    // the location and yaw, or null.
    static AActor* SpawnAt(UWorld& World, std::string_view ClassPath, const FVector& Location, float Yaw);
};
struct ZorvMechDrops
{
    static void Tick(UWorld&, float) {}
    // minimal until the mech drops land: a replicated mech standing at the
    // location with the rotation, or null; a retired mech leaves play and is
    // kept in Retired to be removed later as a wreck.
    static AZorvMechVehicle* SpawnAt(UWorld& World, const FVector& Location, const FRotator& Rotation);
    static void RetireMech(UWorld& World, AZorvMechVehicle& Mech, float Now);
    struct FState : FWorldSubsystem
    {
        std::vector<TWeakObjectPtr<AZorvMechVehicle>> Retired;
    };
};

} // namespace vorel
