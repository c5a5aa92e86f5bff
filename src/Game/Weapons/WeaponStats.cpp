// The weapon stats tables, built once from the item universe's generated rows
// (417 main rows, the sword alone in the fallback) and only read afterwards.

#include "Game/Weapons/WeaponStats.h"

#include "Core/TransparentStringHash.h"
#include "Data/WeaponStatsRows.h"

#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorel
{

namespace
{

using FStatsTable = std::unordered_map<std::string, FWeaponStats, FCaseFoldHash, FCaseFoldEqual>;

// A case-insensitive hash that reads the name eight bytes at a time: OR-ing
// 0x20 into every byte maps both cases of a letter to one value (and other
// bytes to themselves or to bytes no name holds), so names equal without
// regard to case hash alike. A lookup runs once per reported hit.
struct FWordFoldHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const noexcept
    {
        uint64_t Hash = 0x9E3779B97F4A7C15ull ^ Text.size();
        size_t At = 0;
        for (; At + 8 <= Text.size(); At += 8)
        {
            uint64_t Word;
            std::memcpy(&Word, Text.data() + At, 8);
            Hash = Mix(Hash ^ (Word | 0x2020202020202020ull));
        }
        if (At < Text.size())
        {
            uint64_t Word = 0;
            std::memcpy(&Word, Text.data() + At, Text.size() - At);
            Hash = Mix(Hash ^ (Word | 0x2020202020202020ull));
        }
        return size_t(Hash);
    }

    static uint64_t Mix(uint64_t Value)
    {
        Value *= 0xBF58476D1CE4E5B9ull;
        return Value ^ (Value >> 31);
    }
};

// An open-addressed index from name to row, a power of two of slots at most
// half full, probed linearly; a slot's stored hash is compared before the
// name is.
class FNameIndex
{
public:
    void Build(const std::vector<std::pair<std::string_view, const FWeaponStats*>>& Rows)
    {
        size_t Size = 16;
        while (Size < Rows.size() * 2) Size *= 2;
        Slots.assign(Size, FSlot{});
        Mask = Size - 1;
        for (const auto& [Name, Row] : Rows)
        {
            const uint64_t Hash = FWordFoldHash{}(Name);
            size_t At = size_t(Hash) & Mask;
            while (Slots[At].Row != nullptr && !(Slots[At].Hash == Hash && FCaseFoldEqual{}(Slots[At].Name, Name)))
                At = (At + 1) & Mask;
            // The first row given under a name stays.
            if (Slots[At].Row == nullptr) Slots[At] = FSlot{Hash, Name, Row};
        }
    }

    const FWeaponStats* Find(std::string_view Name) const
    {
        const uint64_t Hash = FWordFoldHash{}(Name);
        for (size_t At = size_t(Hash) & Mask;; At = (At + 1) & Mask)
        {
            const FSlot& Slot = Slots[At];
            if (Slot.Row == nullptr) return nullptr;
            if (Slot.Hash == Hash && FCaseFoldEqual{}(Slot.Name, Name)) return Slot.Row;
        }
    }

private:
    struct FSlot
    {
        uint64_t Hash = 0;
        std::string_view Name;
        const FWeaponStats* Row = nullptr;
    };
    std::vector<FSlot> Slots;
    size_t Mask = 0;
};

struct FWeaponStatsTables
{
    FStatsTable Main;
    FStatsTable Fallback;
    // Both tables in one index, a main row winning over a fallback row of
    // the same name: the order of the two lookups in one.
    FNameIndex Index;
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
    static const FWeaponStatsTables Built = [] {
        FWeaponStatsTables Tables{StatsTableOf(GWeaponStatsMainRows, GWeaponStatsMainRowsCount),
                                  StatsTableOf(GWeaponStatsFallbackRows, GWeaponStatsFallbackRowsCount), {}};
        std::vector<std::pair<std::string_view, const FWeaponStats*>> Rows;
        for (const auto& [Name, Row] : Tables.Main) Rows.emplace_back(Name, &Row);
        for (const auto& [Name, Row] : Tables.Fallback) Rows.emplace_back(Name, &Row);
        Tables.Index.Build(Rows);
        return Tables;
    }();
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
    return Built.Index.Find(*Name);
}

} // namespace vorel
