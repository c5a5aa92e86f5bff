#pragma once

#include "GameModes/AircraftFlightInfo.h"
#include "World/Actor.h"

#include <cstdint>

namespace vorel
{

// The battle bus: a straight flight at constant speed and height. Clients
// draw it from the plan and the absolute times, so the plan is all that
// replicates; the server works out the position when it needs one.
class AZorvOrvaneAircraft : public AActor
{
    VOREL_CLASS(AZorvOrvaneAircraft)

    // Every bus crossing passes over this point (only X and Y count).
    static constexpr FVector MapCentre{32256.0f, -25600.0f, 1536.0f};
    // Half the side of the square the bus crosses, and of the square inside
    // it where players may jump.
    static constexpr float CrossingHalfExtent = 160000.0f;
    static constexpr float DropHalfExtent = 110000.0f;

    AZorvOrvaneAircraft();

    // A crossing through the map centre on heading Yaw (degrees): it enters
    // the crossing square at its edge and the drop window is the stretch
    // inside the drop square.
    static FAircraftFlightInfo PlanAcrossMap(float Yaw, float Height, float Speed);
    // Takes the plan's speed, then PlanFlight with its start, heading and
    // durations, from Now.
    static void ApplyPlan(AZorvOrvaneAircraft& Aircraft, const FAircraftFlightInfo& Plan, float Now);
    // The flight fields from Now on, and the bus placed at Start facing Yaw.
    static void PlanFlight(AZorvOrvaneAircraft& Aircraft, const FVector& Start, float Now, float Yaw, float FlightEnd,
                           float DropStart, float DropEnd);
    // Where the bus is at world time Time: at its start before the flight,
    // at its end after it.
    static FVector LocationAt(const AZorvOrvaneAircraft& Aircraft, float Time);

    FAircraftFlightInfo FlightInfo;
    float FlightStartTime = 0.0f;
    float FlightEndTime = 0.0f;
    float DropStartTime = 0.0f;
    float DropEndTime = 0.0f;
    float ReplicatedFlightTimestamp = 0.0f;
    int32_t AircraftIndex = 0;
};

} // namespace vorel
