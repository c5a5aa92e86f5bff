#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Items/ZorvItemEntry.h"
#include "World/Actor.h"

#include <cstdint>
#include <optional>

namespace vorel
{

class APawn;

// An item lying in the world (dropped, tossed or spawned as loot), with the
// entry it gives and where it flies to.
class AZorvPickup : public AActor
{
    VOREL_CLASS(AZorvPickup)

    std::optional<FZorvItemEntry> PrimaryPickupItemEntry;
    struct FPickupLocationData
    {
        TWeakObjectPtr<APawn> PickupTarget;
        TWeakObjectPtr<AActor> ItemOwner;
        // Where a toss starts; absent when the pickup was placed.
        std::optional<FVector> LootInitialPosition;
        FVector LootFinalPosition;
        FVector StartDirection;
        float FlyTime = 0.0f;
        // 0 at rest; the client knows three states.
        uint8_t TossState = 0;
        bool bPlayPickupSound = false;
    } PickupLocationData;
    bool bPickedUp = false;
    bool bTossedFromContainer = false;
    bool bServerStoppedSimulation = false;
};

} // namespace vorel
