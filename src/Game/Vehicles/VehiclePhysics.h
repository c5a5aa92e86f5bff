#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/Vector.h"

#include <string_view>

namespace vorel
{

class AZorvOrvaneVehicle;
class UWorld;

// minimal until the server vehicle simulation lands: an undriven vehicle
// stays where its driver left it, so handing one over, restarting one
// upright after a flip, stepping them and a knock-back launch move nothing.
struct ZorvVehiclePhysics
{
    static void Coast(AZorvOrvaneVehicle&) {}
    static void Flipped(AZorvOrvaneVehicle&, const FVector&, const FVector&) {}
    static void Tick(UWorld&) {}
    static void Launch(AZorvOrvaneVehicle&, std::string_view, float, float, float) {}
};

} // namespace vorel
