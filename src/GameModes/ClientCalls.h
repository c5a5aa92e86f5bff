#pragma once

#include "Core/Rotator.h"
#include "Core/WeakObjectPtr.h"
#include "World/WorldSubsystem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class APlayerController;
class APlayerState;
class UChannel;
class UNetConnection;
class UObject;
class UWorld;

// The calls the match flow makes to a client, in one place: each finds the
// connection and the actor channel it needs and sends through the channel's
// senders. A client can only be told about actors it already has channels
// for, so callers check ChannelFor first and retry on a later tick.
class ZorvClientCalls
{
public:
    // One sent call, as a world records it when asked to (tests and
    // diagnostics read these, not log text).
    struct FRecordedCall
    {
        const UNetConnection* Connection = nullptr;
        std::string Rpc;
        TWeakObjectPtr<UObject> Argument;
        int32_t Number = 0;
    };
    struct FRecord : FWorldSubsystem
    {
        bool bRecording = false;
        std::vector<FRecordedCall> Calls;
    };

    // The world's client connection whose player controller is Controller:
    // the one it joined through.
    static UNetConnection* ConnectionOf(UWorld& World, const APlayerController* Controller);
    // The connection's actor channel for Actor, or null.
    static UChannel* ChannelFor(const UNetConnection& Connection, const AActor* Actor);

    // All reliable, on the controller's (or, for the cue, the pawn's) channel.
    static void SetViewTarget(UChannel& Channel, AActor* Target);
    static void SetViewTargetRpc(UChannel& Channel, AActor* Target);
    static void SetCameraMode(UChannel& Channel, int32_t NameIndex);
    static void GotoState(UChannel& Channel, int32_t NameIndex);
    static void Restart(UChannel& Channel, APawn& Pawn);
    static void RestartRpc(UChannel& Channel, APawn& Pawn);
    static void SetRotation(UChannel& Channel, const FRotator& Rotation, bool bResetCamera);
    static void SetRotationRpc(UChannel& Channel, const FRotator& Rotation, bool bResetCamera);
    static void OnPawnSpawned(UChannel& Channel);
    static void OnPawnRevived(UChannel& Channel, APlayerController& Controller);
    // "ClientNotifyWon" or "ClientNotifyTeamWon".
    static void NotifyWon(UChannel& Channel, std::string_view Rpc, APawn* FinisherPawn, UObject* FinishingWeapon,
                          uint8_t DeathCause);
    static void SendMessage(UChannel& Channel, std::string_view Text);
    static void TeamMessage(UChannel& Channel, APlayerState* Sender, std::string_view Text);
    static void InvokeGameplayCueAdded(UChannel& Channel, std::string_view CueTag);

    // Adds the call to the world's record while it records; every sender of
    // a call to a client records it, here or in its own system.
    static void Record(UChannel& Channel, std::string_view Rpc, const UObject* Argument, int32_t Number = 0);
};

} // namespace vorel
