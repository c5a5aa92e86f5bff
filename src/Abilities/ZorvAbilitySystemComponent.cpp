// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/ZorvAbilitySystemComponent.h"

#include "Core/Log.h"
#include "Core/TransparentStringHash.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{

namespace
{

// Only free cues count for the tag operations: a cue mirrored from an
// effect goes with its effect.
bool AbilitySystemIsFreeCueOf(const FActiveGameplayCue& Cue, std::string_view CueTag)
{
    return !Cue.IsMirrored() && FCaseFoldEqual{}(Cue.TagName, CueTag);
}

} // namespace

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
    return Component.ActivatableAbilities.Add(std::move(Spec));
}

void UZorvAbilitySystemComponent::ClearAbility(UZorvAbilitySystemComponent& Component, int32_t Handle)
{
    std::vector<FGameplayAbilitySpec>& Specs = Component.ActivatableAbilities.Items;
    const auto Found = std::find_if(Specs.begin(), Specs.end(),
                                    [Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
    if (Found == Specs.end()) return;
    Specs.erase(Found);
    Component.ActivatableAbilities.MarkArrayDirty();
    Log::Format("UZorvAbilitySystemComponent.ClearAbility: removed spec handle {}, {} left", Handle, Specs.size());
}

const FGameplayAbilitySpec* UZorvAbilitySystemComponent::FindSpec(int32_t Handle) const
{
    const std::vector<FGameplayAbilitySpec>& Specs = ActivatableAbilities.Items;
    const auto Found = std::find_if(Specs.begin(), Specs.end(),
                                    [Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
    return Found != Specs.end() ? &*Found : nullptr;
}

bool UZorvAbilitySystemComponent::HasGameplayCue(std::string_view CueTag) const
{
    return std::any_of(ActiveGameplayCues.Items.begin(), ActiveGameplayCues.Items.end(),
                       [&](const FActiveGameplayCue& Cue) { return AbilitySystemIsFreeCueOf(Cue, CueTag); });
}

bool UZorvAbilitySystemComponent::AddGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag,
                                                 UObject* SourceObject, const FVector& Location)
{
    if (Component.HasGameplayCue(CueTag)) return false;
    FActiveGameplayCue Cue;
    Cue.TagName = std::string(CueTag);
    Cue.Object = SourceObject;
    Cue.Location = Location;
    Component.ActiveGameplayCues.Add(std::move(Cue));
    Log::Format("UZorvAbilitySystemComponent.AddGameplayCue: {} - now {} active cue(s)", CueTag,
                Component.ActiveGameplayCues.Items.size());
    return true;
}

bool UZorvAbilitySystemComponent::RemoveGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag)
{
    std::vector<FActiveGameplayCue>& Cues = Component.ActiveGameplayCues.Items;
    const auto Found = std::find_if(Cues.begin(), Cues.end(), [&](const FActiveGameplayCue& Cue) {
        return AbilitySystemIsFreeCueOf(Cue, CueTag);
    });
    if (Found == Cues.end()) return false;
    Cues.erase(Found);
    Component.ActiveGameplayCues.MarkArrayDirty();
    Log::Format("UZorvAbilitySystemComponent.RemoveGameplayCue: {} - now {} active cue(s)", CueTag, Cues.size());
    return true;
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

void UZorvAbilitySystemComponent::RemoveActiveGameplayEffect(UZorvAbilitySystemComponent& Component,
                                                             int32_t EffectReplicationId)
{
    std::vector<FActiveGameplayEffect>& Effects = Component.ActiveGameplayEffects.Items;
    const auto Found = std::find_if(Effects.begin(), Effects.end(), [&](const FActiveGameplayEffect& Effect) {
        return Effect.ReplicationId == EffectReplicationId;
    });
    if (Found != Effects.end())
    {
        Effects.erase(Found);
        Component.ActiveGameplayEffects.MarkArrayDirty();
    }
    // Its mirrored cues go with it, also when the effect was gone already;
    // the cue array's key moves once per removed cue.
    if (EffectReplicationId == -1) return;
    std::vector<FActiveGameplayCue>& Cues = Component.ActiveGameplayCues.Items;
    for (auto It = Cues.begin(); It != Cues.end();)
    {
        if (It->SourceEffectId != EffectReplicationId)
        {
            ++It;
            continue;
        }
        It = Cues.erase(It);
        Component.ActiveGameplayCues.MarkArrayDirty();
    }
}

void UZorvAbilitySystemComponent::ReplicatePredictionKey(UZorvAbilitySystemComponent& Component,
                                                         const FPredictionKey& Key)
{
    if (!Key.IsValidKey() || Key.bIsServerInitiated || Key.Current <= 0) return;
    FPredictionKey Copy;
    Copy.Current = Key.Current;
    Copy.Base = Key.Base;
    const int32_t Slot = int32_t(Key.Current) % PredictionKeySlots;
    for (FReplicatedPredictionKeyItem& Item : Component.ReplicatedPredictionKeyMap.Items)
    {
        if (Item.Slot != Slot) continue;
        Item.PredictionKey = Copy;
        Component.ReplicatedPredictionKeyMap.MarkItemDirty(Item);
        return;
    }
    FReplicatedPredictionKeyItem Item;
    Item.Slot = Slot;
    Item.PredictionKey = Copy;
    Component.ReplicatedPredictionKeyMap.Add(std::move(Item));
}

} // namespace vorel
