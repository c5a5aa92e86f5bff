#include "Abilities/ZorvAbilitySystemComponent.h"

#include "Core/Log.h"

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

FActiveGameplayEffect& UZorvAbilitySystemComponent::AddActiveGameplayEffect(UZorvAbilitySystemComponent& Component,
                                                                            UObject* Definition, float Magnitude,
                                                                            float WorldTime)
{
    FActiveGameplayEffect Effect;
    Effect.Spec.Def = Definition;
    Effect.Spec.Magnitudes.push_back(Magnitude);
    Effect.StartWorldTime = WorldTime;
    FActiveGameplayEffect& Added = Component.ActiveGameplayEffects.Add(std::move(Effect));
    Log::Line(fmt::format("UZorvAbilitySystemComponent: {} active effect {} (magnitude {}) at {:.1f}",
                          Component.Name.ToString(), Definition != nullptr ? Definition->Name.ToString() : "null",
                          Magnitude, WorldTime));
    return Added;
}

} // namespace vorel
