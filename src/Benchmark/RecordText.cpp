#include "Benchmark/RecordText.h"

#include <fmt/format.h>

#include <cmath>

namespace vorel
{

std::string RecordText::Bool(bool Value) { return Value ? "True" : "False"; }

std::string RecordText::Double(double Value)
{
    if (std::isnan(Value)) return "NaN";
    if (std::isinf(Value)) return Value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{}", Value);
}

std::string RecordText::TimeSpan(FTimeSpan Value)
{
    const double Seconds = Value.count();
    if (!std::isfinite(Seconds)) return Double(Seconds);
    const bool bNegative = Seconds < 0;
    // 100 ns ticks, the resolution the text form shows.
    const double AllTicks = std::round(std::fabs(Seconds) * 1e7);
    if (AllTicks > 9.2e18) return Double(Seconds);
    auto Ticks = static_cast<int64_t>(AllTicks);
    const int64_t Fraction = Ticks % 10'000'000;
    Ticks /= 10'000'000;
    const int64_t S = Ticks % 60, M = Ticks / 60 % 60, H = Ticks / 3600 % 24, D = Ticks / 86400;
    std::string Text = bNegative ? "-" : "";
    if (D != 0) Text += fmt::format("{}.", D);
    Text += fmt::format("{:02}:{:02}:{:02}", H, M, S);
    if (Fraction != 0) Text += fmt::format(".{:07}", Fraction);
    return Text;
}

std::string RecordText::Optional(const std::optional<std::string>& Value) { return Value ? *Value : "none"; }

std::string RecordText::Secret(const std::optional<std::string>& Value) { return Value ? "***" : "none"; }

std::string RecordText::List(const std::vector<std::string>& Items) { return fmt::format("[{}]", fmt::join(Items, ", ")); }

std::string RecordText::List(const std::vector<int32_t>& Items) { return fmt::format("[{}]", fmt::join(Items, ", ")); }

} // namespace vorel
