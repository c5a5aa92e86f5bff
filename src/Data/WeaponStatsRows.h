#pragma once

#include <array>
#include <cstddef>

namespace vorel
{

// One weapon stats row as generated; ZorvWeaponStats turns it into its
// FWeaponStats record.
struct FWeaponStatsRow
{
    const char* Name;
    const char* ProjectileClass;
    std::array<float, 4> Range;
    std::array<float, 4> Damage;
    std::array<float, 4> EnvironmentDamage;
    float CritMultiplier;
    float WeakSpot;
    float AmmoCost;
    float ShotCount;
    float ReloadTime;
    float MagazineSize;
    float ShellByShell;
    float ShellsPerInsert;
    float ExtraFlag;
    std::array<float, 4> Impact;
};

extern const FWeaponStatsRow GWeaponStatsMainRows[];
extern const size_t GWeaponStatsMainRowsCount;
extern const FWeaponStatsRow GWeaponStatsFallbackRows[];
extern const size_t GWeaponStatsFallbackRowsCount;

} // namespace vorel
