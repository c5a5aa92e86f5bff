#pragma once

#include "Game/Items/ZorvItemEntry.h"
#include "Replication/FastArraySerializer.h"
#include "World/Actor.h"

#include <cstdint>

namespace vorel
{

// A player's inventory actor (the controller's WorldInventory) with its
// replicated item rows.
class AZorvInventory : public AActor
{
    VOREL_CLASS(AZorvInventory)

    // What a player carries is that player's business: the inventory goes to
    // its owner's connection only.
    AZorvInventory() { bOnlyRelevantToOwner = true; }

    // The rows in the order they were added. Every change goes through the
    // array: Add for a new row, MarkItemDirty for a changed one,
    // MarkArrayDirty after a removal; that is what sends it to the owner.
    FFastArraySerializer<FZorvItemEntry> Inventory;
    // 0 the world inventory; the client knows three kinds.
    uint8_t InventoryType = 0;
};

} // namespace vorel
