#pragma once

#include "Abilities/PredictionKey.h"
#include "Replication/FastArraySerializer.h"

#include <cstdint>

namespace vorel
{

// One entry of the ability system's replicated prediction-key map.
struct FReplicatedPredictionKeyItem : IFastArrayItem
{
    FPredictionKey PredictionKey;
    int32_t Slot = 0;
};

} // namespace vorel
