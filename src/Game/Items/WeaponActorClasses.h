#pragma once

// stand-in: subsystem 11 (inventory, items and pickups)

#include "Game/Items/ZorvItemEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel
{

class UClass;
class UObject;

// What the item catalogue says of an item's weapon actor: its class, the
// abilities it fires with and reloads with, and a building tool's metadata.
// The catalogue proper comes with the item tables; until then a small table of
// the project's own items answers, keyed by the definition's name.
class ZorvWeaponActorClasses
{
public:
    // The weapon actor class of the item, or null when none is known.
    static UClass* ClassFor(const UObject* ItemDefinition);
    static UObject* FireAbilityFor(const UObject* ItemDefinition);
    static UObject* SecondaryAbilityFor(const UObject* ItemDefinition);
    // The item's reload ability path; none when the item names none (the
    // generic reload applies), the empty text when it has no reload at all.
    static std::optional<std::string> ReloadAbilityFor(const UObject* ItemDefinition);
    static UObject* BuildingMetadataFor(const UObject* ItemDefinition);
    // A new inventory row for a world-loot item, its id drawn from the
    // match's random source: the definition from the asset registry, the
    // count and a full magazine.
    static FZorvItemEntry WorldLootEntry(FWorldRandom& Random, std::string_view ItemDefinitionPath, int32_t Count);
    // Whether the item's weapon is a ranged one.
    static bool IsRangedItem(const UObject* ItemDefinition);
    // The item's magazine size; 0 when it has none or is unknown.
    static int32_t ClipSizeFor(const UObject* ItemDefinition);
    // The ammunition a weapon loads or takes from the inventory, or null.
    static UObject* AmmoItemFor(const UObject* ItemDefinition);
};

} // namespace vorel
