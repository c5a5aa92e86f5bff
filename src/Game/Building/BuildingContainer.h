#pragma once

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A searchable container (chest, ammo box): searched once.
class ABuildingContainer : public ABuildingActor
{
    VOREL_CLASS(ABuildingContainer)

    // True for the one call that searched it.
    bool Search();

    int32_t SearchAnimationCount = 0;
    // Stays 0.
    int32_t ReplicatedLootTier = 0;
    bool bAlreadySearched = false;
};

} // namespace vorel
