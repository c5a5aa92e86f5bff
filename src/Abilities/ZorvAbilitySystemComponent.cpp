#include "Abilities/ZorvAbilitySystemComponent.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

std::string FGameplayAbilitySpec::ToString() const
{
    const UObject* Source = SourceObject.Get();
    return fmt::format("FGameplayAbilitySpec {{ Handle = {}, Ability = {}, SourceObject = {}, Level = {}, "
                       "bInstantiated = {} }}",
                       Handle, Ability != nullptr ? Ability->Name.ToString() : "null",
                       Source != nullptr ? Source->Name.ToString() : "null", Level, bInstantiated);
}

FGameplayAbilitySpec UZorvAbilitySystemComponent::GrantAbility(UZorvAbilitySystemComponent& Component,
                                                               UObject* Ability, UObject* SourceObject, int32_t Level,
                                                               bool bInstantiate)
{
    FGameplayAbilitySpec Spec;
    Spec.Handle = Component.NextHandle++;
    Spec.Ability = Ability;
    Spec.SourceObject = SourceObject;
    Spec.Level = Level;
    Spec.bInstantiated = bInstantiate;
    Component.ActivatableAbilities.push_back(Spec);
    return Spec;
}

void UZorvAbilitySystemComponent::ClearAbility(UZorvAbilitySystemComponent& Component, int32_t Handle)
{
    std::erase_if(Component.ActivatableAbilities,
                  [Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
}

const FGameplayAbilitySpec* UZorvAbilitySystemComponent::FindSpec(int32_t Handle) const
{
    const auto Found = std::find_if(ActivatableAbilities.begin(), ActivatableAbilities.end(),
                                    [Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
    return Found != ActivatableAbilities.end() ? &*Found : nullptr;
}

bool UZorvAbilitySystemComponent::AddGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag)
{
    const bool bActive = std::any_of(Component.ActiveGameplayCues.begin(), Component.ActiveGameplayCues.end(),
                                     [&](const FActiveGameplayCue& Cue) { return Cue.TagName == CueTag; });
    if (bActive) return false;
    FActiveGameplayCue Cue;
    Cue.TagName = std::string(CueTag);
    Component.ActiveGameplayCues.push_back(std::move(Cue));
    return true;
}

void UZorvAbilitySystemComponent::RemoveGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag)
{
    std::erase_if(Component.ActiveGameplayCues, [&](const FActiveGameplayCue& Cue) { return Cue.TagName == CueTag; });
}

} // namespace vorel
