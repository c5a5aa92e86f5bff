#pragma once

#include "GameModes/ZorvManagementActor.h"

namespace vorel
{

// A management actor that holds the shared property overrides of the playlist; every client needs it.
class AZorvPropertyOverrideReplShared : public AZorvManagementActor
{
    VOREL_CLASS(AZorvPropertyOverrideReplShared)
};

} // namespace vorel
