#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

// Locale-independent number parsing for setting values and other text the
// server reads. The rules are those of the settings layer: optional white
// space around the number (tab, line feed, vertical tab, form feed, carriage
// return, space), an optional leading "+" or "-", and nothing else left over.
// The program never changes the C locale, so these are also the rules where a
// reader asks for "the current locale".
class FInvariantNumber
{
public:
    // Digits only after the sign; a value outside int32 does not parse.
    static std::optional<int32_t> ParseInt32(std::string_view Text);

    // Decimal point "." and exponent allowed; "Infinity" and "NaN" (any case)
    // are accepted, "inf" is not. A value too large becomes an infinity and one
    // too small becomes zero, as a double-precision reader of the same text
    // would give. With bAllowThousands, "," is skipped between the digits of
    // the integer part once a digit has been seen ("1,000.5" but not ",5").
    static std::optional<float> ParseFloat(std::string_view Text, bool bAllowThousands = false);
    static std::optional<double> ParseDouble(std::string_view Text, bool bAllowThousands = false);

    // True for the white-space characters the parsers skip.
    static constexpr bool IsBlank(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }
    static std::string_view Trim(std::string_view Text);
};

} // namespace vorel
