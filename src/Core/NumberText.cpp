#include "Core/NumberText.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

std::string FormatFixed(double Value, int Decimals)
{
    if (std::isnan(Value)) return "NaN";
    if (std::isinf(Value)) return Value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{:.{}f}", Value, Decimals);
}

} // namespace vorel
