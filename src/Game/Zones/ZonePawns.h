#pragma once

// What the zone systems share: the player pawns they walk each tick, the
// ability-system component a pawn's effects go to, and sending a call on
// every channel an actor has.

#include <string>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class UActorChannel;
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

// Calls Send with each open actor channel that a client connection of the
// world's driver has for Actor, in connection order.
template <typename FSend>
void ForEachChannelOf(UWorld& World, const AActor& Actor, FSend&& Send);

// The connection's open actor channel for Actor, or null.
UActorChannel* ChannelOf(const class UNetConnection& Connection, const AActor& Actor);

} // namespace ZonePawns

} // namespace vorel

#include "Net/IpNetDriver.h"
#include "World/World.h"

namespace vorel::ZonePawns
{

template <typename FSend>
void ForEachChannelOf(UWorld& World, const AActor& Actor, FSend&& Send)
{
    if (!World.NetDriver) return;
    for (const UNetConnection* Connection : World.NetDriver->GetClientConnections())
        if (Connection != nullptr)
            if (UActorChannel* Channel = ChannelOf(*Connection, Actor)) Send(*Channel);
}

} // namespace vorel::ZonePawns
