#pragma once

// The damage system's client RPCs: hit and damage cues on the damaged actor,
// and the death and kill notices on the players' controllers.

#include "Core/Vector.h"

#include <cstdint>
#include <string_view>

namespace vorel
{

class AActor;
class UActorChannel;
class FClassNetCache;
class UObject;
struct FRpcEffectSpecForRpc;

// Flags holds the five leading caller flags in bits 0-4 and the three
// trailing ones in bits 5-7.
bool SendNetMulticastOrvaneBatchedDamageCues(UActorChannel& Channel, const FVector& Location,
                                             const FVector& Direction, float Magnitude, uint8_t Flags, UObject* First,
                                             UObject* Second);
bool SendClientOnPawnDied(UActorChannel& Channel, AActor* A, AActor* B, AActor* C, bool bFlag, float X, float Y);
bool SendClientReceiveKillNotification(UActorChannel& Channel, AActor* Killer, AActor* Victim);
// The cue of an executed effect, on the channel's actor.
bool SendNetMulticastInvokeGameplayCueExecutedFromSpec(UActorChannel& Channel, const FRpcEffectSpecForRpc& Spec);
// An executed cue of that tag with empty parameters, on a sub-object of the
// channel's actor (a player state's ability system component).
bool SendGameplayCueExecutedOnSubObject(UActorChannel& Channel, UObject& SubObject, const FClassNetCache& Cache,
                                        int32_t TagNetIndex);

} // namespace vorel
