#pragma once

// stand-in: subsystem 13 (loot)

#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A supply crate falling under its balloon.
class AZorvOrvaneSupplyDrop : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneSupplyDrop)

    FVector LandingLocation;
    float FallSpeed = 0.0f;
    float FallHeight = 0.0f;
    bool Opened = false;
    // Set once the crate is down.
    bool bLanded = false;

    // True only the first time, and only once the crate has landed.
    bool Search()
    {
        if (!bLanded || Opened) return false;
        Opened = true;
        return true;
    }
    bool BalloonPopped = false;
};

} // namespace vorel
