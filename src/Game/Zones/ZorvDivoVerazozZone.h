#pragma once

// stand-in: subsystem 18 (AI enemies and world zones)

#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A zone of the map event that pulses through its phases.
class AZorvDivoVerazozZone : public ABuildingActor
{
    VOREL_CLASS(AZorvDivoVerazozZone)

    int32_t PulseState = 0;
};

} // namespace vorel
