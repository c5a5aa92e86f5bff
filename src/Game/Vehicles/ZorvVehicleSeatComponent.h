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
    float EntryTime = 0.0f;
};

// The seats of a vehicle or the mech, in seat order.
class UZorvVehicleSeatComponent : public UObject
{
    VOREL_CLASS(UZorvVehicleSeatComponent)

    // Replicated as a sub-object of its actor.
    bool IsSupportedForNetworking() const override { return true; }

    // Puts Occupant in seat Index, adding free seats up to it; the time is
    // when the rider entered the vehicle.
    void Seat(AActor& Occupant, uint8_t Index, float EntryTime)
    {
        if (PlayerSlots.size() <= Index) PlayerSlots.resize(size_t(Index) + 1);
        for (FVehicleSeat& Slot : PlayerSlots)
            if (Slot.Player.Get() == &Occupant) Slot.Player = nullptr;
        PlayerSlots[Index].Player = &Occupant;
        PlayerSlots[Index].EntryTime = EntryTime;
    }

    std::vector<FVehicleSeat> PlayerSlots;
};

} // namespace vorel
