#pragma once

// What the zone systems share: the player pawns they walk each tick, the
// ability-system component a pawn's effects go to, and sending a call on
// every channel an actor has.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class UActorChannel;
class UChannel;
class UNetConnection;
class UObject;
class UWorld;
class UZorvAbilitySystemComponent;

namespace ZonePawns
{

// Replaces Out with the pawn of each client connection's player controller,
// in connection order, skipping connections without one. Nothing without a
// net driver.
void Collect(UWorld& World, std::vector<APawn*>& Out);

// A pawn the zones look at this tick: not being destroyed, and placed.
bool IsPlaced(const APawn& Pawn);

// The component of the pawn's player state, or null.
UZorvAbilitySystemComponent* AbilitiesOf(const APawn& Pawn);

// The object's name as log lines print it.
std::string NameOf(const UObject& Object);

// The call Rpc on every channel a client connection of the world's driver
// has open for Actor, in connection order: recorded like every call to a
// client (with Argument and Number), then written by Send.
template <typename FSend>
void SendOnEveryChannel(UWorld& World, const AActor& Actor, std::string_view Rpc, const UObject* Argument,
                        int32_t Number, FSend&& Send);

// The connection's open channel for Actor, or null.
UChannel* ChannelOf(const UNetConnection& Connection, const AActor& Actor);
// Records the call on the channel, then writes it with Send when the
// channel is an actor channel.
template <typename FSend>
void SendOn(UChannel& Channel, std::string_view Rpc, const UObject* Argument, int32_t Number, FSend&& Send);

} // namespace ZonePawns

} // namespace vorel

#include "Channels/Actor/ActorChannel.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "World/World.h"

namespace vorel::ZonePawns
{

template <typename FSend>
void SendOn(UChannel& Channel, std::string_view Rpc, const UObject* Argument, int32_t Number, FSend&& Send)
{
    ZorvClientCalls::Record(Channel, Rpc, Argument, Number);
    if (auto* ActorChannel = dynamic_cast<UActorChannel*>(&Channel)) Send(*ActorChannel);
}

template <typename FSend>
void SendOnEveryChannel(UWorld& World, const AActor& Actor, std::string_view Rpc, const UObject* Argument,
                        int32_t Number, FSend&& Send)
{
    if (!World.NetDriver) return;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (Connection != nullptr)
            if (UChannel* Channel = ChannelOf(*Connection, Actor)) SendOn(*Channel, Rpc, Argument, Number, Send);
}

} // namespace vorel::ZonePawns
