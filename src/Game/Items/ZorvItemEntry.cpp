// stand-in: subsystem 11 (inventory, items and pickups)

#include "Game/Items/ZorvItemEntry.h"

#include "Core/Object.h"

#include <fmt/format.h>

namespace vorel
{

std::string FZorvItemEntry::ToString() const
{
    return fmt::format("FZorvItemEntry {{ ItemDefinition = {}, ReplicationId = {}, Count = {}, Level = {}, "
                       "LoadedAmmo = {}, Durability = {}, AbilitySpecHandle = {}, OrderIndex = {}, ItemGuid = {} }}",
                       ItemDefinition != nullptr ? ItemDefinition->Name.ToString() : "null", ReplicationId, Count,
                       Level, LoadedAmmo, Durability, AbilitySpecHandle, OrderIndex, ItemGuid.ToString());
}

} // namespace vorel
