// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Game/Vehicles/VehicleShots.h"

#include "Game/Items/ZorvWeapon.h"

namespace vorel
{

void ZorvVehicleShots::BeginRocketCooldown(AZorvWeapon& Weapon, int32_t Count)
{
    if (Count > 0) Weapon.bRocketsOnCooldown = true;
}

} // namespace vorel
