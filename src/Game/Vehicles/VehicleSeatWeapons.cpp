// stand-in: subsystem 14 (vehicles, mech and ziplines)

// The weapons mounted at seats: no seat carries one until the seat-weapon
// table lands, so a rider keeps what it holds.

#include "Game/Vehicles/VehicleSystem.h"

#include "Core/Log.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "World/Pawn.h"

namespace vorel
{

std::optional<std::string> ZorvVehicleSystem::SeatWeaponFor(const AZorvOrvaneVehicle&, uint8_t) { return std::nullopt; }

void ZorvVehicleSystem::ApplySeatWeapon(APawn& Pawn, AZorvOrvaneVehicle& Vehicle, uint8_t Seat,
                                        const std::optional<std::string>& WeaponPath)
{
    if (!WeaponPath) return;
    Log::FormatFromPeer("ZorvVehicleSystem: seat {} of {} would give {} {} - seat weapons come with the vehicle "
                        "tables",
                        Seat, Vehicle.Name.ToString(), Pawn.Name.ToString(), *WeaponPath);
}

void ZorvVehicleSystem::RestoreHeldWeapon(APawn&) {}

} // namespace vorel
