#pragma once

#include "Core/Guid.h"

#include <cstdint>
#include <string>

namespace vorel
{

class UObject;

// One inventory row.
struct FZorvItemEntry
{
    FZorvItemEntry() : ItemGuid(FGuid::NewGuid()) {}

    // The item's definition asset (process-wide; never freed).
    UObject* ItemDefinition = nullptr;
    int32_t ReplicationID = -1;
    int32_t Count = 1;
    int32_t Level = 0;
    int32_t LoadedAmmo = 0;
    float Durability = 1.0f;
    int32_t AbilitySpecHandle = -1;
    int32_t OrderIndex = -1;
    FGuid ItemGuid;
    // The inventory actor that holds the entry, or null.
    UObject* ParentInventory = nullptr;
    bool inventory_overflow_date = false;
    bool bWasGifted = false;
    bool bIsReplicatedCopy = false;
    bool bIsDirty = false;
    bool bUpdateStatsOnCollection = false;

    bool operator==(const FZorvItemEntry&) const = default;
    std::string ToString() const;
};

} // namespace vorel
