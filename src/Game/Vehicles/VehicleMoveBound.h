#pragma once

#include "Core/Vector.h"
#include "World/PawnMoveBound.h"

#include <optional>
#include <string_view>

namespace vorel
{

class AZorvOrvaneVehicle;

// How far a driver's physics reports may move its vehicle. The driving
// client owns the vehicle's movement, but not without limit: a report is
// held to the credit a pawn's moves are (FPawnMoveBound), refilled by the
// server's clock since the last report at the speeds of the vehicle's class
// (its top speed from its VehicleSpec row, a fall at least as fast as any
// pawn's) times MOVE_SPEED_SLACK, at most a second of travel, and widened for
// as long as a launch the server gave the vehicle lasts. A report beyond it leaves
// the vehicle where the server has it, and the driver is corrected as a pawn
// is: its client is told where its pawn (and so its seat) is.
struct ZorvVehicleMoveBound
{
    // A class without a spec row, or whose row gives no top speed (the ball):
    // the fastest a pawn may ride anything.
    static constexpr float UnlistedTopSpeed = 3500.0f;
    // The gear rows give their top speeds in metres per second.
    static constexpr float UnitsPerMetre = 100.0f;
    // A driver's report stays the vehicle's place this long (the tracking's
    // freshness).
    static constexpr float FreshSeconds = 0.5f;

    // The top speed, units per second, of a vehicle class by its Blueprint
    // class name: its fastest gear, or its flight model's top speed if that
    // is more.
    static float TopSpeedOf(std::string_view ClassName);
    // The speeds the vehicle's class may move at, before slack; worked out
    // once per vehicle.
    static FPawnMoveBound::FSpeeds SpeedsOf(AZorvOrvaneVehicle& Vehicle);

    // Where the server has the vehicle at Now: the driver's last accepted
    // report while it is fresh (tracking puts the vehicle there), else the
    // actor's location; none for a vehicle that has neither (nothing to
    // measure from, so any finite report is taken).
    static std::optional<FVector> ServerPlaceOf(const AZorvOrvaneVehicle& Vehicle, float Now);

    // Whether the driver's report of the vehicle at To may be taken; a taken
    // one spends the credit. Never a place that is not finite.
    static bool Admit(AZorvOrvaneVehicle& Vehicle, const FVector& To);
    // A refused report: the vehicle stays, and its driver, if it has one, is
    // corrected to where the server has the vehicle.
    static void Refuse(AZorvOrvaneVehicle& Vehicle, const FVector& To);
    // A reported velocity cut to what the vehicle may go now (horizontally,
    // up and down), so that nothing the server derives from it (the coast
    // after its driver leaves, a leaving rider's own move bound) outruns the
    // bound.
    static FVector BoundVelocity(AZorvOrvaneVehicle& Vehicle, const FVector& Velocity);

    // The server launched the vehicle at Velocity (a blast's knock-back): its
    // driver's reports may follow the flight.
    static void Raise(AZorvOrvaneVehicle& Vehicle, const FVector& Velocity);
};

} // namespace vorel
