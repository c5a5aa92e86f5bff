// stand-in: subsystem 20 (harvesting and resource tables)

#include "Game/Harvesting/HarvestResources.h"

#include "Core/AssetRegistry.h"
#include "Core/Object.h"
#include "Game/Items/ZorvInventory.h"
#include "World/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace vorel
{

namespace
{

constexpr std::string_view Wood = "/Game/Items/ResourcePickups/WoodItemData.WoodItemData";
constexpr std::string_view Stone = "/Game/Items/ResourcePickups/StoneItemData.StoneItemData";
constexpr std::string_view Metal = "/Game/Items/ResourcePickups/MetalItemData.MetalItemData";

// By the start of the actor's name; the first match wins. Bushes and shrubs
// have no health of their own: each hit gives the tier amount.
struct FHarvestRow
{
    std::string_view NamePrefix;
    std::string_view Resource;
    int32_t AmountPerHit;
    std::optional<int32_t> MaxHealth;
};

constexpr FHarvestRow Rows[] = {
    {"Tree_Shrub", Wood, 3, std::nullopt},
    {"Tree_Bush", Wood, 3, std::nullopt},
    {"Tree_", Wood, 7, 300},
    {"Rock_", Stone, 6, 600},
    {"Prop_Car", Metal, 8, 800},
    {"Prop_Dumpster", Metal, 8, 800},
    {"Prop_Barrel", Metal, 5, 200},
    {"Prop_", Wood, 5, 150},
    {"PBWA_W", Wood, 5, 150},
    {"PBWA_S", Stone, 5, 300},
    {"PBWA_M", Metal, 5, 450},
};

std::string_view ActorNameOf(std::string_view Path)
{
    const size_t Cut = Path.find_last_of(".:");
    return Cut == std::string_view::npos ? Path : Path.substr(Cut + 1);
}

const FHarvestRow* RowFor(std::string_view Path)
{
    const std::string_view Name = ActorNameOf(Path);
    for (const FHarvestRow& Row : Rows)
        if (Name.starts_with(Row.NamePrefix)) return &Row;
    return nullptr;
}

} // namespace

ZorvHarvestResources::FResolvedHit ZorvHarvestResources::ResolveHit(std::string_view ActorPathOrName)
{
    const FHarvestRow* Row = RowFor(ActorPathOrName);
    if (Row == nullptr) return {};
    return FResolvedHit{true, std::string(Row->Resource), Row->AmountPerHit};
}

std::optional<int32_t> ZorvHarvestResources::MaxHealthFor(std::string_view ActorPath)
{
    const FHarvestRow* Row = RowFor(ActorPath);
    return Row != nullptr ? Row->MaxHealth : std::nullopt;
}

std::optional<int32_t> ZorvHarvestResources::AmountForHit(std::string_view ActorPath, int32_t Damage)
{
    if (Damage <= 0) return std::nullopt;
    const FHarvestRow* Row = RowFor(ActorPath);
    if (Row == nullptr || !Row->MaxHealth || *Row->MaxHealth <= 0) return std::nullopt;
    const double Share = double(Row->AmountPerHit) * double(Damage) / double(*Row->MaxHealth);
    return std::max(1, int32_t(std::nearbyint(Share)));
}

void ZorvHarvestResources::Grant(APlayerController& Controller, std::string_view ResourceItemPath, int32_t Amount)
{
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    if (Inventory == nullptr || Amount <= 0) return;
    UObject* Definition = UAssetRegistry::GetOrCreate(ResourceItemPath);
    for (FZorvItemEntry& Entry : Inventory->Inventory.Items)
    {
        if (Entry.ItemDefinition != Definition) continue;
        Entry.Count += Amount;
        Inventory->Inventory.MarkItemDirty(Entry);
        return;
    }
    FZorvItemEntry Entry;
    Entry.ItemDefinition = Definition;
    Entry.Count = Amount;
    Inventory->Inventory.Add(std::move(Entry));
}

} // namespace vorel
