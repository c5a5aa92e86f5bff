#include "Game/Creative/CreativeItems.h"

#include "Core/Log.h"
#include "Core/PeerText.h"
#include "Core/TransparentStringHash.h"
#include "Game/Creative/CreativeContentRows.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/WeaponActorClasses.h"
#include "Game/Items/ZorvInventory.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <unordered_map>

namespace vorel
{

namespace
{
const std::unordered_map<std::string_view, ZorvCreativeItems::FItem, FCaseFoldHash, FCaseFoldEqual>& Items()
{
    static const auto Table = [] {
        std::unordered_map<std::string_view, ZorvCreativeItems::FItem, FCaseFoldHash, FCaseFoldEqual> Made;
        for (const FCreativeItemRow& Row : GCreativeItemRows)
            Made.insert_or_assign(Row.Path, ZorvCreativeItems::FItem{Row.Path, Row.Category, Row.Count});
        return Made;
    }();
    return Table;
}
} // namespace

std::string ZorvCreativeItems::FItem::ToString() const
{
    return fmt::format("FItem {{ Path = {}, Category = {}, Count = {} }}", Path, Category, Count);
}

const ZorvCreativeItems::FItem* ZorvCreativeItems::Find(std::string_view Path)
{
    const auto Found = Items().find(Path);
    return Found != Items().end() ? &Found->second : nullptr;
}

size_t ZorvCreativeItems::Count() { return Items().size(); }

void ZorvCreativeItems::Give(APlayerController& Controller, const std::optional<std::string>& ItemPath, int32_t Requested)
{
    const std::string Name = Controller.Name.ToString();
    if (!ItemPath || ItemPath->empty())
    {
        Log::FormatFromPeer("ZorvCreativeItems: {} asked for an item the server could not name - ignored.", Name);
        return;
    }
    if (!Controller.bIsCreativeModeEnabled)
    {
        Log::FormatFromPeer("ZorvCreativeItems: {} asked for {} outside their own island - refused.", Name,
                            PeerText(*ItemPath));
        return;
    }
    const FItem* Item = Find(*ItemPath);
    if (Item == nullptr)
    {
        Log::FormatFromPeer("ZorvCreativeItems: {} asked for {}, which CreativeItemDefList does not list - refused.",
                            Name, PeerText(*ItemPath));
        return;
    }
    AZorvInventory* Inventory = Controller.WorldInventory.Get();
    UWorld* World = Controller.GetWorld();
    if (Inventory == nullptr || World == nullptr) return;
    const int32_t Count = Item->Count < 1 ? 1 : Item->Count;
    const FZorvItemEntry Entry = ZorvWeaponActorClasses::WorldLootEntry(World->Random, Item->Path, Count);
    const int32_t Left = ZorvItemStacks::Give(*Inventory, Entry, Count, false);
    if (Left < Count) Inventory->FlushNetDormancy();
    Log::FormatFromPeer("ZorvCreativeItems: {} took {}/{} x {} ({}; the client asked for {}){}", Name, Count - Left,
                        Count, Item->Path, Item->Category, Requested, Left > 0 ? " - the rest did not fit." : ".");
}

} // namespace vorel
