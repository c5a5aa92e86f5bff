#include "Game/Weapons/WeaponReloadMontages.h"

#include "Core/TransparentStringHash.h"
#include "Data/ReloadMontageRows.h"

#include <string>
#include <unordered_map>

namespace vorel
{

namespace
{

using FMontageTable = std::unordered_map<std::string, std::string_view, FCaseFoldHash, FCaseFoldEqual>;

const FMontageTable& Table()
{
    static const FMontageTable Built = [] {
        FMontageTable Rows;
        Rows.reserve(GReloadMontageRowsCount);
        for (size_t Index = 0; Index < GReloadMontageRowsCount; ++Index)
            Rows.insert_or_assign(GReloadMontageRows[Index].ClassPath, GReloadMontageRows[Index].MontagePath);
        return Rows;
    }();
    return Built;
}

} // namespace

std::optional<std::string_view> ZorvWeaponReloadMontages::For(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return std::nullopt;
    const FMontageTable& Rows = Table();
    const auto Found = Rows.find(*ClassPath);
    if (Found == Rows.end()) return std::nullopt;
    return Found->second;
}

size_t ZorvWeaponReloadMontages::Count() { return Table().size(); }

} // namespace vorel
