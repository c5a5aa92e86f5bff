#pragma once

// stand-in: subsystem 13 (loot)

#include "Game/Building/BuildingActor.h"

#include <utility>

#include <cstdint>

namespace vorel
{

// A supply llama: loot that is searched once.
class AZorvOrvaneSupplyDropLlama : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneSupplyDropLlama)

    bool Looted = false;

    // True only the first time.
    bool Search() { return !std::exchange(Looted, true); }
};

} // namespace vorel
