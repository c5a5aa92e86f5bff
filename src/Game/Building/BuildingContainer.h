#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A searchable container (chest, ammo box): its loot tier and whether it
// has been searched.
class ABuildingContainer : public ABuildingActor
{
    VOREL_CLASS(ABuildingContainer)

    int32_t ReplicatedLootTier = 0;
    int32_t SearchAnimationCount = 0;
    bool bAlreadySearched = false;
};

} // namespace vorel
