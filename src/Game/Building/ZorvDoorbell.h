#pragma once

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A doorbell: how often it was rung and whether it can be rung now.
class AZorvDoorbell : public ABuildingActor
{
    VOREL_CLASS(AZorvDoorbell)

    int32_t DoorbellRungNum = 0;
    bool CanInteract = true;
};

} // namespace vorel
