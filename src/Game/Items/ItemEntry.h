#pragma once

#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Replication/FastArraySerializer.h"

#include <array>
#include <cstdint>

namespace vorel
{

// An inventory item entry, with the fields the inventory's fast array
// sends. A stand-in until the inventory lands; field order and defaults are
// the entry's own.
struct FZorvItemEntry : IFastArrayItem
{
    TWeakObjectPtr<UObject> ItemDefinition;
    TWeakObjectPtr<UObject> ParentInventory;
    int32_t Count = 1;
    float Durability = 1.0f;
    int32_t Level = 0;
    int32_t LoadedAmmo = 0;
    int32_t GameplayAbilitySpecHandle = -1;
    int16_t OrderIndex = -1;
    bool inventory_overflow_date = false;
    bool bWasGifted = false;
    bool bIsReplicatedCopy = false;
    bool bIsDirty = false;
    bool bUpdateStatsOnCollection = false;
    // The 16 bytes of the entry's GUID: the first group little-endian, the
    // next two groups little-endian, the last 8 bytes in text order.
    std::array<uint8_t, 16> ItemGuid{};
};

} // namespace vorel
