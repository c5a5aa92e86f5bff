#pragma once

// What the special items and powers tell clients, in one place: each call
// walks the world's client connections and uses the ones that have an open
// actor channel for the actor concerned. A world without a net driver sends
// nothing.

#include "Channels/Actor/ActorChannel.h"
#include "Core/WeakObjectPtr.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/RpcParams.h"
#include "World/World.h"

#include <string_view>

namespace vorel
{

class AActor;
class APlayerController;
class APlayerState;
class UActorChannel;
class UWorld;
struct FPredictionKey;
struct FZorvItemEntry;

namespace GadgetClients
{
// Calls Send (connection, channel) with every open actor channel of Actor,
// in connection order.
template <typename FSend>
void ForEachChannel(UWorld& World, const AActor& Actor, FSend&& Send)
{
    if (!World.NetDriver) return;
    const TWeakObjectPtr<UObject> Key(&Actor);
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        if (Connection == nullptr) continue;
        const auto Found = Connection->ActorChannels.find(Key);
        if (Found == Connection->ActorChannels.end() || Found->second == nullptr) continue;
        if (auto* Channel = dynamic_cast<UActorChannel*>(Found->second)) Send(*Connection, *Channel);
    }
}

// "ClientEquipItem" (reliable, flag true) on the controller's channel of the
// connection whose player is Controller.
void SendEquipItem(UWorld& World, const APlayerController& Controller, const FZorvItemEntry& Entry);
// "NetMulticast_InvokeGameplayCueAdded_WithParams" or
// "NetMulticast_InvokeGameplayCueExecuted_WithParams" (reliable) to everyone
// who sees Actor.
void SendCueAdded(UWorld& World, const AActor& Actor, std::string_view CueTag,
                  const FRpcCueParameters& Parameters = {});
void SendCueExecuted(UWorld& World, const AActor& Actor, std::string_view CueTag,
                     const FRpcCueParameters& Parameters = {});
// Confirms a client's key on the player's ability component and flushes the
// component; nothing without a component.
void ConfirmKey(UWorld& World, APlayerState& PlayerState, const FPredictionKey& Key);
// Only the flush of the player's ability component (when the world listens).
void FlushAbilities(UWorld& World, APlayerState& PlayerState);
// The actor's properties now (when the world listens).
void FlushActor(UWorld& World, AActor& Actor);
// The key an effect takes from the activation that caused it: Current, Base
// and the valid flag; the effect's own key is not server-initiated.
FPredictionKey KeyForEffect(const FPredictionKey& Key);
} // namespace GadgetClients

} // namespace vorel
