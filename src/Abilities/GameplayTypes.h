#pragma once

#include "Core/Vector.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel
{

class FBitWriter;
class FRepWriter;
class RErederIzuravi;
class UObject;

// The bit layouts of the gameplay values the server writes to clients: tags,
// effect contexts, event data and cue parameters. Every writer takes the
// connection's FRepWriter, whose package map (null for "no package map")
// writes the object references. Writers never check for room: a full writer
// sets its own error flag and the send path deals with it.
class FGameplayTypes
{
public:
    // The width of a tag's net index, TAG_NET_INDEX_BITS of the process
    // settings, read once.
    static int32_t TagNetIndexBits();
    // The rule it is read by: 1 to 31 as given; absent, unparsable, 0 or
    // below gives 14, and so does 32 or more (with one line naming the key:
    // 1 << 32 is no maximum).
    static int32_t TagNetIndexBitsFrom(const RErederIzuravi& Settings);

    // What a tag without a net index travels as.
    static constexpr int32_t EmptyTagNetIndex = 13503;

    // SerializeInt with maximum 1 << TagNetIndexBits: an index at or above it
    // goes out as the maximum minus 1.
    static void WriteTag(FBitWriter& Writer, int32_t NetIndex);

    // 1, instigator present, causer present (each needs the package map),
    // five 0 bits, the two references as present, 0, the flag, three 0 bits,
    // 64 zero bits, 0, 1.
    static void WriteEffectContext(FRepWriter& Writer, UObject* Instigator, UObject* EffectCauser, bool bFlag);

    // The tag (a missing name goes out as the empty tag without a warning; a
    // name without a net index is warned about once), the instigator, target
    // and optional object and a null reference, 0, 1, 1, the magnitude as a
    // 32-bit float and two zero bytes.
    static void WriteEventData(FRepWriter& Writer, UObject* Instigator, UObject* Target,
                               std::optional<std::string_view> TagName, UObject* OptionalObject, float Magnitude);

    // A 12-bit presence mask (0x001 first magnitude, 0x002 second magnitude,
    // 0x004 effect context, 0x008 location, 0x010 normal, 0x080 object), two
    // 1 bits, then the present fields in mask order: the magnitudes as 32-bit
    // floats, an effect context without references, the location packed at
    // scale 10 in at most 24 bits, the normal as three 16-bit fixed floats,
    // the object reference.
    static void WriteCueParameters(FRepWriter& Writer, UObject* Object, const std::optional<FVector>& Location,
                                   std::optional<float> SecondMagnitude, bool bHasEffectContext,
                                   std::optional<float> FirstMagnitude, const std::optional<FVector>& Normal);
};

} // namespace vorel
