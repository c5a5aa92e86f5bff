// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/ZorvOrvaneVehicle.h"

#include "Core/Class.h"

namespace vorel
{

bool AZorvOrvaneVehicle::IsOctopus(const AZorvOrvaneVehicle& Vehicle)
{
    // Names compare by their pool entry, so this is two integer compares.
    static const FName OctopusClassName("OctopusVehicle_C");
    return Vehicle.Class != nullptr && Vehicle.Class->Name == OctopusClassName;
}

} // namespace vorel
