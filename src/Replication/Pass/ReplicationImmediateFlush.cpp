// What gameplay code calls instead of waiting for the next replication pass:
// pushing an actor's changes (or only its ability system component's) to
// every connection that already has a channel for it, and the owner-only
// ability answers. Nothing here opens a channel: a connection without one is
// skipped, and the next relevancy scan opens it. Tick thread only.

#include "Abilities/AbilityRpcs.h"
#include "Channels/Actor/ActorChannel.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "Replication/Pass/ReplicationPass.h"
#include "World/Actor.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <fmt/format.h>

#include <string>

namespace vorel
{

namespace
{

UActorChannel* FlushChannelFor(const UNetConnection& Connection, AActor& Actor)
{
    const auto Found = Connection.ActorChannels.find(TWeakObjectPtr<UObject>(&Actor));
    if (Found == Connection.ActorChannels.end() || Found->second == nullptr) return nullptr;
    UChannel* Channel = Found->second;
    static const FName ActorName(EName::Actor);
    return Channel->ChName == ActorName ? static_cast<UActorChannel*>(Channel) : nullptr;
}

} // namespace

void FReplicationPass::FlushActorProperties(UNetDriver& Driver, AActor& Actor)
{
    // Closed connections too: they are still listed until the next dispatch.
    for (size_t Index = 0; Index < Driver.ClientConnections.size(); ++Index)
        if (UActorChannel* Channel = FlushChannelFor(*Driver.ClientConnections[Index], Actor))
            Channel->ReplicateActorUpdate(true);
}

void FReplicationPass::FlushAbilitySystemComponent(UNetDriver& Driver, AActor& Actor)
{
    for (size_t Index = 0; Index < Driver.ClientConnections.size(); ++Index)
        if (UActorChannel* Channel = FlushChannelFor(*Driver.ClientConnections[Index], Actor))
            Channel->ReplicateAbilitySystemComponent(false);
}

std::vector<UNetConnection*> FReplicationPass::OwningConnectionsOf(UNetDriver& Driver, AActor& Actor,
                                                                std::string_view RpcName)
{
    std::vector<UNetConnection*> Owners;
    for (UNetConnection* Connection : Driver.ClientConnections)
    {
        const APlayerController* Controller = Connection->PlayerController.Get();
        if (Controller == nullptr) continue;
        if (Controller == &Actor || Controller->PlayerState.Get() == &Actor || Controller->Pawn.Get() == &Actor ||
            Actor.IsOwnedBy(Controller))
            Owners.push_back(Connection);
    }
    if (!Owners.empty()) return Owners;

    // Whoever asked may be a client: the line counts against its budget.
    if (Log::WantsPeerLine())
        Log::Line(fmt::format("\aUNetDriver.{}: no connection OWNS {} ({}) - falling back to every connection "
                              "that can see it. An owner-only ability RPC is about to reach clients that only "
                              "observe this actor.",
                              RpcName, Actor.Name.ToString(),
                              Actor.Class != nullptr ? Actor.Class->Name.ToString() : std::string("UObject")));
    return Driver.ClientConnections;
}

void FReplicationPass::SendClientActivateAbilitySucceed(UNetDriver& Driver, AActor& Actor,
                                                        UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                                        const FPredictionKey& Key)
{
    for (UNetConnection* Connection : OwningConnectionsOf(Driver, Actor, "SendClientActivateAbilitySucceed"))
        if (UActorChannel* Channel = FlushChannelFor(*Connection, Actor))
            vorel::SendClientActivateAbilitySucceed(*Channel, AbilitySystem, SpecHandle, Key);
}

void FReplicationPass::SendClientActivateAbilitySucceedWithEventData(UNetDriver& Driver, AActor& Actor,
                                                                     UZorvAbilitySystemComponent& AbilitySystem,
                                                                     int32_t SpecHandle, const FPredictionKey& Key,
                                                                     UObject* EventInstigator, UObject* EventTarget,
                                                                     std::optional<std::string_view> EventTag,
                                                                     UObject* OptionalEventObject)
{
    static constexpr std::string_view RpcName = "SendClientActivateAbilitySucceedWithEventData";
    for (UNetConnection* Connection : OwningConnectionsOf(Driver, Actor, RpcName))
        if (UActorChannel* Channel = FlushChannelFor(*Connection, Actor))
            vorel::SendClientActivateAbilitySucceedWithEventData(*Channel, AbilitySystem, SpecHandle, Key,
                                                                 EventInstigator, EventTarget, EventTag,
                                                                 OptionalEventObject, 0.0f);
}

void FReplicationPass::SendClientEndAbility(UNetDriver& Driver, AActor& Actor,
                                            UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                            const FPredictionKey& Key)
{
    for (UNetConnection* Connection : OwningConnectionsOf(Driver, Actor, "SendClientEndAbility"))
        if (UActorChannel* Channel = FlushChannelFor(*Connection, Actor))
            vorel::SendClientEndAbility(*Channel, AbilitySystem, SpecHandle, Key);
}

} // namespace vorel
