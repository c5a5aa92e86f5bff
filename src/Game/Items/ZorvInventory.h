#pragma once

#include "Game/Items/ZorvItemEntry.h"
#include "World/Actor.h"

#include <vector>

namespace vorel
{

// A player's inventory actor (the controller's WorldInventory) with its
// replicated item rows.
class AZorvInventory : public AActor
{
    VOREL_CLASS(AZorvInventory)

    std::vector<FZorvItemEntry> ReplicatedEntries;
    // 0 the world inventory; the client knows three kinds.
    uint8_t InventoryType = 0;
};

} // namespace vorel
