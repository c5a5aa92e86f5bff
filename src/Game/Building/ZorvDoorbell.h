#pragma once

// stand-in: subsystem 9 (building, map structures and traps)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

class UWorld;

// A doorbell: how often it was rung and whether it can be rung now.
class AZorvDoorbell : public ABuildingActor
{
    VOREL_CLASS(AZorvDoorbell)

    // The world's doorbells, each tick; empty until they land.
    static void Tick(UWorld&, float) {}

    int32_t DoorbellRungNum = 0;
    bool CanInteract = true;
};

} // namespace vorel
