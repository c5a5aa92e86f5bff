// stand-in: subsystem 12 (weapons and projectiles)

#include "Replication/WeaponNetCaches.h"

#include "Game/Items/ZorvWeapon.h"

namespace vorel
{

bool ZorvWeaponNetCaches::IsRanged(const AZorvWeapon& Weapon)
{
    return IsRanged(Weapon.Class);
}

} // namespace vorel
