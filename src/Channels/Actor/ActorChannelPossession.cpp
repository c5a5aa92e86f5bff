#include "Channels/Actor/ActorChannel.h"

#include "Core/Log.h"
#include "Game/Items/ZorvWeapon.h"
#include "Net/NetConnection.h"
#include "Replication/ReplicatedClass.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <chrono>

namespace vorel
{

bool UActorChannel::ReplicateEquippedWeapon()
{
    // Asked of every due update: the channel's remembered answer, not a cast.
    const APawn* Pawn = BoundPawn();
    if (Pawn == nullptr || Connection == nullptr) return false;
    AZorvWeapon* Weapon = Pawn->CurrentWeapon.Get();
    if (bWeaponRecorded && LastAnnouncedWeapon.Get() == Weapon) return false;
    if (Weapon == nullptr)
    {
        LastAnnouncedWeapon = nullptr;
        bWeaponRecorded = true;
        return false;
    }
    // The client resolves the reference only once it holds the weapon's channel.
    if (!Connection->ActorChannels.contains(TWeakObjectPtr<UObject>(Weapon))) return false;
    LastAnnouncedWeapon = Weapon;
    bWeaponRecorded = true;
    SendObjectRpc("ClientInternalEquipWeapon", Weapon);
    Log::Format("UActorChannel.ReplicateEquippedWeapon: sent ClientInternalEquipWeapon({}) on ChIndex={}",
                Weapon->Name.ToString(), ChIndex);
    return true;
}

APlayerController* UActorChannel::BoundPlayerController() const
{
    AActor* Bound = Actor.Get();
    if (Bound == nullptr || BoundClass == nullptr || !BoundClass->Is(EReplicatedClassTrait::PlayerController))
        return nullptr;
    return static_cast<APlayerController*>(Bound);
}

void UActorChannel::HandlePossessionRpc(std::string_view RpcName)
{
    APlayerController* Bound = BoundPlayerController();
    if (Bound == nullptr) return;
    APlayerController& Controller = *Bound;
    if (RpcName == "ServerAcknowledgePossession")
    {
        Controller.AcknowledgedPawn = Controller.Pawn.Get();
        const APawn* Pawn = Controller.Pawn.Get();
        if (Log::WantsPeerLine())
            Log::Line(fmt::format("HandlePossessionRpc: ServerAcknowledgePossession - client acknowledged {}",
                                  Pawn != nullptr ? Pawn->Name.ToString() : std::string()));
        return;
    }
    if ((RpcName == "ServerCheckClientPossession" || RpcName == "ServerCheckClientPossessionReliable" ||
         RpcName == "ServerSetSpectatorLocation") &&
        Controller.AcknowledgedPawn.Get() != Controller.Pawn.Get())
        SafeRetryClientRestart();
}

void UActorChannel::SafeRetryClientRestart()
{
    APlayerController* Bound = BoundPlayerController();
    if (Bound == nullptr) return;
    APlayerController& Controller = *Bound;
    APawn* Pawn = Controller.Pawn.Get();
    if (Pawn == nullptr)
    {
        // A peer can repeat possession checks at will; only one line per window.
        Log::LineFromPeer("SafeRetryClientRestart: PlayerController has no Pawn, not retrying");
        return;
    }
    float Now = 0.0f;
    if (const UWorld* World = Controller.GetWorld())
        Now = World->TimeSeconds;
    else
        Now = float(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count()) /
              1000.0f;
    if (!(Now - LastRestartRetry > RestartRetryInterval)) return;
    LastRestartRetry = Now;
    SendObjectRpc("ClientRetryClientRestart", Pawn);
}

} // namespace vorel
