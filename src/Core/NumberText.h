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

// The shortest text that reads back as the same float, "." as the separator
// and "E" before an exponent ("0.65", "200", "1E+20"); NaN and infinities as
// "NaN", "Infinity" and "-Infinity": the float form of records' ToString.
std::string FormatShortest(float Value);

// A whole number with thousands separators and no decimals ("1,024",
// "-88,000"): the count form of log lines.
std::string FormatCount(int64_t Value);

} // namespace vorel
