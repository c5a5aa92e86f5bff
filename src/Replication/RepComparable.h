#pragma once

#include "Replication/RepPropertyDef.h"
#include "Replication/RepValue.h"

#include <cstdint>

namespace vorel
{

class UObject;

// Reduces a property's current value to the value it is compared by:
// integers, floats, object identities, vectors and rotations in integer
// hundredths, and for the longer kinds an exact byte form (a movement
// snapshot, texts, lists, struct-array snapshots). A property without a
// getter, or of a kind with no value, gives the missing-value marker; a
// GameplayTagContainer without a getter compares as the empty container.
class FRepComparable
{
public:
    // Fills Out in place (its byte buffer is reused); a byte value is sealed
    // (FRepValue::SealBytes).
    static void Evaluate(const FRepPropertyDef& Def, FRepObject Object, FRepValue& Out);
    // The same without sealing, for a caller that keeps few of the values it
    // evaluates and seals those.
    static void EvaluateUnsealed(const FRepPropertyDef& Def, FRepObject Object, FRepValue& Out);

    // An object's identity for comparison: fixed for the object's life and
    // never shared with a later object in the same slot; 0 for none.
    static uint64_t IdentityOf(const UObject* Object);
};

} // namespace vorel
