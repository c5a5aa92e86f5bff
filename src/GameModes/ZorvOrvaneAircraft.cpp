#include "GameModes/ZorvOrvaneAircraft.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{

constexpr float AircraftPi = 3.1415927f;
// Below this a heading component is taken as zero: the bus never meets that
// pair of edges.
constexpr float AircraftAxisEpsilon = 0.000001f;

// How far from the centre the heading (Cos, Sin) leaves a square of half-size
// HalfSize.
float AircraftDistanceToEdge(float Cos, float Sin, float HalfSize)
{
    const float Infinity = std::numeric_limits<float>::infinity();
    const float AbsCos = std::fabs(Cos);
    const float AbsSin = std::fabs(Sin);
    const float AlongX = AbsCos <= AircraftAxisEpsilon ? Infinity : HalfSize / AbsCos;
    const float AlongY = AbsSin <= AircraftAxisEpsilon ? Infinity : HalfSize / AbsSin;
    return std::min(AlongX, AlongY);
}

} // namespace

AZorvOrvaneAircraft::AZorvOrvaneAircraft()
{
    FlightInfo.FlightSpeed = 4000.0f;
    bAlwaysRelevant = true;
}

FAircraftFlightInfo AZorvOrvaneAircraft::PlanAcrossMap(float Yaw, float Height, float Speed)
{
    const float Radians = Yaw * AircraftPi / 180.0f;
    const float Cos = std::cos(Radians);
    const float Sin = std::sin(Radians);
    const float Half = AircraftDistanceToEdge(Cos, Sin, CrossingHalfExtent);
    const float DropHalf = AircraftDistanceToEdge(Cos, Sin, DropHalfExtent);

    FAircraftFlightInfo Plan;
    Plan.FlightStartLocation = FVector{MapCentre.X - Cos * Half, MapCentre.Y - Sin * Half, Height};
    Plan.FlightStartRotation = FRotator{0.0f, Yaw, 0.0f};
    Plan.FlightSpeed = Speed;
    Plan.TimeTillFlightEnd = 2.0f * Half / Speed;
    Plan.TimeTillDropStart = (Half - DropHalf) / Speed;
    Plan.TimeTillDropEnd = (Half + DropHalf) / Speed;
    return Plan;
}

void AZorvOrvaneAircraft::ApplyPlan(AZorvOrvaneAircraft& Aircraft, const FAircraftFlightInfo& Plan, float Now)
{
    Aircraft.FlightInfo.FlightSpeed = Plan.FlightSpeed;
    PlanFlight(Aircraft, Plan.FlightStartLocation, Now, Plan.FlightStartRotation.Yaw, Plan.TimeTillFlightEnd,
               Plan.TimeTillDropStart, Plan.TimeTillDropEnd);
}

void AZorvOrvaneAircraft::PlanFlight(AZorvOrvaneAircraft& Aircraft, const FVector& Start, float Now, float Yaw,
                                     float FlightEnd, float DropStart, float DropEnd)
{
    Aircraft.FlightInfo.FlightStartLocation = Start;
    Aircraft.FlightInfo.FlightStartRotation = FRotator{0.0f, Yaw, 0.0f};
    Aircraft.FlightInfo.TimeTillFlightEnd = FlightEnd;
    Aircraft.FlightInfo.TimeTillDropStart = DropStart;
    Aircraft.FlightInfo.TimeTillDropEnd = DropEnd;
    Aircraft.FlightStartTime = Now;
    Aircraft.FlightEndTime = Now + FlightEnd;
    Aircraft.DropStartTime = Now + DropStart;
    Aircraft.DropEndTime = Now + DropEnd;
    Aircraft.ReplicatedFlightTimestamp = Now;
    Aircraft.SetActorLocation(Start);
    Aircraft.Rotation = FRotator{0.0f, Yaw, 0.0f};
}

FVector AZorvOrvaneAircraft::LocationAt(const AZorvOrvaneAircraft& Aircraft, float Time)
{
    const FAircraftFlightInfo& Info = Aircraft.FlightInfo;
    // A negative flight time (only a negative speed gives one) leaves an
    // empty range: the bus then stays at its start rather than flying
    // backwards.
    const float Elapsed = std::clamp(Time - Aircraft.FlightStartTime, 0.0f, std::max(0.0f, Info.TimeTillFlightEnd));
    const float Radians = Info.FlightStartRotation.Yaw * AircraftPi / 180.0f;
    const float Travelled = Info.FlightSpeed * Elapsed;
    return FVector{Info.FlightStartLocation.X + std::cos(Radians) * Travelled,
                   Info.FlightStartLocation.Y + std::sin(Radians) * Travelled, Info.FlightStartLocation.Z};
}

} // namespace vorel
