// The battle bus and the storm circle: their own entries in the client's
// handle order and the value source of every modelled entry.
#include "Replication/NativeRepDecl.h"

#include "GameModes/ZorvOrvaneAircraft.h"
#include "GameModes/ZorvSafeZoneIndicator.h"

namespace vorel::RepDecl
{

namespace
{

using K = ERepPropertyKind;
using R = ERepDeclRow;

constexpr FRepDeclRow AircraftPropsRows[] = {
    {16, "JumpFlashCount", K::Int, 0, R::Placeholder},
    {17, "FlightInfo.FlightStartLocation", K::VectorQuantize100, 0, R::Modelled},
    {18, "FlightInfo.FlightStartRotation", K::Rotator, 0, R::Modelled},
    {19, "FlightInfo.FlightSpeed", K::Float, 0, R::Modelled},
    {20, "FlightInfo.TimeTillFlightEnd", K::Float, 0, R::Modelled},
    {21, "FlightInfo.TimeTillDropStart", K::Float, 0, R::Modelled},
    {22, "FlightInfo.TimeTillDropEnd", K::Float, 0, R::Modelled},
    {23, "FlightStartTime", K::Float, 0, R::Modelled},
    {24, "FlightEndTime", K::Float, 0, R::Modelled},
    {25, "DropStartTime", K::Float, 0, R::Modelled},
    {26, "DropEndTime", K::Float, 0, R::Modelled},
    {27, "ReplicatedFlightTimestamp", K::Float, 0, R::Modelled},
    {28, "AircraftIndex", K::Int, 0, R::Modelled},
};
constexpr FRepDeclRow SafeZoneIndicatorPropsRows[] = {
    {16, "LastRadius", K::Float, 0, R::Modelled},
    {17, "NextRadius", K::Float, 0, R::Modelled},
    {18, "NextNextRadius", K::Float, 0, R::Modelled},
    {19, "LastCenter", K::VectorQuantize100, 0, R::Modelled},
    {20, "NextCenter", K::VectorQuantize100, 0, R::Modelled},
    {21, "NextNextCenter", K::VectorQuantize100, 0, R::Modelled},
    {22, "SafeZoneStartShrinkTime", K::Float, 0, R::Modelled},
    {23, "SafeZoneFinishShrinkTime", K::Float, 0, R::Modelled},
    {24, "bSafezoneEventDriven", K::Bool, 0, R::Placeholder},
    {25, "bPaused", K::Bool, 0, R::Placeholder},
    {26, "bPausedForPreview", K::Bool, 0, R::Placeholder},
    {27, "NextNextMegaStormGridCellThickness", K::Int, 0, R::Placeholder},
    {28, "NextMegaStormGridCellThickness", K::Int, 0, R::Placeholder},
    {29, "MegaStormDelayTimeBeforeDestruction", K::Float, 0, R::Modelled},
    {30, "NumActiveMegaStormCircles", K::Int, 0, R::Placeholder},
    {31, "ActiveMegaStormCircleGridCellCountFromEdge", K::Int, 0, R::Placeholder},
    {32, "Radius", K::Float, 0, R::Modelled},
};

const FRepDeclSource AircraftPropsSources[] = {
    VOREL_REP_VECTOR("FlightInfo.FlightStartLocation", AZorvOrvaneAircraft, Self.FlightInfo.FlightStartLocation),
    VOREL_REP_ROTATOR("FlightInfo.FlightStartRotation", AZorvOrvaneAircraft, Self.FlightInfo.FlightStartRotation),
    VOREL_REP_FLOAT("FlightInfo.FlightSpeed", AZorvOrvaneAircraft, Self.FlightInfo.FlightSpeed),
    VOREL_REP_FLOAT("FlightInfo.TimeTillFlightEnd", AZorvOrvaneAircraft, Self.FlightInfo.TimeTillFlightEnd),
    VOREL_REP_FLOAT("FlightInfo.TimeTillDropStart", AZorvOrvaneAircraft, Self.FlightInfo.TimeTillDropStart),
    VOREL_REP_FLOAT("FlightInfo.TimeTillDropEnd", AZorvOrvaneAircraft, Self.FlightInfo.TimeTillDropEnd),
    VOREL_REP_FLOAT("FlightStartTime", AZorvOrvaneAircraft, Self.FlightStartTime),
    VOREL_REP_FLOAT("FlightEndTime", AZorvOrvaneAircraft, Self.FlightEndTime),
    VOREL_REP_FLOAT("DropStartTime", AZorvOrvaneAircraft, Self.DropStartTime),
    VOREL_REP_FLOAT("DropEndTime", AZorvOrvaneAircraft, Self.DropEndTime),
    VOREL_REP_FLOAT("ReplicatedFlightTimestamp", AZorvOrvaneAircraft, Self.ReplicatedFlightTimestamp),
    VOREL_REP_INT("AircraftIndex", AZorvOrvaneAircraft, Self.AircraftIndex),
};

const FRepDeclSource SafeZoneIndicatorPropsSources[] = {
    VOREL_REP_FLOAT("LastRadius", AZorvSafeZoneIndicator, Self.LastRadius),
    VOREL_REP_FLOAT("NextRadius", AZorvSafeZoneIndicator, Self.NextRadius),
    VOREL_REP_FLOAT("NextNextRadius", AZorvSafeZoneIndicator, Self.NextNextRadius),
    VOREL_REP_VECTOR("LastCenter", AZorvSafeZoneIndicator, Self.LastCenter),
    VOREL_REP_VECTOR("NextCenter", AZorvSafeZoneIndicator, Self.NextCenter),
    VOREL_REP_VECTOR("NextNextCenter", AZorvSafeZoneIndicator, Self.NextNextCenter),
    VOREL_REP_FLOAT("SafeZoneStartShrinkTime", AZorvSafeZoneIndicator, Self.SafeZoneStartShrinkTime),
    VOREL_REP_FLOAT("SafeZoneFinishShrinkTime", AZorvSafeZoneIndicator, Self.SafeZoneFinishShrinkTime),
    VOREL_REP_FLOAT("MegaStormDelayTimeBeforeDestruction", AZorvSafeZoneIndicator,
                    Self.MegaStormDelayTimeBeforeDestruction),
    VOREL_REP_FLOAT("Radius", AZorvSafeZoneIndicator, Self.Radius),
};

} // namespace

std::vector<FRepPropertyDef> AircraftOwn()
{
    return BuildRepDeclList("AircraftProps", 16, AircraftPropsRows, AircraftPropsSources);
}

std::vector<FRepPropertyDef> SafeZoneIndicatorOwn()
{
    return BuildRepDeclList("SafeZoneIndicatorProps", 16, SafeZoneIndicatorPropsRows, SafeZoneIndicatorPropsSources);
}

} // namespace vorel::RepDecl
