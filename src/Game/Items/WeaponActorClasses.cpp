#include "Game/Items/WeaponActorClasses.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Object.h"
#include "Data/WeaponActorClassRows.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Building/Traps/Traps.h"
#include "Game/Creative/ZorvCreativeMoveTool.h"
#include "Game/Items/Consumables.h"
#include "Game/Items/ItemNames.h"
#include "Game/Items/ZorvDecoTool.h"
#include "Game/Items/ZorvWeapon.h"
#include "World/WorldRandom.h"

#include <algorithm>

namespace vorel
{

namespace
{

using FTextMap = ZorvWeaponActorClasses::TNameMap<std::string_view>;

FTextMap TextMapOf(const FNamedText* Rows, size_t Count)
{
    FTextMap Map;
    Map.reserve(Count);
    // A repeated key replaces the earlier row.
    for (size_t Index = 0; Index < Count; ++Index) Map.insert_or_assign(Rows[Index].Name, Rows[Index].Value);
    return Map;
}

std::optional<std::string_view> Optional(const char* Text)
{
    return Text != nullptr ? std::optional<std::string_view>(Text) : std::nullopt;
}

struct FWeaponTables
{
    FTextMap WeaponClasses = TextMapOf(GWeaponClassRows, GWeaponClassRowsCount);
    FTextMap FireAbilityClasses = TextMapOf(GFireAbilityClassRows, GFireAbilityClassRowsCount);
    FTextMap SecondaryAbilityClasses = TextMapOf(GSecondaryAbilityClassRows, GSecondaryAbilityClassRowsCount);
    FTextMap ReloadAbilities = TextMapOf(GReloadAbilityRows, GReloadAbilityRowsCount);
    FTextMap AmmoItems = TextMapOf(GAmmoItemRows, GAmmoItemRowsCount);
    ZorvWeaponActorClasses::TNameMap<int32_t> ClipSizes = [] {
        ZorvWeaponActorClasses::TNameMap<int32_t> Map;
        for (size_t Index = 0; Index < GClipSizeRowsCount; ++Index)
            Map.insert_or_assign(GClipSizeRows[Index].Name, GClipSizeRows[Index].Value);
        return Map;
    }();
    FTextMap BuildingToolClasses = TextMapOf(GBuildingToolClassRows, GBuildingToolClassRowsCount);
    ZorvWeaponActorClasses::TNameMap<ZorvWeaponActorClasses::FVehicleWeapon> VehicleWeapons = [] {
        ZorvWeaponActorClasses::TNameMap<ZorvWeaponActorClasses::FVehicleWeapon> Map;
        for (size_t Index = 0; Index < GVehicleWeaponRowsCount; ++Index)
        {
            const FVehicleWeaponRow& Row = GVehicleWeaponRows[Index];
            Map.insert_or_assign(Row.Name, ZorvWeaponActorClasses::FVehicleWeapon{Row.WeaponClass, Row.FireAbility});
        }
        return Map;
    }();
    ZorvWeaponActorClasses::TNameMap<ZorvWeaponActorClasses::FGadgetItem> GadgetItems = [] {
        ZorvWeaponActorClasses::TNameMap<ZorvWeaponActorClasses::FGadgetItem> Map;
        for (size_t Index = 0; Index < GGadgetItemRowsCount; ++Index)
        {
            const FGadgetItemRow& Row = GGadgetItemRows[Index];
            Map.insert_or_assign(Row.Name, ZorvWeaponActorClasses::FGadgetItem{Row.ActorClass, Optional(Row.FireAbility),
                                                                               Optional(Row.AlternateAbility)});
        }
        return Map;
    }();
    FTextMap BuildingMetadata = TextMapOf(GBuildingMetadataRows, GBuildingMetadataRowsCount);
    FTextMap BuildingActorClasses = TextMapOf(GBuildingActorClassRows, GBuildingActorClassRowsCount);
};

const FWeaponTables& Tables()
{
    static const FWeaponTables Built;
    return Built;
}

template <typename TMap>
const typename TMap::mapped_type* FindRow(const TMap& Map, std::string_view Name)
{
    const auto Found = Map.find(Name);
    return Found != Map.end() ? &Found->second : nullptr;
}

// The default object of an ability class: "Default__" before the class name
// after the last "."; a path without "." has none.
UObject* DefaultObjectOf(std::optional<std::string_view> ClassPath)
{
    if (!ClassPath) return nullptr;
    const size_t Dot = ClassPath->rfind('.');
    if (Dot == std::string_view::npos) return nullptr;
    std::string Path;
    Path.reserve(ClassPath->size() + 9);
    Path.append(ClassPath->substr(0, Dot)).append(".Default__").append(ClassPath->substr(Dot + 1));
    return UAssetRegistry::GetOrCreate(Path);
}

} // namespace

const FTextMap& ZorvWeaponActorClasses::WeaponClasses() { return Tables().WeaponClasses; }
const FTextMap& ZorvWeaponActorClasses::FireAbilityClasses() { return Tables().FireAbilityClasses; }
const FTextMap& ZorvWeaponActorClasses::SecondaryAbilityClasses() { return Tables().SecondaryAbilityClasses; }
const FTextMap& ZorvWeaponActorClasses::ReloadAbilities() { return Tables().ReloadAbilities; }
const FTextMap& ZorvWeaponActorClasses::AmmoItems() { return Tables().AmmoItems; }
const ZorvWeaponActorClasses::TNameMap<int32_t>& ZorvWeaponActorClasses::ClipSizes() { return Tables().ClipSizes; }
const FTextMap& ZorvWeaponActorClasses::BuildingToolClasses() { return Tables().BuildingToolClasses; }
const ZorvWeaponActorClasses::TNameMap<ZorvWeaponActorClasses::FVehicleWeapon>&
ZorvWeaponActorClasses::VehicleWeapons()
{
    return Tables().VehicleWeapons;
}
const ZorvWeaponActorClasses::TNameMap<ZorvWeaponActorClasses::FGadgetItem>& ZorvWeaponActorClasses::GadgetItems()
{
    return Tables().GadgetItems;
}
const FTextMap& ZorvWeaponActorClasses::BuildingMetadata() { return Tables().BuildingMetadata; }
const FTextMap& ZorvWeaponActorClasses::BuildingActorClasses() { return Tables().BuildingActorClasses; }

std::string_view ZorvWeaponActorClasses::CreativeMoveToolClassPath()
{
    return GCreativeMoveToolClassPath;
}

bool ZorvWeaponActorClasses::IsGadgetHolderClassPath(std::string_view ClassPath)
{
    return std::find(std::begin(GGadgetHolderClassPaths), std::end(GGadgetHolderClassPaths), ClassPath) !=
           std::end(GGadgetHolderClassPaths);
}

std::optional<std::string> ZorvWeaponActorClasses::PathFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return std::nullopt;
    const FItemName Name(*ItemDefinition);
    const FWeaponTables& Built = Tables();
    if (const auto* Path = FindRow(Built.WeaponClasses, Name.Text())) return std::string(*Path);
    if (const auto* Path = FindRow(Built.BuildingToolClasses, Name.Text())) return std::string(*Path);
    if (const auto* Row = FindRow(Built.VehicleWeapons, Name.Text())) return std::string(Row->WeaponClass);
    if (const auto* Row = FindRow(Built.GadgetItems, Name.Text())) return std::string(Row->ActorClass);
    if (const auto* Path = FindRow(ZorvConsumables::ToolClasses(), ZorvConsumables::Canonical(Name.Text())))
        return std::string(*Path);
    return ZorvTraps::ToolClassFor(Name.Text());
}

