#pragma once

// stand-in: subsystem 13 (loot)

#include "Game/Building/BuildingActor.h"

namespace vorel
{

class UZorvHealthBarComponent;

// The balloon above a falling supply crate; players shoot it down.
class AZorvOrvaneSupplyDropBalloon : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneSupplyDropBalloon)

    UZorvHealthBarComponent* HealthBar = nullptr;
};

} // namespace vorel
