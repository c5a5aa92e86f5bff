#include "GameModes/ClientCalls.h"

#include "Abilities/AbilityRpcs.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/GravikNames.h"
#include "Data/GameplayTags.h"
#include "Net/Channels/Channel.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/World.h"

namespace vorel
{

UNetConnection* ZorvClientCalls::ConnectionOf(UWorld& World, const APlayerController* Controller)
{
    // The controller keeps the connection it joined through (cleared when the
    // player logs out); the link holds while the connection still names the
    // controller and belongs to this world's driver.
    if (Controller == nullptr || !World.NetDriver) return nullptr;
    UNetConnection* Connection = Controller->NetConnection;
    if (Connection == nullptr || Connection->Driver != World.NetDriver.get()) return nullptr;
    return Connection->PlayerController.Get() == Controller ? Connection : nullptr;
}

UChannel* ZorvClientCalls::ChannelFor(const UNetConnection& Connection, const AActor* Actor)
{
    if (Actor == nullptr) return nullptr;
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(Actor));
    return Found != Connection.ActorChannels.end() ? Found->second : nullptr;
}

void ZorvClientCalls::Record(UChannel& Channel, std::string_view Rpc, const UObject* Argument, int32_t Number)
{
    if (Channel.Connection == nullptr) return;
    APlayerController* Controller = Channel.Connection->PlayerController.Get();
    UWorld* World = Controller != nullptr ? Controller->GetWorld() : nullptr;
    if (World == nullptr) return;
    FRecord& Record = World->GetSubsystem<FRecord>();
    if (Record.bRecording)
        Record.Calls.push_back(FRecordedCall{Channel.Connection, std::string(Rpc), Argument, Number});
}

namespace
{
// The channels the replication pass opens are actor channels; a test may
// hand out plain ones, which only record.
UActorChannel* ClientCallsActorChannel(UChannel& Channel) { return dynamic_cast<UActorChannel*>(&Channel); }
} // namespace

void ZorvClientCalls::SetViewTarget(UChannel& Channel, AActor* Target)
{
    Record(Channel, "ClientSetViewTarget", Target);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientSetViewTarget(Target);
}

void ZorvClientCalls::SetViewTargetRpc(UChannel& Channel, AActor* Target)
{
    Record(Channel, "ClientSetViewTarget", Target);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendObjectRpc("ClientSetViewTarget", Target);
}

void ZorvClientCalls::SetCameraMode(UChannel& Channel, int32_t NameIndex)
{
    Record(Channel, "ClientSetCameraMode", nullptr, NameIndex);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientSetCameraMode(static_cast<EName>(NameIndex));
}

void ZorvClientCalls::GotoState(UChannel& Channel, int32_t NameIndex)
{
    Record(Channel, "ClientGotoState", nullptr, NameIndex);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientGotoState(static_cast<EName>(NameIndex));
}

void ZorvClientCalls::Restart(UChannel& Channel, APawn& Pawn)
{
    Record(Channel, "ClientRestart", &Pawn);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientRestart(&Pawn);
}

void ZorvClientCalls::RestartRpc(UChannel& Channel, APawn& Pawn)
{
    Record(Channel, "ClientRestart", &Pawn);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendObjectRpc("ClientRestart", &Pawn);
}

void ZorvClientCalls::SetRotation(UChannel& Channel, const FRotator& Rotation, bool bResetCamera)
{
    Record(Channel, "ClientSetRotation", nullptr, bResetCamera ? 1 : 0);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientSetRotation(Rotation, bResetCamera);
}

void ZorvClientCalls::SetRotationRpc(UChannel& Channel, const FRotator& Rotation, bool bResetCamera)
{
    // The same parameters as the typed sender writes.
    SetRotation(Channel, Rotation, bResetCamera);
}

void ZorvClientCalls::OnPawnSpawned(UChannel& Channel)
{
    Record(Channel, "ClientOnPawnSpawned", nullptr);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientOnPawnSpawned();
}

void ZorvClientCalls::OnPawnRevived(UChannel& Channel, APlayerController& Controller)
{
    Record(Channel, "ClientOnPawnRevived", &Controller);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendObjectRpc("ClientOnPawnRevived", &Controller);
}

void ZorvClientCalls::NotifyWon(UChannel& Channel, std::string_view Rpc, APawn* FinisherPawn, UObject* FinishingWeapon,
                                uint8_t DeathCause)
{
    Record(Channel, Rpc, FinisherPawn, DeathCause);
    UActorChannel* Actor = ClientCallsActorChannel(Channel);
    if (Actor == nullptr) return;
    if (Rpc == "ClientNotifyTeamWon")
        Actor->SendClientNotifyTeamWon(FinisherPawn, FinishingWeapon, DeathCause);
    else
        Actor->SendClientNotifyWon(FinisherPawn, FinishingWeapon, DeathCause);
}

void ZorvClientCalls::SendMessage(UChannel& Channel, std::string_view Text)
{
    Record(Channel, "ClientSendMessage", nullptr);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientSendMessage(Text);
}

void ZorvClientCalls::TeamMessage(UChannel& Channel, APlayerState* Sender, std::string_view Text)
{
    Record(Channel, "ClientTeamMessage", Sender);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel)) Actor->SendClientTeamMessage(Sender, Text);
}

void ZorvClientCalls::InvokeGameplayCueAdded(UChannel& Channel, std::string_view CueTag)
{
    Record(Channel, "NetMulticast_InvokeGameplayCueAdded_WithParams", nullptr);
    if (UActorChannel* Actor = ClientCallsActorChannel(Channel))
        SendGameplayCueAddedWithParams(*Actor, ZorvGameplayTags::IndexOrWarn(CueTag), nullptr, FVector{});
}

} // namespace vorel
