// Whether a weapon actor is ranged: its class is one of the ranged weapon
// classes of the replication tables.

#include "Replication/WeaponNetCaches.h"

#include "Game/Items/ZorvWeapon.h"

namespace vorel
{

bool ZorvWeaponNetCaches::IsRanged(const AZorvWeapon& Weapon)
{
    return IsRanged(Weapon.Class);
}

} // namespace vorel
