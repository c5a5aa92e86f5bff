#pragma once

#include "Core/Rotator.h"
#include "Core/Vector.h"

namespace vorel
{

// One flight of the battle bus: where and how it starts, its speed, and how
// long after the start it ends and the drop opens and closes (seconds).
struct FAircraftFlightInfo
{
    FVector FlightStartLocation;
    FRotator FlightStartRotation;
    float FlightSpeed = 0.0f;
    float TimeTillFlightEnd = 0.0f;
    float TimeTillDropStart = 0.0f;
    float TimeTillDropEnd = 0.0f;

    bool operator==(const FAircraftFlightInfo&) const = default;
};

} // namespace vorel
