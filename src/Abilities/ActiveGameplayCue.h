#pragma once

// stand-in: subsystem 10 (abilities, health and damage)

#include "Abilities/PredictionKey.h"
#include "Core/Object.h"
#include "Core/Vector.h"
#include "Replication/FastArraySerializer.h"

#include <string>

namespace vorel
{

// A gameplay cue active on an ability system. SourceEffectId is the
// replication id of the active effect the cue was mirrored from, -1 for a
// free cue: an id, not a pointer, because effects move when their array
// grows. Connections that are sent the component's effects learn mirrored
// cues from the effects and are not sent them as cues.
struct FActiveGameplayCue : IFastArrayItem
{
    std::string TagName;
    int32_t SourceEffectId = -1;
    FPredictionKey PredictionKey;
    UObject* Object = nullptr;
    FVector Location;

    bool IsMirrored() const { return SourceEffectId != -1; }
};

} // namespace vorel
