#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A rift that fiends come out of: whether it shows, whether it spawns, and
// how damaged it looks.
class AZorvRaduriRift : public ABuildingActor
{
    VOREL_CLASS(AZorvRaduriRift)

    int32_t DamageState = 0;
    // 0 closed; the client knows five looks.
    uint8_t CosmeticState = 0;
    bool bRiftIsVisible = false;
    bool bRiftIsActive = false;
};

} // namespace vorel
