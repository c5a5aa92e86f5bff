#pragma once

// stand-in: subsystem 13 (loot)

#include "Game/Building/BuildingActor.h"

#include <cstdint>
#include <vector>

namespace vorel
{

// One offer of a vending machine; the client is sent only what it hands out.
struct FCollectorUnitInfo
{
    // The item definition (process-wide), or none.
    UObject* OutputItem = nullptr;
};

// A vending machine: its offers, the item it takes now and its rarity.
class AZorvVendingMachine : public ABuildingActor
{
    VOREL_CLASS(AZorvVendingMachine)

    std::vector<FCollectorUnitInfo> ItemCollections;
    UObject* ActiveInputItem = nullptr;
    // 0 none; the client knows nine rarities.
    uint8_t OverrideVendingMachineRarity = 0;
    bool bUseInstanceLootValueOverrides = false;
    bool WasHit = false;
};

} // namespace vorel
