#pragma once

#include "Game/Building/BuildingActor.h"
#include "Game/Loot/VendingMachines.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

class UNetConnection;
class UWorld;

// One slot of a vending machine: the resource it costs (an item path; the
// client is not sent it) and the item it hands out.
struct FCollectorUnitInfo
{
    // The item definition (process-wide), or none.
    UObject* OutputItem = nullptr;
    std::string_view InputItem;
};

// The live stand-in of one of the map's vending machines, at the object path
// under which its client knows the machine; relevant only to the clients
// that know it under that very path.
class AZorvVendingMachine : public ABuildingActor
{
    VOREL_CLASS(AZorvVendingMachine)

    AZorvVendingMachine();

    bool IsNetRelevantFor(const AActor* Viewer, const std::optional<FVector>& ViewLocation) const override;
    // Forgets the relevancy answers kept per connection (the path changed).
    void ForgetRelevancy()
    {
        std::lock_guard Guard(RelevancyLock);
        Relevancy.clear();
    }

    // The machine it stands for (the world's vending state owns it) and its world.
    ZorvVendingMachines::FMachine* Machine = nullptr;
    UWorld* MachineWorld = nullptr;
    std::string MachinePath;

    // Slot 0 costs wood, 1 stone, 2 metal.
    std::vector<FCollectorUnitInfo> ItemCollections;
    // The shown slot's cost resource: which slot the client shows.
    UObject* ActiveInputItem = nullptr;
    // 0 none; the client knows nine rarities.
    uint8_t OverrideVendingMachineRarity = 0;
    bool bUseInstanceLootValueOverrides = false;
    bool WasHit = false;

private:
    // Per connection, the answer for the level reports it had: asked for
    // every connection on every replication pass, it changes only when those
    // reports do.
    struct FRelevancyMemo
    {
        uint64_t LevelVisibilityVersion = 0;
        bool bRelevant = false;
    };
    // Replication workers ask at once.
    mutable std::mutex RelevancyLock;
    mutable std::unordered_map<const UNetConnection*, FRelevancyMemo> Relevancy;
};

} // namespace vorel
