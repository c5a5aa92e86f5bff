#pragma once

#include "GameModes/ZorvManagementActor.h"

namespace vorel
{

// A management actor that holds the match's volumes; every client needs it.
class AZorvVolumeManager : public AZorvManagementActor
{
    VOREL_CLASS(AZorvVolumeManager)
};

} // namespace vorel
