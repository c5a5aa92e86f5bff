#include "Game/Weapons/ProjectileStats.h"

#include "Core/TransparentStringHash.h"
#include "Data/ProjectileStatsRows.h"
#include "Game/Items/Consumables.h"

#include <unordered_map>
#include <utility>

namespace vorel
{

namespace
{

using FStatsTable = std::unordered_map<std::string_view, std::pair<float, float>, FCaseFoldHash, FCaseFoldEqual>;

const FStatsTable& StatsTable()
{
    static const FStatsTable Table = [] {
        FStatsTable Built;
        for (size_t Index = 0; Index < GProjectileStatsRowCount; ++Index)
        {
            const FProjectileStatsRow& Row = GProjectileStatsRows[Index];
            // A repeated key keeps its last row.
            Built.insert_or_assign(Row.Name, std::pair{Row.PlayerDamage, Row.EnvironmentDamage});
        }
        return Built;
    }();
    return Table;
}

} // namespace

ZorvProjectileStats::FStats ZorvProjectileStats::For(std::optional<std::string_view> Name)
{
    if (!Name || Name->empty()) return {};
    const FStatsTable& Table = StatsTable();
    const auto Found = Table.find(ZorvConsumables::Canonical(*Name));
    if (Found == Table.end()) return {};
    return FStats{true, Found->second.first, Found->second.second};
}

size_t ZorvProjectileStats::Count()
{
    return StatsTable().size();
}

} // namespace vorel
