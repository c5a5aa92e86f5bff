#pragma once

#include "Core/Name.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A place of the map whose content is switched per match (shown, hidden,
// replaced by a variant or streamed in as a level instance); every client
// receives it wherever it stands.
class AZorvDynamicFoundation : public ABuildingActor
{
    VOREL_CLASS(AZorvDynamicFoundation)

public:
    AZorvDynamicFoundation() { bAlwaysRelevant = true; }

    FName LevelToStream;
    // DynamicFoundationRepData: the location, the rotation's quaternion x, y
    // and z (w not negative) and 1 enabled or 2 disabled.
    FVector Translation;
    FVector Rotation;
    uint8_t EnabledState = 0;
    bool bServerStreamedInLevel = false;
};

} // namespace vorel
