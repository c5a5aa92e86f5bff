// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/ZorvOrvaneVehicle.h"

#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/ObjectGlobals.h"
#include "Game/Vehicles/ZorvVehicleSeatComponent.h"

namespace vorel
{

bool AZorvOrvaneVehicle::IsOctopus(const AZorvOrvaneVehicle& Vehicle)
{
    // Names compare by their pool entry, so this is two integer compares.
    static const FName OctopusClassName("OctopusVehicle_C");
    return Vehicle.Class != nullptr && Vehicle.Class->Name == OctopusClassName;
}

std::string AZorvOrvaneVehicle::VehicleClassPath(const AZorvOrvaneVehicle& Vehicle)
{
    return Vehicle.Class != nullptr && Vehicle.Class->ClassPath ? std::string(*Vehicle.Class->ClassPath) : std::string();
}

UZorvVehicleSeatComponent* AZorvOrvaneVehicle::GetOrCreateSeatComponent(AZorvOrvaneVehicle& Vehicle)
{
    if (Vehicle.SeatComponent == nullptr)
        Vehicle.SeatComponent = UObjectGlobals::NewObject<UZorvVehicleSeatComponent>(
            &Vehicle, GUClassArray::StaticClass<UZorvVehicleSeatComponent>());
    return Vehicle.SeatComponent;
}

} // namespace vorel
