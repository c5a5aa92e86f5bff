#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

// The per-tick entry points of the mech drops, empty until their code lands,
// in the places the world tick and the phase tick keep for them; the
// ziplines' come with their rotation maths.

#include "Game/Vehicles/ZiplineSystem.h"

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <vector>

namespace vorel
{

class AZorvMechVehicle;
class UWorld;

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
