#pragma once

// stand-in: subsystem 13 (loot)

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

#include <cstdint>

namespace vorel
{

// A campfire placed with the map: lit once by a player.
class AZorvEnvCampfire : public ABuildingActor
{
    VOREL_CLASS(AZorvEnvCampfire)

    TWeakObjectPtr<AActor> InteractingPawn;
    int32_t LitRepBool = 0;
    bool BeenUsed = false;
};

} // namespace vorel
