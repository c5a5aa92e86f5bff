#pragma once

// stand-in: subsystem 15 (creative islands)

#include "Core/Vector.h"

#include <cstdint>
#include <string_view>

namespace vorel
{

class APlayerState;
class UWorld;

// The island saves: the player-built content and settings of each plot's
// island. Until the save files land nothing is written or read: a claim or an
// island switch only clears the plot's settings, as a load of an island
// without a save does.
struct ZorvCreativeSaves
{
    static void OnClaimed(UWorld& World, int32_t Plot, std::string_view AccountId, std::string_view IslandId,
                          const FVector& Centre, APlayerState* PlayerState);
    static void Tick(UWorld&) {}
};

} // namespace vorel
