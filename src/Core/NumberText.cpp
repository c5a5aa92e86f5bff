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

std::string FormatShortest(float Value)
{
    if (std::isnan(Value)) return "NaN";
    if (std::isinf(Value)) return Value > 0 ? "Infinity" : "-Infinity";
    std::string Text = fmt::format("{}", Value);
    if (const size_t Exponent = Text.find('e'); Exponent != std::string::npos) Text[Exponent] = 'E';
    return Text;
}

std::string FormatCount(int64_t Value)
{
    // Through the unsigned magnitude, so that the lowest value has one too.
    const uint64_t Magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
    const std::string Digits = std::to_string(Magnitude);
    std::string Text = Value < 0 ? "-" : "";
    for (size_t Index = 0; Index < Digits.size(); ++Index)
    {
        if (Index != 0 && (Digits.size() - Index) % 3 == 0) Text += ',';
        Text += Digits[Index];
    }
    return Text;
}

} // namespace vorel
