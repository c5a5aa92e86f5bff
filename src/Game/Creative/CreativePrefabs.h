#pragma once

// minimal: subsystem 15 (creative islands) - no prefab grenade places a
// prefab yet; until prefabs land every prefab grenade instance is known.

#include "Core/Vector.h"

#include <string_view>

namespace vorel
{

class APawn;
class UWorld;

struct ZorvCreativePrefabs
{
    // Whether the item is a prefab grenade (an instance of the family).
    static bool Handles(std::string_view ItemName);
    static void Place(UWorld&, const FVector&, APawn*, std::string_view) {}
    static void Tick(UWorld&) {}
};

} // namespace vorel
