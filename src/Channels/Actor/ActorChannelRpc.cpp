#include "Channels/Actor/ActorChannel.h"

namespace vorel
{

void UActorChannel::WriteContentBlockHeader(UObject*, FRepWriter&, bool) {}

bool UActorChannel::WriteCustomDeltaField(FRepWriter&, const FClassNetCache&, std::string_view, FCustomDeltaFieldWriter)
{
    return false;
}

bool UActorChannel::SendRpc(std::string_view, FRpcParameterWriter, bool) { return false; }

bool UActorChannel::SendSubObjectRpc(UObject&, const FClassNetCache&, std::string_view, FRpcParameterWriter, bool)
{
    return false;
}

bool UActorChannel::SendActorEvent(std::string_view EventName) { return SendRpc(EventName, {}, true); }
bool UActorChannel::SendParameterlessRpc(std::string_view RpcName) { return SendRpc(RpcName, {}, true); }
bool UActorChannel::SendObjectRpc(std::string_view, UObject*) { return false; }
bool UActorChannel::SendBoolRpc(std::string_view, bool) { return false; }
bool UActorChannel::SendIntRpc(std::string_view, int32_t) { return false; }
bool UActorChannel::SendClientRestart(APawn*) { return false; }
bool UActorChannel::SendClientActivateSlot() { return false; }
bool UActorChannel::SendClientSetRotation(const FRotator&, bool) { return false; }
bool UActorChannel::SendClientSetSpectatorCamera(const FVector&, const FRotator&) { return false; }
bool UActorChannel::SendClientSetViewTarget(AActor*) { return false; }
bool UActorChannel::SendClientSetCameraMode(EName) { return false; }
bool UActorChannel::SendClientGotoState(EName) { return false; }
bool UActorChannel::SendClientOnPawnSpawned() { return false; }
bool UActorChannel::SendClientSendMessage(std::string_view) { return false; }
bool UActorChannel::SendClientTeamMessage(APlayerState*, std::string_view) { return false; }
bool UActorChannel::SendClientNotifyWon(AActor*, UObject*, uint8_t) { return false; }
bool UActorChannel::SendClientNotifyTeamWon(AActor*, UObject*, uint8_t) { return false; }
bool UActorChannel::SendClientReportDamagedResourceBuilding(AActor*, uint8_t, int32_t, bool, bool) { return false; }
bool UActorChannel::SendClientOnPawnDied(AActor*, AActor*, AActor*, bool, float, float) { return false; }
bool UActorChannel::SendClientReturnToMainMenuWithTextReason(std::string_view) { return false; }
bool UActorChannel::SendClientReceiveKillNotification(AActor*, AActor*) { return false; }
bool UActorChannel::SendClientSpawnWeakSpotOnBuildingActor(AActor*, const FVector&, const FVector&) { return false; }
bool UActorChannel::SendClientPreloadViaCue(UObject*) { return false; }
bool UActorChannel::SendGameplayCueExecutedWithParams(int32_t, UObject*, const FVector&) { return false; }
bool UActorChannel::SendGameplayCueAddedWithParams(int32_t, UObject*, const FVector&) { return false; }
bool UActorChannel::SendNetMulticastOrvaneBatchedDamageCues(const FVector&, const FVector&, float, uint8_t, UObject*,
                                                            UObject*)
{
    return false;
}
bool UActorChannel::SendFloatEvent(std::string_view, float) { return false; }
bool UActorChannel::SendObjectEvent(std::string_view, UObject*) { return false; }
bool UActorChannel::SendVectorEvent(std::string_view, const FVector&) { return false; }
bool UActorChannel::SendEventWithDefaults(std::string_view, int32_t) { return false; }
bool UActorChannel::SendClientEquipItem(const int32_t (&)[4], bool) { return false; }
bool UActorChannel::SendMulticastSetStaticMesh(UObject*, float, const FVector&) { return false; }
bool UActorChannel::SendBroadcastExplosion(const FHitResult&) { return false; }
bool UActorChannel::SendRiftTeleportFX(const FVector&) { return false; }
bool UActorChannel::SendHookTravel(const FVector&) { return false; }
bool UActorChannel::SendMulticastDriverInput(bool) { return false; }
bool UActorChannel::SendPlayBarrelFX() { return false; }
bool UActorChannel::SendSignalHit(std::optional<bool>) { return false; }
bool UActorChannel::SendClientActivateAbilitySucceed(UZorvAbilitySystemComponent&, int32_t, const FPredictionKey&)
{
    return false;
}
bool UActorChannel::SendClientActivateAbilitySucceedWithEventData(UZorvAbilitySystemComponent&, int32_t,
                                                                  const FPredictionKey&, UObject*, UObject*, int32_t,
                                                                  UObject*, float)
{
    return false;
}
bool UActorChannel::SendClientEndAbility(UZorvAbilitySystemComponent&, int32_t, const FPredictionKey&) { return false; }

} // namespace vorel
