#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

#include <cstdint>

namespace vorel
{

class UObject;

// How many of an item one inventory slot holds. The stack table proper comes
// with the item tables; until then the project's own thrown consumables
// stack to six and everything else is single.
class ZorvItemStacks
{
public:
    struct FStackRule
    {
        int32_t MaxStack = 1;
        bool bSingleStack = false;

        bool operator==(const FStackRule&) const = default;
    };

    static FStackRule StackRule(const UObject* ItemDefinition);
    // The definition's name holds "Pickaxe" in any letter case.
    static bool IsPickaxe(const UObject* ItemDefinition);
};

} // namespace vorel
