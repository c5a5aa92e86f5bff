#include "Game/Items/ZorvPickup.h"

#include "Game/Items/ItemSettings.h"

namespace vorel
{

AZorvPickup::AZorvPickup()
{
    NetDormancy = 1;
}

const FOptionalFloatSetting* AZorvPickup::NetCullDistanceKnob() const
{
    return &ItemSettings::PickupCullDistance;
}

} // namespace vorel
