#include "Abilities/AbilityRpcs.h"

#include "Abilities/GameplayTypes.h"
#include "Abilities/PredictionKey.h"
#include "Abilities/ZorvAbilitySystemComponent.h"
#include "Channels/Actor/ClientRpc.h"
#include "Replication/NativeClassNetCache.h"

namespace vorel
{

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef ActivateSucceedParams[] = {RpcParam("AbilityToActivate", K::Int32),
                                                  RpcParam("PredictionKey", K::PredictionKey)};
constexpr FRpcParamDef ActivateSucceedWithEventDataParams[] = {RpcParam("AbilityToActivate", K::Int32),
                                                               RpcParam("PredictionKey", K::PredictionKey),
                                                               RpcParam("TriggerEventData", K::AbilityEventData)};
constexpr FRpcParamDef EndAbilityParams[] = {RpcParam("AbilityToEnd", K::Int32),
                                             RpcParam("ActivationInfo", K::AbilityActivationInfo)};
constexpr FRpcParamDef CueWithParams[] = {RpcParam("GameplayCueTag", K::GameplayEventTag),
                                          RpcParam("PredictionKey", K::PredictionKey),
                                          RpcParam("Parameters", K::CueParameters)};

constexpr FClientRpcDef ClientActivateAbilitySucceed{"ClientActivateAbilitySucceed", ActivateSucceedParams};
constexpr FClientRpcDef ClientActivateAbilitySucceedWithEventData{"ClientActivateAbilitySucceedWithEventData",
                                                                  ActivateSucceedWithEventDataParams};
constexpr FClientRpcDef ClientEndAbility{"ClientEndAbility", EndAbilityParams};
constexpr FClientRpcDef GameplayCueExecutedWithParams{"NetMulticast_InvokeGameplayCueExecuted_WithParams",
                                                      CueWithParams};
constexpr FClientRpcDef GameplayCueAddedWithParams{"NetMulticast_InvokeGameplayCueAdded_WithParams", CueWithParams};

// Cue parameters of an object and a location.
FRpcCueParameters CueParametersOf(UObject* CueObject, const FVector& CueLocation)
{
    FRpcCueParameters Parameters;
    Parameters.Object = CueObject;
    Parameters.Location = CueLocation;
    return Parameters;
}

template <typename... TArgs>
bool SendOnAbilitySystem(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem,
                         const FClientRpcDef& Rpc, const TArgs&... Args)
{
    return SendClientSubObjectRpc(Channel, static_cast<UObject&>(AbilitySystem),
                                  NativeClassNetCache::ZorvAbilitySystemLevel(), Rpc, Args...);
}
} // namespace

bool SendClientActivateAbilitySucceed(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem,
                                      int32_t SpecHandle, const FPredictionKey& Key)
{
    return SendOnAbilitySystem(Channel, AbilitySystem, ClientActivateAbilitySucceed, SpecHandle, Key);
}

bool SendClientActivateAbilitySucceedWithEventData(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem,
                                                   int32_t SpecHandle, const FPredictionKey& Key, UObject* Instigator,
                                                   UObject* Target, std::optional<std::string_view> TagName,
                                                   UObject* OptionalObject, float Magnitude)
{
    return SendOnAbilitySystem(Channel, AbilitySystem, ClientActivateAbilitySucceedWithEventData, SpecHandle, Key,
                               FRpcAbilityEventData{Instigator, Target, TagName, OptionalObject, Magnitude});
}

bool SendClientEndAbility(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                          const FPredictionKey& Key)
{
    FRpcAbilityActivationInfo Info;
    Info.Key = Key;
    return SendOnAbilitySystem(Channel, AbilitySystem, ClientEndAbility, SpecHandle, Info);
}

bool SendGameplayCueExecutedWithParams(UActorChannel& Channel, int32_t TagNetIndex, UObject* CueObject,
                                       const FVector& CueLocation)
{
    return SendClientRpc(Channel, GameplayCueExecutedWithParams, TagNetIndex, RpcAbsent,
                         CueParametersOf(CueObject, CueLocation));
}

bool SendGameplayCueAddedWithParams(UActorChannel& Channel, int32_t TagNetIndex, UObject* CueObject,
                                    const FVector& CueLocation)
{
    return SendClientRpc(Channel, GameplayCueAddedWithParams, TagNetIndex, RpcAbsent,
                         CueParametersOf(CueObject, CueLocation));
}

bool SendGameplayCueExecutedWithParams(UActorChannel& Channel, int32_t TagNetIndex, const FRpcCueParameters& Parameters)
{
    return SendClientRpc(Channel, GameplayCueExecutedWithParams, TagNetIndex, RpcAbsent, Parameters);
}

bool SendGameplayCueAddedWithParams(UActorChannel& Channel, int32_t TagNetIndex, const FRpcCueParameters& Parameters)
{
    return SendClientRpc(Channel, GameplayCueAddedWithParams, TagNetIndex, RpcAbsent, Parameters);
}

bool SendAbilitySystemCue(UActorChannel& Channel, UZorvAbilitySystemComponent& AbilitySystem, int32_t TagNetIndex,
                          const FVector& CueLocation)
{
    return SendOnAbilitySystem(Channel, AbilitySystem, GameplayCueExecutedWithParams, TagNetIndex, RpcAbsent,
                               CueParametersOf(nullptr, CueLocation));
}

bool SendClientPreloadViaCue(UActorChannel& Channel, UObject* Asset)
{
    return SendGameplayCueExecutedWithParams(Channel, FGameplayTypes::EmptyTagNetIndex, Asset, FVector());
}

} // namespace vorel
