#pragma once

#include "GameModes/ZorvManagementActor.h"

namespace vorel
{

// A management actor that holds the match's points of interest; every client needs it.
class AZorvPoiManager : public AZorvManagementActor
{
    VOREL_CLASS(AZorvPoiManager)
};

} // namespace vorel
