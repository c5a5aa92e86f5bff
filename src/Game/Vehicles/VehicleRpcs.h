#pragma once

// The vehicles' and the mech's client RPCs.

#include "Core/Vector.h"

#include <cstdint>
#include <string_view>

namespace vorel
{

class AActor;
class UActorChannel;
class UNetConnection;
class UWorld;
class UZorvAbilitySystemComponent;

// The driver's input to the vehicle's onlookers, unreliable: input goes
// stale in a frame and a lost one is not worth a re-send.
bool SendMulticastDriverInput(UActorChannel& Channel, bool bValue);

// How damaged the vehicle is, 0 (whole) to 1 (wrecked), reliable: a client
// that missed it would show the wrong wreckage for the rest of the match.
bool SendUpdateDamageState(UActorChannel& Channel, float DamageFraction);

struct ZorvVehicleRpcs
{
    // The connection's open actor channel for the actor, or null (none open,
    // or it is closing).
    static UActorChannel* OpenChannelOf(const UNetConnection* Connection, const AActor& Actor);
    // The executed cue of that tag at Location on the actor's ability system,
    // reliable, to every client that holds the actor; how many were sent.
    static int32_t SendCueToHolders(UWorld& World, AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                    std::string_view CueTag, const FVector& Location);
};

} // namespace vorel
