// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/VehicleSystem.h"

#include "Core/Log.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

namespace vorel
{

void ZorvVehicleSystem::Exit(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, std::string_view Reason)
{
    const UWorld* World = Pawn.GetWorld();
    Pawn.ForceOwnerSkydive(World != nullptr ? World->TimeSeconds : 0.0f);
    Pawn.RequestMovementModeCorrection(APawn::MoveFalling, std::nullopt);
    Pawn.BeginVehicleExitReport();
    Pawn.SetVehicleState(nullptr, 0, 0.0f);
    if (Vehicle.Driver.Get() == &Pawn) Vehicle.Driver = nullptr;
    Log::Line(fmt::format("ZorvVehicleSystem: {} left {} - {}", Pawn.Name.ToString(), Vehicle.Name.ToString(), Reason));
}

} // namespace vorel
