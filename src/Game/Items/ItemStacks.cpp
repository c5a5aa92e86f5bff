#include "Game/Items/ItemStacks.h"

#include "Core/AssetRegistry.h"
#include "Core/ErederIzuravi.h"
#include "Core/Object.h"
#include "Core/TransparentStringHash.h"
#include "Data/ItemStackRows.h"
#include "Game/Items/ItemNames.h"
#include "Game/Items/ItemSettings.h"
#include "Game/Items/ZorvInventory.h"
#include "Game/Items/ZorvItemEntry.h"
#include "Game/Items/ZorvWeapon.h"
#include "Game/Weapons/WeaponStats.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorel
{

namespace
{

struct FStackState
{
    // Read before the table is filled, as the rows with size 0 depend on it.
    int32_t TrapStackSize = ZIvorevIzozuzo::Options()[ItemSettings::TrapStackSize];
    ZorvItemStacks::FStackTable Table = [] {
        ZorvItemStacks::FStackTable Built;
        Built.reserve(GItemStackRowCount);
        for (size_t Index = 0; Index < GItemStackRowCount; ++Index)
        {
            const FItemStackRow& Row = GItemStackRows[Index];
            Built.insert_or_assign(Row.Path, FItemStackRule{Row.MaxStack, Row.SingleStack, Row.QuickbarSlot});
        }
        return Built;
    }();
};

const FStackState& StackState()
{
    static const FStackState Built;
    return Built;
}

// The rules each thread has already found, by item definition. A definition
// the asset registry made lives as long as the process and keeps its path,
// so its rule never changes and no other object ever takes its address: the
// memo needs no invalidation. Objects without a registered path are never
// remembered. It spares the registry's process-wide lock and the path's
// case-folded hash on the scans of every Give, where the threads of 8 worlds
// otherwise meet on that lock. A definition looks in 4 neighbouring places,
// so the few dozen a match holds settle without pushing each other out.
struct FRuleMemo
{
    const UObject* Object = nullptr;
    std::optional<FItemStackRule> Rule;
};
constexpr size_t RuleMemoSize = 256;
constexpr size_t RuleMemoProbes = 4;
thread_local std::array<FRuleMemo, RuleMemoSize> RuleMemo;

size_t RuleMemoHome(const UObject& Object)
{
    // Objects sit a few hundred bytes apart: mix every address bit in.
    uint64_t Mixed = reinterpret_cast<uintptr_t>(&Object);
    Mixed ^= Mixed >> 33;
    Mixed *= 0xFF51AFD7ED558CCDull;
    Mixed ^= Mixed >> 29;
    return static_cast<size_t>(Mixed);
}

} // namespace

std::string FItemStackRule::ToString() const
{
    return fmt::format("FItemStackRule {{ MaxStack = {}, SingleStack = {}, QuickbarSlot = {} }}", MaxStack,
                       SingleStack, QuickbarSlot);
}

std::string ZorvItemStacks::FStackRule::ToString() const
{
    return fmt::format("FStackRule {{ MaxStack = {}, SingleStack = {} }}", MaxStack, SingleStack);
}

size_t ZorvItemStacks::FPathHash::operator()(std::string_view Path) const noexcept
{
    return FCaseFoldHash{}(Path);
}

bool ZorvItemStacks::FPathEqual::operator()(std::string_view A, std::string_view B) const noexcept
{
    return FCaseFoldEqual{}(A, B);
}

int32_t ZorvItemStacks::TrapStackSize()
{
    return StackState().TrapStackSize;
}

const ZorvItemStacks::FStackTable& ZorvItemStacks::StackTable()
{
    return StackState().Table;
}

std::optional<FItemStackRule> ZorvItemStacks::Rule(const UObject& ItemDefinition)
{
    const size_t Home = RuleMemoHome(ItemDefinition);
    FRuleMemo* Free = nullptr;
    for (size_t Probe = 0; Probe < RuleMemoProbes; ++Probe)
    {
        FRuleMemo& Slot = RuleMemo[(Home + Probe) & (RuleMemoSize - 1)];
        if (Slot.Object == &ItemDefinition) return Slot.Rule;
        if (Slot.Object == nullptr && Free == nullptr) Free = &Slot;
    }
    const FStackTable& Table = StackTable();
    const std::optional<std::string_view> Path = UAssetRegistry::PathOf(&ItemDefinition);
    if (!Path) return std::nullopt;
    const auto Found = Table.find(*Path);
    FRuleMemo& Memo = Free != nullptr ? *Free : RuleMemo[Home & (RuleMemoSize - 1)];
    Memo.Object = &ItemDefinition;
    Memo.Rule = Found != Table.end() ? std::optional<FItemStackRule>(Found->second) : std::nullopt;
    return Memo.Rule;
}

ZorvItemStacks::FStackRule ZorvItemStacks::StackRule(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return {};
    const std::optional<FItemStackRule> Row = Rule(*ItemDefinition);
    if (!Row) return {};
    if (Row->MaxStack > 0) return FStackRule{Row->MaxStack, Row->SingleStack};
    return FStackRule{TrapStackSize(), Row->SingleStack};
}

bool ZorvItemStacks::OccupiesQuickbarSlot(const UObject& ItemDefinition)
{
    if (const std::optional<FItemStackRule> Row = Rule(ItemDefinition)) return Row->QuickbarSlot;
    return ZorvWeaponStats::For(FItemName(ItemDefinition).Text()) != nullptr;
}

bool ZorvItemStacks::IsPickaxe(const UObject& ItemDefinition)
{
    // The number suffix is digits, so the plain text decides.
    return ContainsCaseFold(ItemDefinition.Name.PlainText(), "Pickaxe");
}

int32_t ZorvItemStacks::OccupiedSlots(const AZorvInventory& Inventory)
{
    int32_t Slots = 0;
    for (const FZorvItemEntry& Entry : Inventory.Inventory.Items)
    {
        const UObject* Definition = Entry.ItemDefinition;
        if (Definition != nullptr && !IsPickaxe(*Definition) && OccupiesQuickbarSlot(*Definition)) ++Slots;
    }
    return Slots;
}

int32_t ZorvItemStacks::SlotLimitFor(const AZorvInventory& Inventory)
{
    const UWorld* World = Inventory.GetWorld();
    if (World == nullptr) return ItemSettings::InventorySlots.DefaultValue();
    return World->Options[ItemSettings::InventorySlots];
}

int32_t ZorvItemStacks::Give(AZorvInventory& Inventory, const FZorvItemEntry& Template, int32_t Count, bool bDryRun)
{
    if (Count <= 0 || Template.ItemDefinition == nullptr) return 0;
    UObject* const Definition = Template.ItemDefinition;
    const FStackRule Stack = StackRule(Definition);
    bool bFound = false;
    for (FZorvItemEntry& Entry : Inventory.Inventory.Items)
    {
        if (Entry.ItemDefinition != Definition) continue;
        bFound = true;
        if (Count <= 0 || Stack.MaxStack <= 1) continue;
        // An entry already over the limit has no room and keeps its count.
        const int64_t Room = int64_t{Stack.MaxStack} - Entry.Count;
        if (Room <= 0) continue;
        const int32_t Take = static_cast<int32_t>(std::min<int64_t>(Count, Room));
        Count -= Take;
        if (!bDryRun)
        {
            Entry.Count += Take;
            Inventory.Inventory.MarkItemDirty(Entry);
        }
    }
    if (Count == 0) return 0;
    if (Stack.SingleStack && bFound) return Count;
    if (OccupiesQuickbarSlot(*Definition) && OccupiedSlots(Inventory) >= SlotLimitFor(Inventory)) return Count;
    const int32_t Take = std::min(Count, Stack.MaxStack);
    if (bDryRun) return Count - Take;

    UWorld* World = Inventory.GetWorld();
    FZorvItemEntry Entry = World != nullptr ? FZorvItemEntry(World->Random) : FZorvItemEntry();
    Entry.ItemDefinition = Definition;
    Entry.Count = Take;
    Entry.Durability = Template.Durability;
    Entry.Level = Template.Level;
    Entry.LoadedAmmo = Template.LoadedAmmo;
    Inventory.Inventory.Add(std::move(Entry));
    return Count - Take;
}

FZorvItemEntry* ZorvItemStacks::SwapCandidate(AZorvInventory& Inventory, const APawn& Pawn, const UObject& Definition)
{
    if (!OccupiesQuickbarSlot(Definition)) return nullptr;
    const AZorvWeapon* Held = Pawn.CurrentWeapon.Get();
    if (Held == nullptr) return nullptr;
    const auto Found = std::find_if(Inventory.Inventory.Items.begin(), Inventory.Inventory.Items.end(),
                                    [&](const FZorvItemEntry& Entry) { return Entry.ItemGuid == Held->ItemEntryGuid; });
    if (Found == Inventory.Inventory.Items.end()) return nullptr;
    const UObject* HeldDefinition = Found->ItemDefinition;
    if (HeldDefinition == nullptr || IsPickaxe(*HeldDefinition) || !OccupiesQuickbarSlot(*HeldDefinition))
        return nullptr;
    return &*Found;
}

} // namespace vorel
