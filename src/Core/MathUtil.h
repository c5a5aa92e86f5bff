#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorel
{

// Round to nearest, ties to even, in float32 (the process never changes the
// rounding mode, so nearbyint rounds this way).
inline float RoundHalfEven(float Value)
{
    return std::nearbyint(Value);
}

// float to integer without the undefined behaviour of an out-of-range cast:
// values beyond the range saturate and NaN becomes 0.
inline int64_t SaturatingToInt64(float Value)
{
    if (std::isnan(Value)) return 0;
    if (Value >= 9.2233720368547758e18f) return std::numeric_limits<int64_t>::max();
    if (Value <= -9.2233720368547758e18f) return std::numeric_limits<int64_t>::min();
    return int64_t(Value);
}

inline int32_t SaturatingToInt32(float Value)
{
    if (std::isnan(Value)) return 0;
    if (Value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (Value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(Value);
}

// Equal values, or both NaN: the equality of records whose fields may hold NaN.
inline bool SameFloat(float A, float B)
{
    return A == B || (std::isnan(A) && std::isnan(B));
}

} // namespace vorel
