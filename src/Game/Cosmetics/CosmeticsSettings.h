#pragma once

#include "Core/InvariantNumber.h"
#include "Core/Setting.h"

namespace vorel
{

// The world settings the cosmetics and emotes read. Numbers parse without
// regard to locale.
namespace CosmeticsSettings
{
// The delay is used as given: zero and negative delays send the cue on the
// next emote tick, and NaN counts as due at once. The text is read as the
// typed float getter reads it, with "," digit groups accepted as well
// ("1,000" is 1000).
inline const TSetting<float> EmojiCueDelay{
    "EMOJI_CUE_DELAY", "float, digits may be grouped with \",\"", 0.65f, "0.65",
    [](const TSetting<float>& Setting, const std::string* Text) {
        if (Text == nullptr) return Setting.DefaultValue();
        return FInvariantNumber::ParseFloat(*Text, true).value_or(Setting.DefaultValue());
    },
    "seconds between an emoji throw and its gameplay cue"};
} // namespace CosmeticsSettings

} // namespace vorel
