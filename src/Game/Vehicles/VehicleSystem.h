#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include <string_view>

namespace vorel
{

class APawn;
class AZorvOrvaneVehicle;
class UWorld;

// The vehicles in use. Driving comes with the vehicle subsystem; what the
// match needs today is taking a rider out.
struct ZorvVehicleSystem
{
    static void Tick(UWorld&, float) {}
    // Takes the rider out into a short skydive: the owner is told the new
    // movement mode, the exit is reported on the next moves, and the pawn's
    // vehicle state is cleared.
    static void Exit(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, std::string_view Reason);
};

} // namespace vorel
