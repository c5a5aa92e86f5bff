#pragma once

#include "Abilities/PredictionKey.h"
#include "Core/Object.h"
#include "Core/Vector.h"
#include "Replication/FastArraySerializer.h"

#include <optional>
#include <string>

namespace vorel
{

// A gameplay cue active on an ability-system component: a free one, added by
// tag, or one mirrored from an active effect. SourceEffect is the
// ReplicationId of that effect, -1 for a free cue: an id, not a reference,
// because effects move when their array changes. Connections that are sent
// the component's effects learn mirrored cues from the effects and are not
// sent them as cues.
struct FActiveGameplayCue : IFastArrayItem
{
    std::string CueTag;
    int32_t SourceEffect = -1;
    FPredictionKey PredictionKey;
    UObject* SourceObject = nullptr;
    std::optional<FVector> Location;

    bool IsMirrored() const { return SourceEffect != -1; }
};

} // namespace vorel
