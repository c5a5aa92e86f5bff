#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

// Invariant number reading for the command line and the environment. The
// program never sets a locale, so "invariant" and "current culture" are the
// same here: point as decimal separator, no grouping.
class NumberText
{
public:
    // Strips the white space the number styles allow around a value.
    static std::string_view Trim(std::string_view Text);

    // Float style: white space around, a leading sign, digits with an optional
    // decimal point and exponent. No thousands separators. Only finite values
    // count: "NaN" or an overflow to infinity does not parse, because every
    // caller would turn it into a broken tick rate, budget or duration.
    static std::optional<double> ParseDouble(std::string_view Text);

    // Integer style: white space around, a leading sign, decimal digits, within
    // the signed 32-bit range.
    static std::optional<int32_t> ParseInt32(std::string_view Text);

    // Truncates toward zero into the signed 32-bit range; values beyond it are
    // held at its ends instead of wrapping.
    static int32_t TruncateToInt32(double Value);
};

} // namespace vorel
