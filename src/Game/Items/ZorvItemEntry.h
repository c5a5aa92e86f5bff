#pragma once

#include "Core/Guid.h"
#include "Core/WeakObjectPtr.h"
#include "Replication/FastArraySerializer.h"
#include "World/WorldRandom.h"

#include <cstdint>
#include <string>

namespace vorel
{

class UObject;

// One inventory row. A new row gets a new item id: a row made in a match
// draws it from the world's random source, so that a seeded match replays;
// one made outside a match (a tool, a test) from the process's.
struct FZorvItemEntry : IFastArrayItem
{
    FZorvItemEntry() : ItemGuid(FGuid::NewGuid()) {}
    explicit FZorvItemEntry(FWorldRandom& Random) : ItemGuid(Random.NewGuid()) {}

    // The item's definition asset (process-wide; never freed).
    UObject* ItemDefinition = nullptr;
    int32_t Count = 1;
    int32_t Level = 0;
    int32_t LoadedAmmo = 0;
    float Durability = 1.0f;
    int32_t GameplayAbilitySpecHandle = -1;
    int32_t OrderIndex = -1;
    FGuid ItemGuid;
    // The inventory that holds the entry, and the flags its fast array sends.
    TWeakObjectPtr<UObject> ParentInventory;
    bool inventory_overflow_date = false;
    bool bWasGifted = false;
    bool bIsReplicatedCopy = false;
    bool bIsDirty = false;
    bool bUpdateStatsOnCollection = false;

    bool operator==(const FZorvItemEntry&) const = default;
    std::string ToString() const;
};

} // namespace vorel
