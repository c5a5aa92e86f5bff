#include "Game/Weapons/WeaponNetCaches.h"

#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvWeapon.h"

namespace vorel
{

bool ZorvWeaponNetCaches::IsRanged(const AZorvWeapon& Weapon)
{
    return ZorvWeaponActorClasses::IsRangedItem(Weapon.WeaponData);
}

} // namespace vorel
