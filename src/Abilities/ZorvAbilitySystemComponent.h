#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/ActiveGameplayCue.h"
#include "Abilities/ActiveGameplayEffect.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/PredictionKeyItem.h"
#include "Core/Object.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;

// The ability-system component of a player state, a building piece or the
// mech: the abilities granted to it, its active effects and cues, the
// prediction keys it confirmed and its attribute sets.
//
// The four lists clients are sent are fast arrays, and every change below
// says so through Add (a new item), MarkItemDirty (a changed one) or
// MarkArrayDirty (after a removal): that is all replication needs to send the
// change to every client as a delta. Code elsewhere that changes an array's
// items must do the same. Nothing here flushes; a caller that wants the
// change out at once calls UNetDriver::FlushAbilitySystemComponent.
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

    // A free cue of that tag (case ignored) is active; cues mirrored from
    // effects do not count.
    bool HasGameplayCue(std::string_view CueTag) const;
    // Adds a free cue unless HasGameplayCue; true when added.
    static bool AddGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag,
                               UObject* SourceObject = nullptr, const FVector& Location = FVector{});
    // Removes the first free cue of that tag (case ignored); true when one was removed.
    static bool RemoveGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag);

    // Appends an active effect of that definition and magnitude, started at
    // the given world time. The reference is valid until the effect array
    // changes. The definitions' cues come with the effect tables; none are
    // mirrored yet.
    static FActiveGameplayEffect& AddActiveGameplayEffect(UZorvAbilitySystemComponent& Component, UObject* Definition,
                                                          float Magnitude, float WorldTime);
    // Removes the effect of that replication id, if any, and every cue
    // mirrored from it.
    static void RemoveActiveGameplayEffect(UZorvAbilitySystemComponent& Component, int32_t EffectReplicationId);

    // Confirms a client-made key (valid, not server-initiated, Current above
    // 0) in the prediction-key map, in slot Current mod 32; other keys are
    // ignored.
    static void ReplicatePredictionKey(UZorvAbilitySystemComponent& Component, const FPredictionKey& Key);

    TWeakObjectPtr<AActor> OwnerActor;
    TWeakObjectPtr<AActor> AvatarActor;
    // In order of creation; owned by the world like the component.
    std::vector<UObject*> SpawnedAttributes;
    FFastArraySerializer<FGameplayAbilitySpec> ActivatableAbilities;
    FFastArraySerializer<FActiveGameplayEffect> ActiveGameplayEffects;
    // Free cues and those mirrored from effects.
    FFastArraySerializer<FActiveGameplayCue> ActiveGameplayCues;
    // At most one item per slot, 32 slots.
    FFastArraySerializer<FReplicatedPredictionKeyItem> ReplicatedPredictionKeyMap;
    // The tags every client is told the owner has, by tag name.
    std::vector<std::string> MinimalReplicationTags;
    // Set while the component replicates its tags in the minimal form.
    bool bMinimalReplicationTags = false;
    // Replicated instances of its instanced abilities, announced to the
    // connections that get abilities.
    std::vector<UObject*> ReplicatedAbilityInstances;

    static constexpr int32_t PredictionKeySlots = 32;

private:
    int32_t NextHandle = 1;
};

} // namespace vorel
