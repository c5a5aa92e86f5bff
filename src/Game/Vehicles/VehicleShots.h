#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

namespace vorel
{

class ABuildingActor;

// The vehicles' shots and tow hook. No tow hook holds anything until vehicle
// shots are part of the server, so releasing a piece's hooks has nothing to do.
struct ZorvVehicleShots
{
    static void ReleaseHooksOn(ABuildingActor&) {}
};

} // namespace vorel
