#pragma once

#include "Core/TransparentStringHash.h"
#include "Game/Items/ZorvItemEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel
{

class FWorldRandom;
class UClass;
class UObject;

// What the item data says of the actor a pawn holds for an item: its class,
// the abilities it fires and reloads with, its ammunition and magazine, and a
// building tool's metadata and default piece. Every table is keyed by the
// item definition's object name, letter case ignored; consumables and traps
// fall back to their own catalogues. Built once, then read from any thread.
class ZorvWeaponActorClasses
{
public:
    template <typename TValue>
    using TNameMap = std::unordered_map<std::string_view, TValue, FCaseFoldHash, FCaseFoldEqual>;

    struct FVehicleWeapon
    {
        std::string_view WeaponClass;
        std::string_view FireAbility;
    };
    // Abilities left empty when the gadget has none.
    struct FGadgetItem
    {
        std::string_view ActorClass;
        std::optional<std::string_view> FireAbility;
        std::optional<std::string_view> AlternateAbility;
    };

    static const TNameMap<std::string_view>& WeaponClasses();
    static const TNameMap<std::string_view>& FireAbilityClasses();
    static const TNameMap<std::string_view>& SecondaryAbilityClasses();
    static const TNameMap<std::string_view>& ReloadAbilities();
    static const TNameMap<std::string_view>& AmmoItems();
    static const TNameMap<int32_t>& ClipSizes();
    static const TNameMap<std::string_view>& BuildingToolClasses();
    static const TNameMap<FVehicleWeapon>& VehicleWeapons();
    static const TNameMap<FGadgetItem>& GadgetItems();
    static const TNameMap<std::string_view>& BuildingMetadata();
    static const TNameMap<std::string_view>& BuildingActorClasses();
    // The creative move tool's class path and the three gadget holders'.
    static std::string_view CreativeMoveToolClassPath();
    static bool IsGadgetHolderClassPath(std::string_view ClassPath);

    // The class path of the actor to spawn for the item, or none.
    static std::optional<std::string> PathFor(const UObject* ItemDefinition);
    // The class to spawn when the item is equipped, or null.
    static UClass* ClassFor(const UObject* ItemDefinition);
    // The default objects of the item's primary and alternate fire abilities.
    static UObject* FireAbilityFor(const UObject* ItemDefinition);
    static UObject* SecondaryAbilityFor(const UObject* ItemDefinition);
    // None without a row; the empty text for a weapon without a reload
    // ability; otherwise its default-object path.
    static std::optional<std::string> ReloadAbilityFor(const UObject* ItemDefinition);
    static UObject* AmmoItemFor(const UObject* ItemDefinition);
    // The magazine size; 0 without one.
    static int32_t ClipSizeFor(const UObject* ItemDefinition);
    static UObject* BuildingMetadataFor(const UObject* ItemDefinition);
    static UClass* BuildingActorClassFor(const UObject* ItemDefinition);
    // A new inventory row for an item entering the world: the definition at
    // that "package.object" path, Count as given and a full magazine. Inside
    // a match the row's id comes from the match's random source, so a seeded
    // match replays. A path without "." throws the asset registry's error.
    static FZorvItemEntry WorldLootEntry(std::string_view ItemDefinitionPath, int32_t Count);
    static FZorvItemEntry WorldLootEntry(FWorldRandom& Random, std::string_view ItemDefinitionPath, int32_t Count);
};

} // namespace vorel
