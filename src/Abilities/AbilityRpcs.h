#pragma once

// The ability system's client RPCs: activation results on the ability
// component (through the component's own net field chain) and gameplay cues
// on the actor.

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class UActorChannel;
class UObject;
class UZorvAbilitySystemComponent;
struct FPredictionKey;
struct FRpcCueParameters;

bool SendClientActivateAbilitySucceed(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem,
                                      int32_t SpecHandle, const FPredictionKey& Key);
bool SendClientActivateAbilitySucceedWithEventData(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem,
                                                   int32_t SpecHandle, const FPredictionKey& Key, UObject* Instigator,
                                                   UObject* Target, std::optional<std::string_view> TagName,
                                                   UObject* OptionalObject, float Magnitude);
// The ability ended as confirmed, not as a predicted activation.
bool SendClientEndAbility(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                          const FPredictionKey& Key);

// Cues by tag net index with parameters of an object and a location.
bool SendGameplayCueExecutedWithParams(UActorChannel& Channel, int32_t TagNetIndex, UObject* CueObject,
                                       const FVector& CueLocation);
bool SendGameplayCueAddedWithParams(UActorChannel& Channel, int32_t TagNetIndex, UObject* CueObject,
                                    const FVector& CueLocation);
// The same two calls with the parameters as given: each field present only
// when set, so empty parameters send none.
bool SendGameplayCueExecutedWithParams(UActorChannel& Channel, int32_t TagNetIndex, const FRpcCueParameters& Parameters);
bool SendGameplayCueAddedWithParams(UActorChannel& Channel, int32_t TagNetIndex, const FRpcCueParameters& Parameters);
// The executed cue as an RPC on the ability system itself (a sub-object of
// the channel's actor), with parameters of a location only.
bool SendAbilitySystemCue(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem, int32_t TagNetIndex,
                          const FVector& CueLocation);
// An executed cue of the empty tag: the client only loads the cue's object.
bool SendClientPreloadViaCue(UActorChannel& Channel, UObject* Asset);

} // namespace vorel