UClass* ZorvWeaponActorClasses::ClassFor(const UObject* ItemDefinition)
{
    const std::optional<std::string> Path = PathFor(ItemDefinition);
    if (!Path) return nullptr;
    if (FCaseFoldEqual{}(*Path, CreativeMoveToolClassPath()))
        return GUClassArray::StaticClassForPath<AZorvCreativeMoveTool>(*Path);
    const FTrapDef* Trap = ZorvTraps::For(ItemDefinition);
    if ((Trap && Trap->ToolClass == *Path) || IsGadgetHolderClassPath(*Path))
        return GUClassArray::StaticClassForPath<AZorvDecoTool>(*Path);
    return GUClassArray::StaticClassForPath<AZorvWeapon>(*Path);
}

UObject* ZorvWeaponActorClasses::FireAbilityFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const FItemName Name(*ItemDefinition);
    const FWeaponTables& Built = Tables();
    if (const auto* Path = FindRow(Built.FireAbilityClasses, Name.Text())) return DefaultObjectOf(*Path);
    if (const auto* Row = FindRow(Built.VehicleWeapons, Name.Text())) return DefaultObjectOf(Row->FireAbility);
    if (const auto* Row = FindRow(Built.GadgetItems, Name.Text()); Row != nullptr && Row->FireAbility)
        return DefaultObjectOf(Row->FireAbility);
    if (const auto* Path = FindRow(ZorvConsumables::FireAbilities(), ZorvConsumables::Canonical(Name.Text())))
        return DefaultObjectOf(*Path);
    return nullptr;
}

