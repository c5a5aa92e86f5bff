#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"

#include <string>

namespace vorel
{

// One bus flight, relative to its start: where it starts (Z is the flight
// height), its heading (only the yaw counts), its speed, and when, in seconds
// from the start, the flight ends and the drop window opens and closes.
struct FAircraftFlightInfo
{
    FVector FlightStartLocation;
    FRotator FlightStartRotation;
    float FlightSpeed = 0.0f;
    float TimeTillFlightEnd = 0.0f;
    float TimeTillDropStart = 0.0f;
    float TimeTillDropEnd = 0.0f;

    bool operator==(const FAircraftFlightInfo&) const = default;
    std::string ToString() const;
};

} // namespace vorel
