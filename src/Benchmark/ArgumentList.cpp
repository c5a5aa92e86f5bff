#include "Benchmark/ArgumentList.h"

#include "Core/InvariantNumber.h"

#include <fmt/format.h>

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

std::optional<double> FArgumentList::InRange(std::string_view Name, std::string_view Text, FNumberRange Range,
                                             bool bInteger)
{
    std::optional<double> Value = ParseNumber(Text);
    if (!Value) return std::nullopt;
    if (bInteger) Value = std::trunc(*Value);
    if (Range.Contains(*Value)) return Value;
    const std::string Bounds = Range.bAboveMin ? fmt::format("above {} and at most {}", Range.Min, Range.Max)
                                               : fmt::format("from {} to {}", Range.Min, Range.Max);
    throw FUsageError(fmt::format("{} must be a {} {}, not {}", Name, bInteger ? "whole number" : "number", Bounds,
                                  FInvariantNumber::Trim(Text)));
}

const std::string* FArgumentList::Peek(std::string_view Name) const
{
    const auto At = std::find(Words.begin(), Words.end(), Name);
    return At == Words.end() || At + 1 == Words.end() ? nullptr : &*(At + 1);
}

double FArgumentList::Number(std::string_view Name, double Default, FNumberRange Range)
{
    const std::optional<std::string> Text = Option(Name);
    if (!Text) return Default;
    return InRange(Name, *Text, Range, false).value_or(Default);
}

int32_t FArgumentList::Integer(std::string_view Name, int32_t Default, FNumberRange Range)
{
    const std::optional<std::string> Text = Option(Name);
    if (!Text) return Default;
    // Within the range, which lies within int32, the conversion is exact.
    return TruncateToInt32(InRange(Name, *Text, Range, true).value_or(Default));
}

void FArgumentList::CheckNumber(std::string_view Name, FNumberRange Range) const
{
    if (const std::string* Text = Peek(Name)) InRange(Name, *Text, Range, false);
}

void FArgumentList::CheckInteger(std::string_view Name, FNumberRange Range) const
{
    if (const std::string* Text = Peek(Name)) InRange(Name, *Text, Range, true);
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
