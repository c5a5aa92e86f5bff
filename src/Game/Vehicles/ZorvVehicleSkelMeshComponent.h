#pragma once

#include "Core/Object.h"

namespace vorel
{

// A vehicle's skeletal mesh: what a rider's movement base names while it is
// aboard. It carries nothing of its own; clients find it by its stable name
// under the vehicle.
class UZorvVehicleSkelMeshComponent : public UObject
{
    VOREL_CLASS(UZorvVehicleSkelMeshComponent)

    bool IsSupportedForNetworking() const override { return true; }
};

} // namespace vorel
