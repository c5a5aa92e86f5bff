#include "GameModes/ClientCalls.h"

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
    if (Controller == nullptr || !World.NetDriver) return nullptr;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (Connection != nullptr && Connection->PlayerController.Get() == Controller) return Connection;
    return nullptr;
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

void ZorvClientCalls::SetViewTarget(UChannel& Channel, AActor* Target) { Record(Channel, "ClientSetViewTarget", Target); }

void ZorvClientCalls::SetViewTargetRpc(UChannel& Channel, AActor* Target)
{
    Record(Channel, "ClientSetViewTarget", Target);
}

void ZorvClientCalls::SetCameraMode(UChannel& Channel, int32_t NameIndex)
{
    Record(Channel, "ClientSetCameraMode", nullptr, NameIndex);
}

void ZorvClientCalls::GotoState(UChannel& Channel, int32_t NameIndex)
{
    Record(Channel, "ClientGotoState", nullptr, NameIndex);
}

void ZorvClientCalls::Restart(UChannel& Channel, APawn& Pawn) { Record(Channel, "ClientRestart", &Pawn); }

void ZorvClientCalls::RestartRpc(UChannel& Channel, APawn& Pawn) { Record(Channel, "ClientRestart", &Pawn); }

void ZorvClientCalls::SetRotation(UChannel& Channel, const FRotator&, bool bResetCamera)
{
    Record(Channel, "ClientSetRotation", nullptr, bResetCamera ? 1 : 0);
}

void ZorvClientCalls::SetRotationRpc(UChannel& Channel, const FRotator&, bool bResetCamera)
{
    Record(Channel, "ClientSetRotation", nullptr, bResetCamera ? 1 : 0);
}

void ZorvClientCalls::OnPawnSpawned(UChannel& Channel) { Record(Channel, "ClientOnPawnSpawned", nullptr); }

void ZorvClientCalls::OnPawnRevived(UChannel& Channel, APlayerController& Controller)
{
    Record(Channel, "ClientOnPawnRevived", &Controller);
}

void ZorvClientCalls::NotifyWon(UChannel& Channel, std::string_view Rpc, APawn* FinisherPawn, UObject*, uint8_t DeathCause)
{
    Record(Channel, Rpc, FinisherPawn, DeathCause);
}

void ZorvClientCalls::SendMessage(UChannel& Channel, std::string_view) { Record(Channel, "ClientSendMessage", nullptr); }

void ZorvClientCalls::TeamMessage(UChannel& Channel, APlayerState* Sender, std::string_view)
{
    Record(Channel, "ClientTeamMessage", Sender);
}

void ZorvClientCalls::InvokeGameplayCueAdded(UChannel& Channel, std::string_view)
{
    Record(Channel, "NetMulticast_InvokeGameplayCueAdded_WithParams", nullptr);
}

} // namespace vorel
