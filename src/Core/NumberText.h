#pragma once

#include <string>

namespace vorel
{

// A number in the fixed-point text form of log lines and ToString: Decimals
// digits after the point, rounded from the exact binary value, "." as the
// separator whatever the locale; NaN and infinities as "NaN", "Infinity" and
// "-Infinity".
std::string FormatFixed(double Value, int Decimals);

} // namespace vorel
