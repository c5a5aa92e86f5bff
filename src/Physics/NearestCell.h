#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorel
{

// The index of the cell nearest a coordinate already divided by the cell
// size: rounded to the nearest integer with halves to the even one (the
// default rounding mode), in float32, saturated at the int32 range. NaN gives
// the lowest index, which no grid holds.
inline int32_t NearestCellIndex(float Cells)
{
    const float Rounded = std::nearbyint(Cells);
    if (!(Rounded >= -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (Rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    return int32_t(Rounded);
}

} // namespace vorel
