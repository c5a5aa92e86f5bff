#include "Physics/CollisionSettings.h"

#include "Core/InvariantNumber.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>

namespace vorel::CollisionSettings
{

FPositiveFloatSetting::FPositiveFloatSetting(std::string_view Key, float Default, std::string_view Meaning)
    : TSetting<float>(Key, "float above 0, digits may be grouped with \",\"", Default, fmt::format("{}", Default),
                      [](const TSetting<float>& Setting, const std::string* Text) {
                          const std::optional<float> Value =
                              Text != nullptr ? FInvariantNumber::ParseFloat(*Text, true) : std::nullopt;
                          return Value && *Value > 0.0f ? *Value : Setting.DefaultValue();
                      },
                      Meaning)
{
}

FMillisecondsSetting::FMillisecondsSetting(std::string_view Key, int64_t Default, std::string_view Meaning)
    : TSetting<int64_t>(Key, "whole number, at least 0", Default, std::to_string(Default),
                        [](const TSetting<int64_t>& Setting, const std::string* Text) {
                            if (Text == nullptr) return Setting.DefaultValue();
                            std::string_view Digits = FInvariantNumber::Trim(*Text);
                            bool bNegative = false;
                            if (!Digits.empty() && (Digits.front() == '+' || Digits.front() == '-'))
                            {
                                bNegative = Digits.front() == '-';
                                Digits.remove_prefix(1);
                            }
                            int64_t Value = 0;
                            const auto [End, Error] =
                                std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
                            if (Digits.empty() || Error != std::errc() || End != Digits.data() + Digits.size())
                                return Setting.DefaultValue();
                            if (bNegative && Value != 0) return Setting.DefaultValue();
                            return Value;
                        },
                        Meaning)
{
}

} // namespace vorel::CollisionSettings
