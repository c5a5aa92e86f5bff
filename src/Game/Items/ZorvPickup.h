#pragma once

#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Game/Items/ZorvItemEntry.h"
#include "World/Actor.h"

#include <cstdint>
#include <optional>

namespace vorel
{

class APawn;

// An item lying in the world (floor loot, a drop, a warmup item) with the
// one inventory row it gives, and the state clients draw it from: at rest,
// tossed along an arc, or flying to the pawn that collected it. A new pickup
// is at rest and dormant; its spawner sets the location, the row and
// FinalTossRestLocation and turns replication on.
class AZorvPickup : public AActor
{
    VOREL_CLASS(AZorvPickup)

    AZorvPickup();

    // PICKUP_CULL_DISTANCE, when above 0.
    const FOptionalFloatSetting* NetCullDistanceKnob() const override;

    // Set before the pickup first replicates: a pickup cannot be written
    // without it.
    std::optional<FZorvItemEntry> PrimaryPickupItemEntry;
    // The pawn a collected pickup flies to, under two names.
    TWeakObjectPtr<APawn> PickupTarget;
    TWeakObjectPtr<APawn> ItemOwner;
    // Where a toss starts; while none, FinalTossRestLocation goes in its place.
    std::optional<FVector> LootInitialPosition;
    // Where the pickup lies, or will lie when its toss ends (sent under two names).
    FVector FinalTossRestLocation;
    // The flight's duration, or the toss's arc time.
    float FlyTime = 0.0f;
    // A flight's start direction, or a toss's unit launch direction.
    FVector StartDirection;
    // 2 at rest; 1 tossed or flying to a collector.
    uint8_t TossState = 2;
    bool bPlayPickupSound = false;
    bool bPickedUp = false;
    bool bTossedFromContainer = false;
    bool bServerStoppedSimulation = true;
};

} // namespace vorel
