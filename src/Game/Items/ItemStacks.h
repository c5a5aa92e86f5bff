#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

class APawn;
class AZorvInventory;
class UObject;
struct FZorvItemEntry;

// One row of the stack table.
struct FItemStackRule
{
    // The largest Count one entry reaches by stacking; 0 or less stands for
    // the trap stack size.
    int32_t MaxStack = 1;
    // Give never starts a second stack of the item.
    bool SingleStack = false;
    // Each entry of the item takes one quickbar slot.
    bool QuickbarSlot = false;

    bool operator==(const FItemStackRule&) const = default;
    std::string ToString() const;
};

// How many of an item one inventory entry holds, which items take one of
// the limited quickbar slots, and the one way counted items are put into an
// inventory. Every operation runs on the tick thread of the inventory's
// world; the table is built once per process and only read afterwards.
class ZorvItemStacks
{
public:
    struct FStackRule
    {
        int32_t MaxStack = 1;
        bool SingleStack = false;

        bool operator==(const FStackRule&) const = default;
        std::string ToString() const;
    };

    // Keyed by item definition object path, letter case ignored.
    struct FPathHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view Path) const noexcept;
    };
    struct FPathEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view A, std::string_view B) const noexcept;
    };
    using FStackTable = std::unordered_map<std::string_view, FItemStackRule, FPathHash, FPathEqual>;

    // The stack size of rows whose MaxStack is 0 or less: TRAP_STACK_SIZE of
    // the process settings, read once.
    static int32_t TrapStackSize();
    static const FStackTable& StackTable();

    // The definition's row, found by its registered path; none for an object
    // the asset registry did not make or a path without a row.
    static std::optional<FItemStackRule> Rule(const UObject& ItemDefinition);
    // The row's stack size (at least 1) and single-stack rule; an item
    // without a row stacks to 1.
    static FStackRule StackRule(const UObject* ItemDefinition);
    // The row's quickbar rule; without a row, whether the weapon stats know
    // the item by name.
    static bool OccupiesQuickbarSlot(const UObject& ItemDefinition);
    // The definition's name contains "Pickaxe", letter case ignored.
    static bool IsPickaxe(const UObject& ItemDefinition);
    // Entries that take a quickbar slot, pickaxes never counted.
    static int32_t OccupiedSlots(const AZorvInventory& Inventory);
    // INVENTORY_SLOTS of the inventory's world at every call; 5 outside a world.
    static int32_t SlotLimitFor(const AZorvInventory& Inventory);
    // Puts Count of the template's item into the inventory: tops up the
    // existing entries of the same definition first, then starts at most one
    // new stack. Returns what did not fit. A dry run decides exactly as the
    // real call would and changes nothing. The template is only read.
    static int32_t Give(AZorvInventory& Inventory, const FZorvItemEntry& Template, int32_t Count, bool bDryRun);
    // The entry held in the pawn's hands that a full quickbar may give up for
    // an item of Definition; null when there is none.
    static FZorvItemEntry* SwapCandidate(AZorvInventory& Inventory, const APawn& Pawn, const UObject& Definition);
};

} // namespace vorel
