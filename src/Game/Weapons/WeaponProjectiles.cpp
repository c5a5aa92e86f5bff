// stand-in: subsystem 12 (weapons and projectiles)

#include "Game/Weapons/WeaponProjectiles.h"

#include "Core/Object.h"
#include "Game/Items/ZorvWeapon.h"

#include <algorithm>
#include <cctype>

namespace vorel
{

bool ZorvWeaponProjectiles::IsGrappler(std::string_view ItemName)
{
    constexpr std::string_view Needle = "grappler";
    const auto Found = std::search(ItemName.begin(), ItemName.end(), Needle.begin(), Needle.end(), [](char A, char B) {
        return std::tolower(static_cast<unsigned char>(A)) == static_cast<unsigned char>(B);
    });
    return Found != ItemName.end();
}

bool ZorvWeaponProjectiles::SpendsAmmoOnArrival(const AZorvWeapon& Weapon)
{
    return Weapon.WeaponData != nullptr && IsGrappler(Weapon.WeaponData->Name.ToString());
}

} // namespace vorel
