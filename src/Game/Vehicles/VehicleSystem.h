#pragma once

#include <optional>
#include <string>

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include <cstdint>
#include <string_view>

namespace vorel
{

class APawn;
class APlayerController;
class APlayerState;
class AZorvWeapon;
struct FVector;
class AZorvOrvaneVehicle;
class UWorld;

// The vehicles in use. Driving comes with the vehicle subsystem; what the
// match needs today is taking a rider out.
struct ZorvVehicleSystem
{
    static void Tick(UWorld&, float) {}
    // Takes the rider out into a short skydive: the owner is told the new
    // movement mode, the exit is reported on the next moves, and the pawn's
    // vehicle state is cleared.
    static void Exit(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, std::string_view Reason);
    // Seats the pawn as the vehicle's driver: driver, driver control, the
    // movement base and the pawn's vehicle state. Minimal until the vehicle
    // subsystem lands (no in-vehicle effect, no seat weapon).
    static void Board(APlayerController& Controller, APawn& Pawn, AZorvOrvaneVehicle& Vehicle);
    // The push cannon's request to fire its rider along Direction: the
    // weapon's owning pawn, aboard the vehicle the weapon is mounted on,
    // leaves it and is launched at VEHICLE_CANNON_LAUNCH_SPEED. Refusals are
    // only logged.
    static void FireActorInCannon(AZorvWeapon& Weapon, const FVector& Direction);
    // The driver's reliable input byte (button bits): remembered per pawn; a
    // change is logged, and letting go of the grapple (bits 0x40 and 0x80)
    // lets the tow hook go.
    static void OnReliableInput(APawn& Pawn, uint8_t Input, int64_t FieldBits);
    // The byte last remembered for the pawn (0 before any).
    static uint8_t ReliableInputOf(const APawn& Pawn);
    // minimal: the amount comes off the vehicle's health set, down to 0; a
    // killed vehicle, or one without a health set, takes nothing. Killing
    // the vehicle at 0 comes with the vehicle subsystem.
    static void Damage(AZorvOrvaneVehicle& Vehicle, APlayerState* Instigator, std::string_view Causer, float Amount);

    // Seat changes. Whether a driver steers the vehicle (its remote role);
    // the driver the vehicle follows, or none.
    static void SetDriverControl(AZorvOrvaneVehicle& Vehicle, bool bDriverPresent);
    static void TrackDriver(AZorvOrvaneVehicle& Vehicle, APawn& Driver);
    static void StopTrackingDriver(AZorvOrvaneVehicle& Vehicle);
    // The weapon item of a seat; no seat carries one until the vehicle
    // tables come, so none.
    static std::optional<std::string> SeatWeaponFor(const AZorvOrvaneVehicle& Vehicle, uint8_t Seat);
    // Gives the seat's weapon; a seat without one changes nothing.
    static void ApplySeatWeapon(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, uint8_t Seat,
                                const std::optional<std::string>& WeaponPath);
};

// The driving client's own vehicle state, which it sends as content blocks on
// the vehicle's channel. Their layout comes with the vehicle physics; until
// then a block is only counted on the vehicle.
struct ZorvVehicleFlip
{
    static void ReadBlock(AZorvOrvaneVehicle& Vehicle, int64_t BlockStart, int64_t BlockEnd);
    // Whether an interaction turned the vehicle upright. Without the
    // vehicle's physics state no vehicle is known to lie upside down, so
    // every interaction may board (minimal until the vehicles land).
    static bool TryFlip(AZorvOrvaneVehicle&, APawn&) { return false; }
};

// minimal: undriven vehicles are not simulated yet, so a knock-back launch
// moves nothing.
struct ZorvVehiclePhysics
{
    static void Launch(AZorvOrvaneVehicle&, std::string_view, float, float, float) {}
};

} // namespace vorel
