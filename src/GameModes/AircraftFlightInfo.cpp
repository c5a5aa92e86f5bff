#include "GameModes/AircraftFlightInfo.h"

#include <fmt/format.h>

namespace vorel
{

std::string FAircraftFlightInfo::ToString() const
{
    return fmt::format("FAircraftFlightInfo {{ FlightStartLocation = {}, FlightStartRotation = {}, FlightSpeed = {}, "
                       "TimeTillFlightEnd = {}, TimeTillDropStart = {}, TimeTillDropEnd = {} }}",
                       FlightStartLocation.ToString(), FlightStartRotation.ToString(), FlightSpeed, TimeTillFlightEnd,
                       TimeTillDropStart, TimeTillDropEnd);
}

} // namespace vorel
