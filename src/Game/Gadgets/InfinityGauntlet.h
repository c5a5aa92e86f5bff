#pragma once

// stand-in: subsystem 17 (special items and powers)

#include <cstdint>

namespace vorel
{

class AActor;
class UObject;

// The gauntlet power. What the RPC reception needs of it: whether a field on
// a sub-object without a table entry is the gauntlet's charge-jump release.
// The power comes with the special items; until then no sub-object is its
// ability instance and every such field stays unhandled.
struct ZorvInfinityGauntlet
{
    static bool OnAbilityRpc(UObject& SubObject, uint32_t FieldIndex);
    // A released weapon ends its owner's gauntlet beam; nobody has a
    // gauntlet yet, so no beam runs.
    static void OnWeaponReleased(AActor&) {}
};

} // namespace vorel
