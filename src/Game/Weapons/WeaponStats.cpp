// stand-in: subsystem 12 (weapons and projectiles)
// The table rows arrive with the item universe; until then every name answers
// null and callers take their own fallbacks.

#include "Game/Weapons/WeaponStats.h"

#include "Core/TransparentStringHash.h"

#include <fmt/format.h>
#include <unordered_map>

namespace vorel
{

namespace
{

using FStatsTable = std::unordered_map<std::string, FWeaponStats, FCaseFoldHash, FCaseFoldEqual>;

struct FWeaponStatsTables
{
    FStatsTable Main;
    FStatsTable Fallback;
};

const FWeaponStatsTables& Tables()
{
    static const FWeaponStatsTables Built;
    return Built;
}

std::string FourText(const std::array<float, 4>& Values)
{
    return fmt::format("[{}, {}, {}, {}]", Values[0], Values[1], Values[2], Values[3]);
}

} // namespace

float FWeaponStats::Lerp(float X, float A, float B, float Va, float Vb)
{
    if (!(B > A)) return Vb;
    const float Fraction = (X - A) / (B - A);
    return Fraction * (Vb - Va) + Va;
}

float FWeaponStats::Interpolate(float X, const std::array<float, 4>& R, const std::array<float, 4>& V)
{
    if (R[3] <= 0.0f) return V[0];
    if (X <= R[0]) return V[0];
    if (X >= R[3]) return V[3];
    if (X <= R[1]) return Lerp(X, R[0], R[1], V[0], V[1]);
    if (X <= R[2]) return Lerp(X, R[1], R[2], V[1], V[2]);
    return Lerp(X, R[2], R[3], V[2], V[3]);
}

std::string FWeaponStats::ToString() const
{
    return fmt::format("FWeaponStats {{ ProjectileClass = {}, Range = {}, Damage = {}, EnvironmentDamage = {}, "
                       "CritMultiplier = {}, WeakSpot = {}, AmmoCost = {}, ShotCount = {}, ReloadTime = {}, "
                       "MagazineSize = {}, ShellByShell = {}, ShellsPerInsert = {}, ExtraFlag = {}, Impact = {} }}",
                       ProjectileClass ? *ProjectileClass : std::string("null"), FourText(Range), FourText(Damage),
                       FourText(EnvironmentDamage), CritMultiplier, WeakSpot, AmmoCost, ShotCount, ReloadTime,
                       MagazineSize, ShellByShell, ShellsPerInsert, ExtraFlag, FourText(Impact));
}

const FWeaponStats* ZorvWeaponStats::For(std::string_view Name)
{
    const FWeaponStatsTables& Built = Tables();
    if (const auto Found = Built.Main.find(Name); Found != Built.Main.end()) return &Found->second;
    if (const auto Found = Built.Fallback.find(Name); Found != Built.Fallback.end()) return &Found->second;
    return nullptr;
}

} // namespace vorel
