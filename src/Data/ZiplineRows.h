#pragma once

#include "Core/Vector.h"

#include <span>
#include <string_view>

namespace vorel
{

// One of the map's fixed ziplines: its map actor's name in the ziplines'
// level and its two ends.
struct FZiplineRow
{
    std::string_view Name;
    FVector Start;
    FVector End;
};

// The 68 rows in ordinal order of their names, written by the map generator
// (tools/map-bakes) from the same description as the map's bakes.
std::span<const FZiplineRow> ZiplineRows();

} // namespace vorel
