#pragma once

namespace vorel
{

class AZorvWeapon;

// The weapon code's per-class facts about weapon actors.
class ZorvWeaponNetCaches
{
public:
    // Whether the weapon fires projectiles or traces (and so reloads).
    static bool IsRanged(const AZorvWeapon& Weapon);
};

} // namespace vorel
