#pragma once

// What the thrown specials share: the live pawns they test, a pawn's reach
// as a swollen vertical segment, and their sends to every channel of an
// actor. Each send is also added to the world's record of client calls
// (ZorvClientCalls::FRecord) when the world records them.

#include "Channels/Actor/ActorChannel.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "GameModes/ClientCalls.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/RpcParams.h"
#include "World/World.h"

#include <cmath>
#include <span>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APawn;
class UObject;
class UZorvAbilitySystemComponent;

namespace ThrownSpecials
{
// A pawn is a vertical segment of half-length 54 around its location,
// swollen by 42 (radius 42, half-height 96).
inline constexpr float PawnHalfSegment = 54.0f;
inline constexpr float PawnRadius = 42.0f;

// The actor as a pawn, or null: dynamic_cast's answer, remembered per exact
// class (the same for every object of one class), since the specials ask it
// of every network actor each tick.
APawn* AsPawn(AActor* Actor);

// The pawns among the net driver's network actors whose player state exists
// and is not eliminated, in list order; none without a driver. Out is
// cleared first.
void LivePawns(UWorld& World, std::vector<APawn*>& Out);
// The pawns among the net driver's network actors, in list order (none
// without a driver); Out is cleared first. Made from a list the world keeps
// of them, walked again only when an actor was added to the set.
void PawnActors(UWorld& World, std::vector<APawn*>& Out);
// The list PawnActors is made from, brought up to date: every pawn it can
// give, in its order, and perhaps some that have since left the set (their
// pointers may be gone or name actors no longer in it). For a first test of
// whether any pawn can matter, before asking PawnActors; empty without a driver.
std::span<const TWeakObjectPtr<APawn>> PawnCandidates(UWorld& World);
// A snapshot of the driver's network actors (none without a driver).
void NetworkActors(UWorld& World, std::vector<AActor*>& Out);

// dx² + dy² + max(|dz| - 54, 0)² against Limit², Limit as given: the pawn
// allowance without the 42 (the callers that add it say so).
inline bool SegmentWithin(const FVector& PawnLocation, const FVector& Point, float Limit)
{
    const float DX = PawnLocation.X - Point.X;
    const float DY = PawnLocation.Y - Point.Y;
    const float DZ = std::max(std::fabs(PawnLocation.Z - Point.Z) - PawnHalfSegment, 0.0f);
    return DX * DX + DY * DY + DZ * DZ <= Limit * Limit;
}
// The pawn allowance: within R of the point as the swollen segment.
inline bool PawnWithin(const FVector& PawnLocation, const FVector& Point, float Radius)
{
    return SegmentWithin(PawnLocation, Point, Radius + PawnRadius);
}

// Calls Send (channel) with every open actor channel of Actor, in connection
// order, after recording Rpc for each channel the connection holds.
template <typename FSend>
void ForEachChannel(UWorld& World, const AActor& Actor, std::string_view Rpc, const UObject* Argument, FSend&& Send)
{
    if (!World.NetDriver) return;
    for (UNetConnection* Connection : World.NetDriver->GetClientConnections())
    {
        UChannel* Channel = Connection != nullptr ? ZorvClientCalls::ChannelFor(*Connection, &Actor) : nullptr;
        if (Channel == nullptr) continue;
        ZorvClientCalls::Record(*Channel, Rpc, Argument);
        if (auto* ActorChannel = dynamic_cast<UActorChannel*>(Channel)) Send(*ActorChannel);
    }
}

// A parameterless reliable event on every channel of the actor.
void SendEvent(UWorld& World, const AActor& Actor, std::string_view Event);
// "NetMulticast_InvokeGameplayCueExecuted_WithParams" (reliable) on the
// actor's own ability-system component, a sub-object RPC on every channel
// of the actor; nothing when the actor has no component.
void SendComponentCue(UWorld& World, const AActor& Actor, UZorvAbilitySystemComponent* Component,
                      std::string_view CueTag, const FRpcCueParameters& Parameters);
// The executed or added cue multicast on the actor itself, on every channel.
void SendCueExecuted(UWorld& World, const AActor& Actor, std::string_view CueTag,
                     const FRpcCueParameters& Parameters = {});
void SendCueAdded(UWorld& World, const AActor& Actor, std::string_view CueTag,
                  const FRpcCueParameters& Parameters = {});

// A uniform draw in [0, 1) from 24 bits of a 64-bit generator: never 1.
template <typename TGenerator>
float UnitFloat(TGenerator& Generator)
{
    return float(Generator() >> 40) * 0x1.0p-24f;
}
} // namespace ThrownSpecials

} // namespace vorel
