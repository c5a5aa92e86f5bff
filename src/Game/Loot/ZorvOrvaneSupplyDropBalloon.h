#pragma once

#include "Core/WeakObjectPtr.h"
#include "Game/Building/BuildingActor.h"

namespace vorel
{

class AZorvOrvaneSupplyDrop;
class UZorvHealthBarComponent;

// The balloon above a falling supply crate, attached to it; players shoot it
// down (its building hit points) to bring the crate in early.
class AZorvOrvaneSupplyDropBalloon : public ABuildingActor
{
    VOREL_CLASS(AZorvOrvaneSupplyDropBalloon)

    TWeakObjectPtr<AZorvOrvaneSupplyDrop> Crate;
    // The "ZorvHealthBar" sub-object (owned by the world), shown from the
    // first damage on; none when the bar is switched off.
    UZorvHealthBarComponent* HealthBar = nullptr;
};

} // namespace vorel
