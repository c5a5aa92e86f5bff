#pragma once

#include "GameModes/AircraftFlightInfo.h"
#include "World/Actor.h"

#include <cstdint>

namespace vorel
{

// The battle bus: its flight and the times of the flight and the drop.
class AZorvOrvaneAircraft : public AActor
{
    VOREL_CLASS(AZorvOrvaneAircraft)

    FAircraftFlightInfo FlightInfo;
    float FlightStartTime = 0.0f;
    float FlightEndTime = 0.0f;
    float DropStartTime = 0.0f;
    float DropEndTime = 0.0f;
    float ReplicatedFlightTimestamp = 0.0f;
    int32_t AircraftIndex = 0;
};

} // namespace vorel
