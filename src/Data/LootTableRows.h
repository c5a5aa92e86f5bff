#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorel
{

// One row of a loot tier group as compiled in: the group's key, then the row.
struct FLootTierRowData
{
    std::string_view Group;
    float Weight = 0.0f;
    std::string_view LootPackage;
    float NumLootPackageDrops = 1.0f;
    int32_t CategoryWeights[11]{};
    int32_t CategoryMin[11]{};
    int32_t CategoryMax[11]{};
};

// One row of a loot package as compiled in: the package's key, then the row.
struct FLootPackageRowData
{
    std::string_view Package;
    float Weight = 0.0f;
    int32_t Count = 1;
    int32_t Category = 0;
    std::string_view Call;
    std::string_view ItemPath;
};

// Compiled in from the generated LootTableRows.cpp, each key's rows one after
// the other in table order; only ZorvLootTables reads them.
extern const FLootTierRowData GLootTierRows[];
extern const size_t GLootTierRowCount;
extern const FLootPackageRowData GLootPackageRows[];
extern const size_t GLootPackageRowCount;

} // namespace vorel
