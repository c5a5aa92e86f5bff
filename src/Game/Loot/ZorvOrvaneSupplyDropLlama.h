#pragma once

#include "Game/Building/BuildingActor.h"

#include <utility>

#include <cstdint>

namespace vorel
{

// A supply llama: loot standing on the map from the start, searched once.
class AZorvOrvaneSupplyDropLlama : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneSupplyDropLlama)

    // Only the first opening succeeds: false once Looted is set, else sets it.
    bool Search()
    {
        if (Looted) return false;
        Looted = true;
        return true;
    }

    bool Looted = false;
};

} // namespace vorel
