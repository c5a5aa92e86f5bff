#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Core/Vector.h"

#include <cstdint>

namespace vorel
{

class FBitWriter;
class FRepWriter;
class UObject;

// Wire forms of gameplay values that several writers share. A stand-in
// with the parts the replication engine calls until the ability system lands.
class FGameplayTypes
{
public:
    // TAG_NET_INDEX_BITS from the process settings, read once; 14 unless it
    // parses as 1 to 16.
    static int32_t TagNetIndexBits();

    // A tag's net index, bounded by 2 to the power TagNetIndexBits.
    static void WriteTag(FBitWriter& Writer, int32_t NetIndex);

    // Cue parameters with only an object and a location as inputs: a 12-bit
    // presence mask (bit 6 the object, bit 8 the location), then the object
    // reference and the location as a packed vector at scale 10, 24 bits.
    static void WriteCueParameters(FRepWriter& Writer, UObject* Object, const FVector& Location);

    // The net index of the empty tag.
    static constexpr int32_t EmptyTagNetIndex = 13503;

    // Gameplay event data: the tag (the empty tag for a negative index), the
    // instigator, the target, the optional object and a null reference, three
    // clear flag bits, the magnitude as a 32-bit float and two zero bytes.
    static void WriteEventData(FRepWriter& Writer, UObject* Instigator, UObject* Target, int32_t TagNetIndex,
                               UObject* OptionalObject, float Magnitude);
};

} // namespace vorel
