#include "Abilities/DamageRpcs.h"

#include "Channels/Actor/ClientRpc.h"
#include "World/Actor.h"

namespace vorel
{

namespace
{
using K = ERpcParamKind;

constexpr FRpcParamDef BatchedDamageCuesParams[] = {RpcParam("Cues", K::DamageCueBatch)};
constexpr FRpcParamDef OnPawnDiedParams[] = {RpcParam("DeathReport", K::DeathReport)};
constexpr FRpcParamDef KillNotificationParams[] = {RpcParam("Killer", K::Object), RpcParam("Victim", K::Object)};
constexpr FRpcParamDef CueFromSpecParams[] = {RpcParam("Spec", K::EffectSpecForRpc)};
constexpr FRpcParamDef DamageCueWithParams[] = {RpcParam("GameplayCueTag", K::GameplayEventTag),
                                          RpcParam("PredictionKey", K::PredictionKey),
                                          RpcParam("Parameters", K::CueParameters)};

constexpr FClientRpcDef NetMulticastOrvaneBatchedDamageCues{"NetMulticast_Orvane_BatchedDamageCues",
                                                            BatchedDamageCuesParams};
constexpr FClientRpcDef ClientOnPawnDied{"ClientOnPawnDied", OnPawnDiedParams};
constexpr FClientRpcDef ClientReceiveKillNotification{"ClientReceiveKillNotification", KillNotificationParams};
constexpr FClientRpcDef CueExecutedFromSpec{"NetMulticast_InvokeGameplayCueExecuted_FromSpec", CueFromSpecParams};
constexpr FClientRpcDef CueExecutedWithParams{"NetMulticast_InvokeGameplayCueExecuted_WithParams", DamageCueWithParams};
} // namespace

bool SendNetMulticastOrvaneBatchedDamageCues(UActorChannel& Channel, const FVector& Location,
                                             const FVector& Direction, float Magnitude, uint8_t Flags, UObject* First,
                                             UObject* Second)
{
    return SendClientRpc(Channel, NetMulticastOrvaneBatchedDamageCues,
                         FRpcDamageCueBatch{Location, Direction, Magnitude, Flags, First, Second});
}

bool SendClientOnPawnDied(UActorChannel& Channel, AActor* A, AActor* B, AActor* C, bool bFlag, float X, float Y)
{
    return SendClientRpc(Channel, ClientOnPawnDied, FRpcDeathReport{A, B, C, bFlag, X, Y});
}

bool SendClientReceiveKillNotification(UActorChannel& Channel, AActor* Killer, AActor* Victim)
{
    return SendClientRpc(Channel, ClientReceiveKillNotification, Killer, Victim);
}

} // namespace vorel

namespace vorel
{

bool SendNetMulticastInvokeGameplayCueExecutedFromSpec(UActorChannel& Channel, const FRpcEffectSpecForRpc& Spec)
{
    return SendClientRpc(Channel, CueExecutedFromSpec, Spec);
}

bool SendGameplayCueExecutedOnSubObject(UActorChannel& Channel, UObject& SubObject, const FClassNetCache& Cache,
                                        int32_t TagNetIndex)
{
    return SendClientSubObjectRpc(Channel, SubObject, Cache, CueExecutedWithParams, TagNetIndex, RpcAbsent,
                                  FRpcCueParameters{});
}

} // namespace vorel
