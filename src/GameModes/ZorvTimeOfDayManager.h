#pragma once

#include "World/Info.h"

namespace vorel
{

// The match's time of day; every client needs it.
class AZorvTimeOfDayManager : public AInfo
{
    VOREL_CLASS(AZorvTimeOfDayManager)

    AZorvTimeOfDayManager() { bAlwaysRelevant = true; }
};

} // namespace vorel
