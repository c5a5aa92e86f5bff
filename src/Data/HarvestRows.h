#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorel
{

// One row of the stem to harvest-row table: the row text is the resource,
// the tier and the curve joined by '|'.
struct FHarvestRowText
{
    std::string_view Stem;
    std::string_view Row;
};

// One row of the stem to max-health table.
struct FMaxHealthRow
{
    std::string_view Stem;
    int32_t MaxHealth = 0;
};

// The harvest tables' content rows, compiled in: the map generator
// (tools/map-bakes --harvest-rows) writes them from the synthetic map's own
// actor names at build time, in the order they are inserted.
namespace HarvestRowData
{
std::span<const FHarvestRowText> Rows();
std::span<const FMaxHealthRow> MaxHealth();
} // namespace HarvestRowData

} // namespace vorel
