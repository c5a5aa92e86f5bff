#include "Benchmark/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vorel
{

namespace
{
bool IsWhite(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\v' || C == '\f' || C == '\r'; }
} // namespace

std::string_view NumberText::Trim(std::string_view Text)
{
    while (!Text.empty() && IsWhite(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsWhite(Text.back())) Text.remove_suffix(1);
    return Text;
}

std::optional<double> NumberText::ParseDouble(std::string_view Text)
{
    Text = Trim(Text);
    bool bNegative = false;
    if (!Text.empty() && (Text.front() == '+' || Text.front() == '-'))
    {
        bNegative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; insisting on a digit or a
    // point first keeps to the plain float style.
    if (Text.empty() || !(std::isdigit(static_cast<unsigned char>(Text.front())) || Text.front() == '.'))
        return std::nullopt;
    double Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
    if (Error != std::errc() || End != Text.data() + Text.size() || !std::isfinite(Value)) return std::nullopt;
    return bNegative ? -Value : Value;
}

std::optional<int32_t> NumberText::ParseInt32(std::string_view Text)
{
    Text = Trim(Text);
    if (!Text.empty() && Text.front() == '+')
    {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-') return std::nullopt;
    }
    int32_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value, 10);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
    return Value;
}

int32_t NumberText::TruncateToInt32(double Value)
{
    if (std::isnan(Value)) return 0;
    const double Truncated = std::trunc(Value);
    if (Truncated <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (Truncated >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Truncated);
}

} // namespace vorel
