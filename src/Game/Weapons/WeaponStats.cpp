// The weapon stats tables, built once from the item universe's generated rows
// (417 main rows, the sword alone in the fallback) and only read afterwards.

#include "Game/Weapons/WeaponStats.h"

#include "Core/TransparentStringHash.h"
#include "Data/WeaponStatsRows.h"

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

FStatsTable StatsTableOf(const FWeaponStatsRow* Rows, size_t Count)
{
    FStatsTable Table;
    Table.reserve(Count);
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const FWeaponStatsRow& Row = Rows[Index];
        FWeaponStats Stats;
        if (Row.ProjectileClass != nullptr) Stats.ProjectileClass = Row.ProjectileClass;
        Stats.Range = Row.Range;
        Stats.Damage = Row.Damage;
        Stats.EnvironmentDamage = Row.EnvironmentDamage;
        Stats.CritMultiplier = Row.CritMultiplier;
        Stats.WeakSpot = Row.WeakSpot;
        Stats.AmmoCost = Row.AmmoCost;
        Stats.ShotCount = Row.ShotCount;
        Stats.ReloadTime = Row.ReloadTime;
        Stats.MagazineSize = Row.MagazineSize;
        Stats.ShellByShell = Row.ShellByShell;
        Stats.ShellsPerInsert = Row.ShellsPerInsert;
        Stats.ExtraFlag = Row.ExtraFlag;
        Stats.Impact = Row.Impact;
        // A repeated key replaces the earlier row.
        Table.insert_or_assign(std::string(Row.Name), std::move(Stats));
    }
    return Table;
}

const FWeaponStatsTables& Tables()
{
    static const FWeaponStatsTables Built{StatsTableOf(GWeaponStatsMainRows, GWeaponStatsMainRowsCount),
                                          StatsTableOf(GWeaponStatsFallbackRows, GWeaponStatsFallbackRowsCount)};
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

const FWeaponStats* ZorvWeaponStats::For(std::optional<std::string_view> Name)
{
    // The magic static finishes the build before any lookup sees the tables.
    const FWeaponStatsTables& Built = Tables();
    if (!Name) return nullptr;
    if (const auto Found = Built.Main.find(*Name); Found != Built.Main.end()) return &Found->second;
    if (const auto Found = Built.Fallback.find(*Name); Found != Built.Fallback.end()) return &Found->second;
    return nullptr;
}

} // namespace vorel
