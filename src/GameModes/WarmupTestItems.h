#pragma once

#include "Core/Vector.h"
#include "World/WorldSubsystem.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class UWorld;

// The warmup ring of test items (special weapons, explosives, consumables, a
// backpack), laid out alone when no throwables carry it.
class ZorvWarmupTestItems
{
public:
    struct FTestItemsState : FWorldSubsystem
    {
        bool bPlaced = false;
    };

    // WARMUP_TEST_ITEMS: "0" none; unset, blank or "1" the built-in list;
    // else its comma-separated paths.
    static std::vector<std::string> ItemsFor(UWorld& World);
    static void Tick(UWorld& World);
    // A resting pickup of the item at Point, as many as one slot holds.
    static bool Spawn(UWorld& World, std::string_view ItemPath, const FVector& Point);
};

} // namespace vorel
