#include "Benchmark/ArgumentList.h"

#include "Core/InvariantNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorel
{

std::optional<std::string> FArgumentList::Option(std::string_view Name)
{
    const auto At = std::find(Words.begin(), Words.end(), Name);
    if (At == Words.end() || At + 1 == Words.end()) return std::nullopt;
    std::string Value = std::move(*(At + 1));
    Words.erase(At, At + 2);
    return Value;
}

bool FArgumentList::Flag(std::string_view Name)
{
    const auto At = std::find(Words.begin(), Words.end(), Name);
    if (At == Words.end()) return false;
    Words.erase(At);
    return true;
}

double FArgumentList::Number(std::string_view Name, double Default)
{
    const std::optional<std::string> Text = Option(Name);
    if (!Text) return Default;
    return ParseNumber(*Text).value_or(Default);
}

int32_t FArgumentList::Integer(std::string_view Name, int32_t Default)
{
    return TruncateToInt32(Number(Name, Default));
}

std::optional<double> FArgumentList::ParseNumber(std::string_view Text)
{
    const std::optional<double> Value = FInvariantNumber::ParseDouble(Text);
    if (!Value || !std::isfinite(*Value)) return std::nullopt;
    return Value;
}

int32_t FArgumentList::TruncateToInt32(double Value)
{
    if (std::isnan(Value)) return 0;
    const double Truncated = std::trunc(Value);
    if (Truncated <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (Truncated >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Truncated);
}

} // namespace vorel
