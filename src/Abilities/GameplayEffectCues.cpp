#include "Abilities/GameplayEffectCues.h"

#include "Abilities/AbilityClassName.h"
#include "Core/Object.h"
#include "Core/TransparentStringHash.h"
#include "Data/GameplayEffectCueRows.h"
#include "Data/GameplayTags.h"

#include <unordered_map>

namespace vorel
{

namespace
{
using FEffectCueMap = std::unordered_map<std::string_view, std::span<const std::string_view>, FCaseFoldHash,
                                         FCaseFoldEqual>;

const FEffectCueMap& CueTagsByEffect()
{
    // Rows in file order; a later row with an equal key replaces the earlier.
    static const FEffectCueMap Map = [] {
        FEffectCueMap Built;
        Built.reserve(GGameplayEffectCueRowCount);
        for (size_t Index = 0; Index < GGameplayEffectCueRowCount; ++Index)
        {
            const FGameplayEffectCueRow& Row = GGameplayEffectCueRows[Index];
            Built.insert_or_assign(Row.Effect, Row.Tags());
        }
        return Built;
    }();
    return Map;
}
} // namespace

void ZorvGameplayEffectCues::FCueTags::FIterator::Settle()
{
    while (At < Tags.size() && !ZorvGameplayTags::IndexOf(Tags[At])) ++At;
}

std::span<const std::string_view> ZorvGameplayEffectCues::RowFor(std::string_view EffectName)
{
    const FEffectCueMap& Map = CueTagsByEffect();
    const auto Found = Map.find(EffectName);
    return Found != Map.end() ? Found->second : std::span<const std::string_view>();
}

ZorvGameplayEffectCues::FCueTags ZorvGameplayEffectCues::For(const UObject* Definition)
{
    if (Definition == nullptr) return FCueTags({});
    const std::string Name = Definition->Name.ToString();
    return FCueTags(RowFor(TrimDefaultObjectName(Name)));
}

size_t ZorvGameplayEffectCues::Num()
{
    return CueTagsByEffect().size();
}

} // namespace vorel
