#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include <cstdint>
#include <string_view>

namespace vorel
{

class APawn;
class APlayerController;
class APlayerState;
class AZorvMechVehicle;
class UWorld;
struct FGameplayAbilitySpec;

// The mech and its two riders. The mech's own rules (shield, detonation,
// boarding) come with the vehicle subsystem; what the riders' commands reach
// today: the seats, leaving, and the two requests that are only recorded.
struct ZorvMechSystem
{
    static constexpr uint8_t DriverSeat = 0;
    static constexpr uint8_t GunnerSeat = 1;

    static void Tick(UWorld&, float) {}
    // The gunner's shield overcharge: nothing for a pawn that is not a
    // mech's gunner; otherwise logged (the shield comes with the mech).
    static void OverchargeShield(APawn& Gunner);
    // Marks the mech's detonation as started.
    static void BeginSelfDestruct(AZorvMechVehicle& Mech, std::string_view Reason);
    // Moves a rider between the driver (0) and gunner (1) seats when the
    // other seat is free; any other seat is refused.
    static void ChangeSeat(APlayerController& Controller, APawn& Pawn, AZorvMechVehicle& Mech, int32_t Seat);
    // Seats the pawn in the driver seat, else the gunner seat; false when
    // both are taken. Minimal until the mech lands: no seat is chosen by
    // height and no settle time is held.
    static bool Board(APlayerController& Controller, APawn& Pawn, AZorvMechVehicle& Mech);
    // Takes the rider out into a fall.
    static void Exit(APawn& Pawn, AZorvMechVehicle& Mech, std::string_view Reason);
    // The mech's kick and dash flags come with the mech; until then an
    // activation sets nothing.
    static void OnAbilityActivated(AZorvMechVehicle&, const FGameplayAbilitySpec&) {}
    // minimal: the amount comes off the mech's health set, down to 0; a mech
    // without one takes nothing. Its shield and detonation come with the mech.
    static void Damage(AZorvMechVehicle& Mech, APlayerState* Instigator, std::string_view Causer, float Amount);
};

} // namespace vorel
