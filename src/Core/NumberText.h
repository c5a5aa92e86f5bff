#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

// A number in the fixed-point text form of log lines and ToString: Decimals
// digits after the point, rounded from the exact binary value, "." as the
// separator whatever the locale; NaN and infinities as "NaN", "Infinity" and
// "-Infinity".
std::string FormatFixed(double Value, int Decimals);

// A whole number with thousands separators and no decimals ("1,024",
// "-88,000"): the count form of log lines.
std::string FormatCount(int64_t Value);

} // namespace vorel
