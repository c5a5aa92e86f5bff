#include "Abilities/ZorvAbilitySystemComponent.h"

#include "Abilities/GameplayAbilityInstance.h"
#include "Abilities/GameplayEffectCues.h"
#include "Core/Class.h"
#include "Core/ClassArray.h"
#include "Core/Level.h"
#include "Core/Log.h"
#include "Core/ObjectArena.h"
#include "Core/ObjectGlobals.h"
#include "Core/TransparentStringHash.h"
#include "World/Actor.h"
#include "World/PlayerState.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <typeinfo>

namespace vorel
{

namespace
{

// Grant handles are unique in their match and never reused: clients name
// abilities by handle, and each world numbers its grants from 1, so matches
// side by side in one process (each on its own tick thread) never move each
// other's handles, and a seeded match sends the same ones every run. Tick
// thread only, like every grant.
struct FAbilitySpecHandles : FWorldSubsystem
{
    int32_t Next = 1;
};

// A component outside every world (no match to number it) takes its handles
// from the process.
std::atomic<int32_t> GNextWorldlessSpecHandle{1};

int32_t AbilitySystemNextHandle(const UZorvAbilitySystemComponent& Component)
{
    const ULevel* Level = Component.GetTypedOuter<ULevel>();
    UWorld* World = Level != nullptr ? Level->OwningWorld : nullptr;
    if (World == nullptr) return GNextWorldlessSpecHandle.fetch_add(1, std::memory_order_relaxed);
    return World->GetSubsystem<FAbilitySpecHandles>().Next++;
}

// Only free cues count for the tag operations: a cue mirrored from an
// effect goes with its effect.
bool AbilitySystemIsFreeCueOf(const FActiveGameplayCue& Cue, std::string_view CueTag)
{
    return !Cue.IsMirrored() && FCaseFoldEqual{}(Cue.CueTag, CueTag);
}

// Only a player's component mirrors cues and forces updates: the exact
// class, since building pieces and vehicles derive from other actors and a
// subclass of the player state is not a player's.
bool AbilitySystemOuterIsPlayerState(const UObject& Object)
{
    return Object.Outer != nullptr && typeid(*Object.Outer) == typeid(APlayerState);
}

// The replicated instance of an instanced ability, or null with the inert
// line when the ability's default object gives no class path.
UObject* AbilitySystemMakeInstance(AActor& Owner, const UObject& Ability, int32_t Handle)
{
    constexpr std::string_view DefaultPrefix = "Default__";
    const std::string ObjectName = Ability.Name.ToString();
    const std::string OuterName = Ability.Outer != nullptr ? Ability.Outer->Name.ToString() : std::string();
    if (OuterName.empty() || !std::string_view(ObjectName).starts_with(DefaultPrefix))
    {
        Log::Format("UZorvAbilitySystemComponent.GrantAbility: '{}' does not look like a Default__ CDO, so no instance "
                    "class could be derived - this ability will be inert",
                    ObjectName);
        return nullptr;
    }
    const std::string ClassPath = OuterName + "." + ObjectName.substr(DefaultPrefix.size());
    UClass* Class = GUClassArray::StaticClassForPath<UGameplayAbilityInstance>(ClassPath);
    Class->GetDefaultObject();
    UObject* Instance = UObjectGlobals::NewObject<UGameplayAbilityInstance>(&Owner, Class);
    Log::Format("UZorvAbilitySystemComponent.GrantAbility: created a replicated ability instance of {} for spec handle "
                "{} - without one the client would activate this ability on its CDO and drop every Server_ RPC it sends",
                ClassPath, Handle);
    return Instance;
}

FActiveGameplayEffect& AbilitySystemAddEffect(UZorvAbilitySystemComponent& Component, UObject* Definition,
                                              float StartTime, std::optional<float> Magnitude, float Duration)
{
    FActiveGameplayEffect Effect;
    Effect.StartTime = StartTime;
    Effect.Spec.Def = Definition;
    if (Magnitude) Effect.Spec.Magnitudes.push_back(*Magnitude);
    Effect.Spec.Duration = Duration;
    Component.ActiveGameplayEffects.Items.push_back(std::move(Effect));
    FActiveGameplayEffect& Added = Component.ActiveGameplayEffects.Items.back();
    Component.ActiveGameplayEffects.MarkItemDirty(Added);
    UZorvAbilitySystemComponent::MirrorEffectCues(Component, Added);
    return Added;
}

} // namespace

std::string FGameplayAbilitySpec::ToString() const
{
    const UObject* Source = SourceObject.Get();
    return fmt::format("FGameplayAbilitySpec {{ Handle = {}, Ability = {}, Level = {}, InputId = {}, SourceObject = {}, "
                       "Instances = {} }}",
                       Handle, Ability != nullptr ? Ability->Name.ToString() : "null", Level, InputId,
                       Source != nullptr ? Source->Name.ToString() : "null", Instances.size());
}

FGameplayAbilitySpec UZorvAbilitySystemComponent::GrantAbility(UZorvAbilitySystemComponent& Component,
                                                               UObject* Ability, UObject* SourceObject, int32_t InputId,
                                                               bool bInstantiate)
{
    FGameplayAbilitySpec Spec;
    Spec.Handle = AbilitySystemNextHandle(Component);
    Spec.Ability = Ability;
    Spec.InputId = InputId;
    Spec.SourceObject = SourceObject;
    AActor* Owner = Component.OwnerActor.Get();
    if (bInstantiate && Owner != nullptr && Ability != nullptr)
        if (UObject* Instance = AbilitySystemMakeInstance(*Owner, *Ability, Spec.Handle))
        {
            Spec.Instances.push_back(Instance);
            Component.AbilityInstances.push_back(Instance);
        }
    Component.ActivatableAbilities.Items.push_back(Spec);
    FGameplayAbilitySpec& Added = Component.ActivatableAbilities.Items.back();
    Component.ActivatableAbilities.MarkItemDirty(Added);
    return Added;
}

void UZorvAbilitySystemComponent::ClearAbility(UZorvAbilitySystemComponent& Component, int32_t Handle)
{
    std::vector<FGameplayAbilitySpec>& Specs = Component.ActivatableAbilities.Items;
    const auto Found = std::find_if(Specs.begin(), Specs.end(),
                                    [Handle](const FGameplayAbilitySpec& Spec) { return Spec.Handle == Handle; });
    if (Found == Specs.end()) return;
    for (UObject* Instance : Found->Instances)
    {
        const auto Listed = std::find(Component.AbilityInstances.begin(), Component.AbilityInstances.end(), Instance);
        if (Listed == Component.AbilityInstances.end()) continue;
        Component.AbilityInstances.erase(Listed);
        // Nothing names a cleared grant's instance any more: its memory goes at
        // the end of the tick, or every equip and unequip of an instanced
        // weapon would keep one more object until the match ends.
        if (Instance != nullptr && Instance->OwningArena() != nullptr) Instance->OwningArena()->MarkForRelease(Instance);
    }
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

FActiveGameplayEffect& UZorvAbilitySystemComponent::AddActiveGameplayEffect(UZorvAbilitySystemComponent& Component,
                                                                            UObject* Definition, float Magnitude,
                                                                            float StartTime)
{
    FActiveGameplayEffect& Added = AbilitySystemAddEffect(Component, Definition, StartTime, Magnitude, -1.0f);
    Log::Format("UZorvAbilitySystemComponent.AddActiveGameplayEffect: {} magnitude={} - now {} active effect(s)",
                Definition != nullptr ? Definition->Name.ToString() : "(null def)", Magnitude,
                Component.ActiveGameplayEffects.Items.size());
    return Added;
}

FActiveGameplayEffect& UZorvAbilitySystemComponent::AddDurationEffect(UZorvAbilitySystemComponent& Component,
                                                                      UObject* Definition, float Duration,
                                                                      float StartTime)
{
    return AbilitySystemAddEffect(Component, Definition, StartTime, std::nullopt, Duration);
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
    // An effect without an id was never in the array, so no cue names it.
    if (EffectReplicationId == -1) return;
    std::vector<FActiveGameplayCue>& Cues = Component.ActiveGameplayCues.Items;
    for (auto It = Cues.begin(); It != Cues.end();)
    {
        if (It->SourceEffect != EffectReplicationId)
        {
            ++It;
            continue;
        }
        It = Cues.erase(It);
        // One step of the array's key per removed cue.
        Component.ActiveGameplayCues.MarkArrayDirty();
    }
}

void UZorvAbilitySystemComponent::MirrorEffectCues(UZorvAbilitySystemComponent& Component,
                                                   const FActiveGameplayEffect& Effect)
{
    if (!AbilitySystemOuterIsPlayerState(Component)) return;
    const int32_t Source = Effect.ReplicationId;
    for (const std::string_view CueTag : ZorvGameplayEffectCues::For(Effect.Spec.Def))
    {
        FActiveGameplayCue Cue;
        Cue.CueTag = std::string(CueTag);
        Cue.SourceEffect = Source;
        Component.ActiveGameplayCues.Items.push_back(std::move(Cue));
        Component.ActiveGameplayCues.MarkItemDirty(Component.ActiveGameplayCues.Items.back());
    }
}

bool UZorvAbilitySystemComponent::HasGameplayCue(std::string_view CueTag) const
{
    return std::any_of(ActiveGameplayCues.Items.begin(), ActiveGameplayCues.Items.end(),
                       [&](const FActiveGameplayCue& Cue) { return AbilitySystemIsFreeCueOf(Cue, CueTag); });
}

bool UZorvAbilitySystemComponent::AddGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag,
                                                 UObject* SourceObject, const std::optional<FVector>& Location)
{
    if (Component.HasGameplayCue(CueTag)) return false;
    FActiveGameplayCue Cue;
    Cue.CueTag = std::string(CueTag);
    Cue.SourceObject = SourceObject;
    Cue.Location = Location;
    Component.ActiveGameplayCues.Items.push_back(std::move(Cue));
    Component.ActiveGameplayCues.MarkItemDirty(Component.ActiveGameplayCues.Items.back());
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

void UZorvAbilitySystemComponent::ReplicatePredictionKey(UZorvAbilitySystemComponent& Component,
                                                         const FPredictionKey* Key)
{
    if (Key == nullptr || !Key->IsValid || Key->ServerInitiated || Key->Current <= 0) return;
    const int32_t Slot = int32_t(Key->Current) % PredictionKeySlots;
    FPredictionKey Copy;
    Copy.Current = Key->Current;
    Copy.Base = Key->Base;
    Copy.IsValid = true;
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
    Component.ReplicatedPredictionKeyMap.Items.push_back(std::move(Item));
    Component.ReplicatedPredictionKeyMap.MarkItemDirty(Component.ReplicatedPredictionKeyMap.Items.back());
}

} // namespace vorel
