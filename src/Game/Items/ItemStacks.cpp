// stand-in: subsystem 11 (inventory, items and pickups)

#include "Game/Items/ItemStacks.h"

#include "Abilities/Consumables.h"
#include "Core/Object.h"
#include "Core/TransparentStringHash.h"

namespace vorel
{

ZorvItemStacks::FStackRule ZorvItemStacks::StackRule(const UObject* ItemDefinition)
{
    if (ItemDefinition == nullptr) return {};
    const std::string Name = ItemDefinition->Name.ToString();
    for (const ZorvConsumables::FConsumableRow& Row : ZorvConsumables::Rows())
        if (!Row.ProjectileTemplate.empty() && Row.ItemPath.ends_with("." + Name)) return FStackRule{6, false};
    return {};
}

bool ZorvItemStacks::IsPickaxe(const UObject* ItemDefinition)
{
    return ItemDefinition != nullptr && ContainsCaseFold(ItemDefinition->Name.ToString(), "Pickaxe");
}

} // namespace vorel
