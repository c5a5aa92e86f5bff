#include "Core/InvariantNumber.h"

#include "Core/TransparentStringHash.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace vorel
{

namespace
{

// Only digits, one decimal point and an exponent may reach std::from_chars:
// it would also take "inf", "nan(...)" and a second sign, which are not numbers
// here.
bool HasOnlyNumberCharacters(std::string_view Text)
{
    if (Text.empty() || Text.front() == '+' || Text.front() == '-') return false;
    for (const char C : Text)
    {
        const bool bDigit = C >= '0' && C <= '9';
        if (!bDigit && C != '.' && C != 'e' && C != 'E' && C != '+' && C != '-') return false;
    }
    return true;
}

// Removes the group separators of the integer part, following the rule that a
// separator counts only after the first digit and before the decimal point or
// exponent. A separator anywhere else is left in place and fails the parse.
std::string WithoutThousands(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    bool bSeenDigit = false;
    bool bInIntegerPart = true;
    for (const char C : Text)
    {
        if (bInIntegerPart)
        {
            if (C >= '0' && C <= '9') bSeenDigit = true;
            else if (C == ',' && bSeenDigit) continue;
            else if (C != ',') bInIntegerPart = false;
        }
        Out.push_back(C);
    }
    return Out;
}

template <typename T>
std::optional<T> ParseReal(std::string_view Text, bool bAllowThousands)
{
    Text = FInvariantNumber::Trim(Text);
    bool bNegative = false;
    if (!Text.empty() && (Text.front() == '+' || Text.front() == '-'))
    {
        bNegative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    const T Sign = bNegative ? T(-1) : T(1);
    if (FCaseFoldEqual{}(Text, "infinity")) return Sign * std::numeric_limits<T>::infinity();
    if (FCaseFoldEqual{}(Text, "nan")) return std::numeric_limits<T>::quiet_NaN();

    std::string Stripped;
    if (bAllowThousands && Text.find(',') != std::string_view::npos)
    {
        Stripped = WithoutThousands(Text);
        Text = Stripped;
    }
    if (!HasOnlyNumberCharacters(Text)) return std::nullopt;

    T Value{};
    const char* const End = Text.data() + Text.size();
    const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value, std::chars_format::general);
    if (Ptr != End) return std::nullopt;
    if (Error == std::errc::result_out_of_range)
    {
        // A well-formed number beyond the type's range: overflow gives an
        // infinity, underflow gives zero. strtod (the C locale is never
        // changed) tells the two apart; its own range is wider than float's.
        const std::string Copy(Text);
        const double Wide = std::strtod(Copy.c_str(), nullptr);
        const bool bOverflow = std::fabs(Wide) >= 1.0;
        return bOverflow ? Sign * std::numeric_limits<T>::infinity() : Sign * T(0);
    }
    if (Error != std::errc()) return std::nullopt;
    return Sign * Value;
}

} // namespace

std::string_view FInvariantNumber::Trim(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
    return Text;
}

std::optional<int32_t> FInvariantNumber::ParseInt32(std::string_view Text)
{
    Text = Trim(Text);
    // After the sign there must be a digit: from_chars would take a "-" that
    // follows a "+".
    size_t FirstDigit = 0;
    if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
    else if (!Text.empty() && Text.front() == '-') FirstDigit = 1;
    if (Text.size() <= FirstDigit || Text[FirstDigit] < '0' || Text[FirstDigit] > '9') return std::nullopt;
    int32_t Value = 0;
    const char* const End = Text.data() + Text.size();
    const auto [Ptr, Error] = std::from_chars(Text.data(), End, Value, 10);
    if (Error != std::errc() || Ptr != End) return std::nullopt;
    return Value;
}

std::optional<float> FInvariantNumber::ParseFloat(std::string_view Text, bool bAllowThousands)
{
    return ParseReal<float>(Text, bAllowThousands);
}

std::optional<double> FInvariantNumber::ParseDouble(std::string_view Text, bool bAllowThousands)
{
    return ParseReal<double>(Text, bAllowThousands);
}

} // namespace vorel
