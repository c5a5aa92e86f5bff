#pragma once

// stand-in: subsystem 14 (vehicles, mech and ziplines)

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"

#include <vector>

namespace vorel
{

class AActor;

// One seat of a vehicle; the client is sent only who sits in it.
struct FVehicleSeat
{
    // None when the seat is free.
    TWeakObjectPtr<AActor> Player;
};

// The seats of a vehicle or the mech, in seat order.
class UZorvVehicleSeatComponent : public UObject
{
    VOREL_CLASS(UZorvVehicleSeatComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    std::vector<FVehicleSeat> PlayerSlots;
};

} // namespace vorel
