#pragma once

#include "Replication/RepShadow.h"

#include <cstdint>
#include <span>

namespace vorel
{

class AActor;
class FBitWriter;
class FRepWriter;
class UActorChannel;
class UObject;
struct FComponentBlockRow;

// The creative devices' component blocks: the plot volume's components, the
// options component (its ids, whenever they change), the minigame logic
// component (once per channel, when the minigame's own channel exists), the
// item spawner's list (shown to the client one entry per preview step) and
// the message components (their channel tags, whenever they change).
namespace CreativeBlocks
{
// The rows of the device blocks.
const FComponentBlockRow& OptionsRow();
const FComponentBlockRow& MinigameRow();
const FComponentBlockRow& SpawnerRow();
const FComponentBlockRow& MessagesRow();

// What the spawner row keeps per channel once the channel's trap has a
// spawner: the row's state is a std::unique_ptr to it, null until then.
struct FSpawnerState
{
    FRepShadow Shadow;
    // The preview, in seconds of driver time: when this client is first
    // shown an entry, when it may be shown the next, and how many entries it
    // has been shown.
    float PreviewStart = 0.0f;
    float NextStepTime = 0.0f;
    int32_t SentCount = 0;
    bool bPreviewStarted = false;
};

// The hand-made property blocks of an options component (its option ids and
// its device) and of a message component (its channel tags by net index; at
// most 127 go out, the count has 7 bits).
void WriteOptionIdsPayload(FRepWriter& Writer, std::span<const uint64_t> Ids, UObject* Device);
void WriteMessageChannelsPayload(FBitWriter& Writer, std::span<const int32_t> TagNetIndices);
// The options payload as the component's block in a reliable bunch.
bool SendOptionIds(UActorChannel& Channel, UObject& Component, AActor& Device, std::span<const uint64_t> Ids);
} // namespace CreativeBlocks

} // namespace vorel
