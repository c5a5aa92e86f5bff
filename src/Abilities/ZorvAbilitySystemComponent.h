#pragma once

#include "Abilities/ActiveGameplayCue.h"
#include "Abilities/ActiveGameplayEffect.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;

// A player state's ability-system component: the abilities granted to the
// player and the attribute sets. The ability system builds on it; what the
// world and the pawn need is granting and clearing abilities and finding the
// attribute sets.
class UZorvAbilitySystemComponent : public UObject
{
    VOREL_CLASS(UZorvAbilitySystemComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // Adds a spec with a new handle (1, 2, ... per component).
    static FGameplayAbilitySpec GrantAbility(UZorvAbilitySystemComponent& Component, UObject* Ability,
                                             UObject* SourceObject, int32_t Level, bool bInstantiate);
    // Removes the granted ability of that handle, if any.
    static void ClearAbility(UZorvAbilitySystemComponent& Component, int32_t Handle);

    const FGameplayAbilitySpec* FindSpec(int32_t Handle) const;

    // Adds a free cue unless one of that tag is active; true when added.
    static bool AddGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag);
    static void RemoveGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag);

    // Appends an active effect of that definition and magnitude, started at
    // the given world time, and marks the effect array dirty. The effect
    // definitions' cues come with the effect tables; none are mirrored yet.
    static FActiveGameplayEffect& AddActiveGameplayEffect(UZorvAbilitySystemComponent& Component, UObject* Definition,
                                                          float Magnitude, float WorldTime);

    TWeakObjectPtr<AActor> OwnerActor;
    TWeakObjectPtr<AActor> AvatarActor;
    // In order of creation; owned by the world like the component.
    std::vector<UObject*> SpawnedAttributes;
    std::vector<FGameplayAbilitySpec> ActivatableAbilities;
    std::vector<FActiveGameplayCue> ActiveGameplayCues;
    FFastArraySerializer<FActiveGameplayEffect> ActiveGameplayEffects;
    // The tags every client is told the owner has, by tag name.
    std::vector<std::string> MinimalReplicationTags;
    // Set while the component replicates its tags in the minimal form.
    bool bMinimalReplicationTags = false;
    // Replicated instances of its instanced abilities, announced to the
    // connections that get abilities.
    std::vector<UObject*> ReplicatedAbilityInstances;

private:
    int32_t NextHandle = 1;
};

} // namespace vorel
