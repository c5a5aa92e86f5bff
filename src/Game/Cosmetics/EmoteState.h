#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Cosmetics/EmoteSystem.h"
#include "World/WorldSubsystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorel
{

class APawn;
class APlayerController;
class UObject;

// An emoji throw whose gameplay cue waits until the throwing animation has
// let go of it. A plain value, copied in and out of the queue.
struct ZorvEmoteSystem::FPendingEmojiCue
{
    // The pawn that threw it; the queue outlives ticks, so the pawn may go.
    TWeakObjectPtr<APawn> Pawn;
    // The emote item's asset object, the one the pawn's
    // LastReplicatedEmoteExecuted holds while it plays that emote.
    UObject* EmoteAsset = nullptr;
    // World time from which the cue may be sent.
    float DueAt = 0.0f;

    // Due once the world time has reached DueAt (a DueAt that is not a
    // number is due at once).
    bool IsDueAt(float WorldTime) const { return !(DueAt > WorldTime); }

    // The pawn and the asset by identity, DueAt as a number with NaN equal
    // to NaN.
    bool operator==(const FPendingEmojiCue& Other) const;
    size_t GetHashCode() const;
    // "FPendingEmojiCue { Pawn = APawn, EmoteAsset = UObject, DueAt = 1.5 }";
    // an absent object writes nothing.
    std::string ToString() const;
};

// The emotes' state in one world, touched only by that world's tick thread.
struct ZorvEmoteSystem::FEmoteState : FWorldSubsystem
{
    // In order of queueing; the emote tick removes the due ones in place.
    std::vector<FPendingEmojiCue> PendingEmojiCues;
    // The prediction key of the next emote ability the server activates for
    // a player: 1, 2, 3 and on, past 32767 on from -32768, for the life of
    // the world.
    int16_t NextPredictionKey = 1;
    // How many paths each player brought into the process's pool of emote
    // paths no table knows, by the controller's weak reference so that a
    // newcomer never inherits a leaver's count; only players who brought one
    // have an entry, and it goes at their logout.
    std::unordered_map<TWeakObjectPtr<APlayerController>, int32_t> UnknownPathsBrought;

    // EMOJI_CUE_DELAY of the world's settings, read at every call; 0.65
    // outside a world.
    float EmojiCueDelay() const;
    // Queues the emoji cue of a throw by Pawn: due at the pawn's world time
    // plus EmojiCueDelay, added in float32 (the delay alone when the pawn
    // has no world).
    void QueueEmojiCue(APawn& Pawn, UObject* EmoteAsset);
    // The key for the next server-activated emote ability, and the counter
    // moved on past it.
    int16_t TakePredictionKey();
};

} // namespace vorel
