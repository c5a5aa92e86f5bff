// stand-in: subsystem 11 (inventory, items and pickups)

#include "Game/Items/WeaponActorClasses.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Object.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvWeapon.h"

#include <algorithm>

namespace vorel
{

namespace
{
enum class EWeaponItemKind
{
    Weapon,
    DecoTool,
};

// The project's own items: definition name, actor kind, fire, secondary and
// reload ability paths (null: none; the reload's empty text: no reload),
// building metadata path, ranged.
struct FWeaponItemRow
{
    std::string_view ItemName;
    EWeaponItemKind Kind;
    const char* FireAbility;
    const char* SecondaryAbility;
    const char* ReloadAbility;
    const char* BuildingMetadata;
    bool bRanged;
};

constexpr FWeaponItemRow WeaponItemRows[] = {
    {"WID_Pickaxe_Default", EWeaponItemKind::Weapon, "/Game/Abilities/Weapons/GA_Melee_Swing.Default__GA_Melee_Swing_C",
     nullptr, nullptr, nullptr, false},
    {"WID_Rifle_Auto_T03", EWeaponItemKind::Weapon, "/Game/Abilities/Weapons/GA_Ranged_Fire.Default__GA_Ranged_Fire_C",
     "/Game/Abilities/Weapons/GA_Ranged_Aim.Default__GA_Ranged_Aim_C", nullptr, nullptr, true},
    {"WID_Launcher_Rocket_T04", EWeaponItemKind::Weapon,
     "/Game/Abilities/Weapons/GA_Ranged_Fire.Default__GA_Ranged_Fire_C", nullptr, "", nullptr, true},
    {"WID_Shotgun_Pump_T02", EWeaponItemKind::Weapon,
     "/Game/Abilities/Weapons/GA_Ranged_Fire.Default__GA_Ranged_Fire_C", nullptr,
     "/Game/Abilities/Weapons/GA_Reload_Pump.Default__GA_Reload_Pump_C", nullptr, true},
    {"WID_Hook_Grappler_T01", EWeaponItemKind::Weapon,
     "/Game/Abilities/Weapons/GA_Grappler_Fire.Default__GA_Grappler_Fire_C", nullptr, "", nullptr, true},
    {"BuildingItemData_Wall", EWeaponItemKind::Weapon, "/Game/Abilities/Building/GA_Build.Default__GA_Build_C",
     nullptr, nullptr, "/Game/Building/Metadata/BuildingMeta_Wall.BuildingMeta_Wall", false},
    {"EditTool", EWeaponItemKind::Weapon, "/Game/Abilities/Building/GA_Edit.Default__GA_Edit_C", nullptr, nullptr,
     nullptr, false},
    {"TID_Floor_Spikes_T03", EWeaponItemKind::DecoTool, "/Game/Abilities/Traps/GA_Place.Default__GA_Place_C", nullptr,
     nullptr, nullptr, false},
};

const FWeaponItemRow* WeaponItemRowFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const std::string Name = ItemDefinition->Name.ToString();
    const auto Found = std::find_if(std::begin(WeaponItemRows), std::end(WeaponItemRows),
                                    [&](const FWeaponItemRow& Row) { return Row.ItemName == Name; });
    return Found != std::end(WeaponItemRows) ? Found : nullptr;
}

// Magazine size and ammunition of the project's own weapons: definition name,
// rounds in a magazine, ammunition item path. The bow has no magazine and
// shoots from its arrow stack.
struct FWeaponAmmoRow
{
    std::string_view ItemName;
    int32_t ClipSize;
    const char* AmmoItem;
};

constexpr FWeaponAmmoRow WeaponAmmoRows[] = {
    {"WID_Rifle_Auto_T03", 30, "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium"},
    {"WID_Shotgun_Pump_T02", 5, "/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells"},
    {"WID_Launcher_Rocket_T04", 1, "/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets"},
    {"WID_Bow_Hunting_T02", 0, "/Game/Orvane/Items/Ammo/AmmoDataArrows.AmmoDataArrows"},
};

const FWeaponAmmoRow* WeaponAmmoRowFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const std::string Name = ItemDefinition->Name.ToString();
    const auto Found = std::find_if(std::begin(WeaponAmmoRows), std::end(WeaponAmmoRows),
                                    [&](const FWeaponAmmoRow& Row) { return Row.ItemName == Name; });
    return Found != std::end(WeaponAmmoRows) ? Found : nullptr;
}

UObject* WeaponItemAsset(const char* Path) { return Path != nullptr ? UAssetRegistry::GetOrCreate(Path) : nullptr; }
} // namespace

UClass* ZorvWeaponActorClasses::ClassFor(const UObject* ItemDefinition)
{
    const FWeaponItemRow* Row = WeaponItemRowFor(ItemDefinition);
    if (Row == nullptr) return nullptr;
    return Row->Kind == EWeaponItemKind::DecoTool ? GUClassArray::StaticClass<AZorvDecoTool>()
                                                  : GUClassArray::StaticClass<AZorvWeapon>();
}

UObject* ZorvWeaponActorClasses::FireAbilityFor(const UObject* ItemDefinition)
{
    const FWeaponItemRow* Row = WeaponItemRowFor(ItemDefinition);
    return Row != nullptr ? WeaponItemAsset(Row->FireAbility) : nullptr;
}

UObject* ZorvWeaponActorClasses::SecondaryAbilityFor(const UObject* ItemDefinition)
{
    const FWeaponItemRow* Row = WeaponItemRowFor(ItemDefinition);
    return Row != nullptr ? WeaponItemAsset(Row->SecondaryAbility) : nullptr;
}

std::optional<std::string> ZorvWeaponActorClasses::ReloadAbilityFor(const UObject* ItemDefinition)
{
    const FWeaponItemRow* Row = WeaponItemRowFor(ItemDefinition);
    if (Row == nullptr || Row->ReloadAbility == nullptr) return std::nullopt;
    return std::string(Row->ReloadAbility);
}

UObject* ZorvWeaponActorClasses::BuildingMetadataFor(const UObject* ItemDefinition)
{
    const FWeaponItemRow* Row = WeaponItemRowFor(ItemDefinition);
    return Row != nullptr ? WeaponItemAsset(Row->BuildingMetadata) : nullptr;
}

bool ZorvWeaponActorClasses::IsRangedItem(const UObject* ItemDefinition)
{
    const FWeaponItemRow* Row = WeaponItemRowFor(ItemDefinition);
    return Row != nullptr && Row->bRanged;
}

int32_t ZorvWeaponActorClasses::ClipSizeFor(const UObject* ItemDefinition)
{
    const FWeaponAmmoRow* Row = WeaponAmmoRowFor(ItemDefinition);
    return Row != nullptr ? Row->ClipSize : 0;
}

UObject* ZorvWeaponActorClasses::AmmoItemFor(const UObject* ItemDefinition)
{
    const FWeaponAmmoRow* Row = WeaponAmmoRowFor(ItemDefinition);
    return Row != nullptr ? WeaponItemAsset(Row->AmmoItem) : nullptr;
}

FZorvItemEntry ZorvWeaponActorClasses::WorldLootEntry(FWorldRandom& Random, std::string_view ItemDefinitionPath,
                                                     int32_t Count)
{
    FZorvItemEntry Entry(Random);
    Entry.ItemDefinition = UAssetRegistry::GetOrCreate(ItemDefinitionPath);
    Entry.Count = Count;
    Entry.LoadedAmmo = ClipSizeFor(Entry.ItemDefinition);
    return Entry;
}

} // namespace vorel
