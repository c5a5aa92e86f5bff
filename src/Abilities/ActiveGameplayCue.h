#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Object.h"
#include "Core/Vector.h"
#include "Replication/FastArraySerializer.h"

#include <string>

namespace vorel
{

// A gameplay cue active on an ability system; SourceEffectId is the
// replication id of the effect it was mirrored from (-1 for a free cue).
struct FActiveGameplayCue : IFastArrayItem
{
    std::string TagName;
    int32_t SourceEffectId = -1;
    FPredictionKey PredictionKey;
    UObject* Object = nullptr;
    FVector Location;
};

} // namespace vorel
