#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorel
{

// One row of the gameplay effect cue table: an effect definition's name
// (without "Default__" and "_C") and its one or two cue tag names, in order.
struct FGameplayEffectCueRow
{
    std::string_view Effect;
    std::string_view CueTags[2];
    uint8_t CueTagCount = 0;

    std::span<const std::string_view> Tags() const { return {CueTags, CueTagCount}; }
};

// The rows, compiled in from the generated GameplayEffectCueRows.cpp; only
// ZorvGameplayEffectCues reads them.
extern const FGameplayEffectCueRow GGameplayEffectCueRows[];
extern const size_t GGameplayEffectCueRowCount;

} // namespace vorel
