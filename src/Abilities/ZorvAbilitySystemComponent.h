#pragma once

#include "Abilities/ActiveGameplayCue.h"
#include "Abilities/ActiveGameplayEffect.h"
#include "Abilities/GameplayAbilitySpec.h"
#include "Abilities/PredictionKeyItem.h"
#include "Core/Object.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>
#include <optional>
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
// says so through MarkItemDirty (an added or changed item) or MarkArrayDirty
// (after a removal): that is all replication needs to send the change to
// every client as a delta. Code elsewhere that changes an array's items must
// do the same. Nothing here flushes; a caller that wants the change out at
// once calls UNetDriver::FlushAbilitySystemComponent. Every operation runs on
// the owning world's tick thread.
class UZorvAbilitySystemComponent : public UObject
{
    VOREL_CLASS(UZorvAbilitySystemComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // Grants the ability (its default object) with the next handle of the
    // component's world (from 1, never reused), Level 1 and the input id. With bInstantiate, on a component
    // with an owner, the grant gets a replicated ability instance of the class
    // registered for the ability's class path, without which the client would
    // activate the default object.
    static FGameplayAbilitySpec GrantAbility(UZorvAbilitySystemComponent& Component, UObject* Ability,
                                             UObject* SourceObject, int32_t InputId, bool bInstantiate);
    // Removes the first grant of that handle and its instances from
    // AbilityInstances; nothing when no grant has it.
    static void ClearAbility(UZorvAbilitySystemComponent& Component, int32_t Handle);

    // The first grant of that handle, or null.
    const FGameplayAbilitySpec* FindSpec(int32_t Handle) const;

    // An effect of that definition with one magnitude and no end, started at
    // StartTime (world seconds), with its cues mirrored. The reference is
    // valid until the effect array changes: keep the ReplicationId instead.
    static FActiveGameplayEffect& AddActiveGameplayEffect(UZorvAbilitySystemComponent& Component, UObject* Definition,
                                                          float Magnitude, float StartTime);
    // The same without a magnitude, lasting Duration seconds (-1 no end); no log.
    static FActiveGameplayEffect& AddDurationEffect(UZorvAbilitySystemComponent& Component, UObject* Definition,
                                                    float Duration, float StartTime);
    // Removes the effect of that replication id, if it is there, and every
    // cue mirrored from it, also when the effect was gone already.
    static void RemoveActiveGameplayEffect(UZorvAbilitySystemComponent& Component, int32_t EffectReplicationId);
    // Adds one cue per cue tag of the effect's definition that has a net
    // index (ZorvGameplayEffectCues), on a player's component only (its outer
    // exactly an APlayerState). The effect must be in ActiveGameplayEffects.
    static void MirrorEffectCues(UZorvAbilitySystemComponent& Component, const FActiveGameplayEffect& Effect);

    // A free cue of that tag (case ignored) is active; cues mirrored from
    // effects do not count.
    bool HasGameplayCue(std::string_view CueTag) const;
    // Adds a free cue unless HasGameplayCue; true when added.
    static bool AddGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag,
                               UObject* SourceObject = nullptr, const std::optional<FVector>& Location = std::nullopt);
    // Removes the first free cue of that tag (case ignored); true when one was removed.
    static bool RemoveGameplayCue(UZorvAbilitySystemComponent& Component, std::string_view CueTag);

    // Confirms a client-made key (valid, not server-initiated, Current above
    // 0) in slot Current mod 32 of the prediction-key map; other keys and a
    // null one are ignored.
    static void ReplicatePredictionKey(UZorvAbilitySystemComponent& Component, const FPredictionKey* Key);
    static void ReplicatePredictionKey(UZorvAbilitySystemComponent& Component, const FPredictionKey& Key)
    {
        ReplicatePredictionKey(Component, &Key);
    }

    TWeakObjectPtr<AActor> OwnerActor;
    TWeakObjectPtr<AActor> AvatarActor;
    FFastArraySerializer<FGameplayAbilitySpec> ActivatableAbilities;
    FFastArraySerializer<FActiveGameplayEffect> ActiveGameplayEffects;
    // Free cues and those mirrored from effects.
    FFastArraySerializer<FActiveGameplayCue> ActiveGameplayCues;
    // At most one item per slot, 32 slots.
    FFastArraySerializer<FReplicatedPredictionKeyItem> ReplicatedPredictionKeyMap;
    // Tag names sent with the component's properties while
    // bUseMinimalReplicationTags.
    std::vector<std::string> MinimalReplicationTags;
    // The attribute sets, in order of creation; owned by the world like the component.
    std::vector<UObject*> SpawnedAttributes;
    // The replicated ability instances of all grants, in creation order.
    std::vector<UObject*> AbilityInstances;
    // Set by a system that puts tags into MinimalReplicationTags; never cleared.
    bool bUseMinimalReplicationTags = false;

    static constexpr int32_t PredictionKeySlots = 32;
};

} // namespace vorel