UObject* ZorvWeaponActorClasses::SecondaryAbilityFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const FItemName Name(*ItemDefinition);
    const FWeaponTables& Built = Tables();
    if (const auto* Path = FindRow(Built.SecondaryAbilityClasses, Name.Text())) return DefaultObjectOf(*Path);
    if (const auto* Row = FindRow(Built.GadgetItems, Name.Text()); Row != nullptr && Row->AlternateAbility)
        return DefaultObjectOf(Row->AlternateAbility);
    // The alternate abilities go by the raw name.
    if (const auto* Path = FindRow(ZorvConsumables::AlternateAbilities(), Name.Text())) return DefaultObjectOf(*Path);
    return nullptr;
}

std::optional<std::string> ZorvWeaponActorClasses::ReloadAbilityFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return std::nullopt;
    if (const auto* Path = FindRow(Tables().ReloadAbilities, FItemName(*ItemDefinition).Text()))
        return std::string(*Path);
    return std::nullopt;
}

UObject* ZorvWeaponActorClasses::AmmoItemFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const auto* Path = FindRow(Tables().AmmoItems, FItemName(*ItemDefinition).Text());
    return Path != nullptr ? UAssetRegistry::GetOrCreate(*Path) : nullptr;
}

int32_t ZorvWeaponActorClasses::ClipSizeFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return 0;
    const auto* Size = FindRow(Tables().ClipSizes, FItemName(*ItemDefinition).Text());
    return Size != nullptr ? *Size : 0;
}

UObject* ZorvWeaponActorClasses::BuildingMetadataFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const auto* Path = FindRow(Tables().BuildingMetadata, FItemName(*ItemDefinition).Text());
    return Path != nullptr ? UAssetRegistry::GetOrCreate(*Path) : nullptr;
}

UClass* ZorvWeaponActorClasses::BuildingActorClassFor(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return nullptr;
    const auto* Path = FindRow(Tables().BuildingActorClasses, FItemName(*ItemDefinition).Text());
    if (Path == nullptr) return nullptr;
    if (ABuildingActor::BuildingTypeFromClassPath(*Path) == EZorvBuildingType::Wall)
        return GUClassArray::StaticClassForPath<ABuildingWall>(*Path);
    return GUClassArray::StaticClassForPath<ABuildingActor>(*Path);
}

FZorvItemEntry ZorvWeaponActorClasses::WorldLootEntry(std::string_view ItemDefinitionPath, int32_t Count)
{
    UObject* Definition = UAssetRegistry::GetOrCreate(ItemDefinitionPath);
    FZorvItemEntry Entry;
    Entry.ItemDefinition = Definition;
    Entry.Count = Count;
    Entry.LoadedAmmo = ClipSizeFor(Definition);
    return Entry;
}

FZorvItemEntry ZorvWeaponActorClasses::WorldLootEntry(FWorldRandom& Random, std::string_view ItemDefinitionPath,
                                                     int32_t Count)
{
    UObject* Definition = UAssetRegistry::GetOrCreate(ItemDefinitionPath);
    FZorvItemEntry Entry(Random);
    Entry.ItemDefinition = Definition;
    Entry.Count = Count;
    Entry.LoadedAmmo = ClipSizeFor(Definition);
    return Entry;
}

} // namespace vorel
