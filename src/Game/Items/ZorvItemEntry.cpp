#include "Game/Items/ZorvItemEntry.h"

#include "Core/Object.h"

#include <fmt/format.h>

namespace vorel
{

std::string FZorvItemEntry::ToString() const
{
    return fmt::format("FZorvItemEntry {{ ItemDefinition = {}, ReplicationId = {}, Count = {}, Level = {}, "
                       "LoadedAmmo = {}, Durability = {}, GameplayAbilitySpecHandle = {}, OrderIndex = {}, ItemGuid = {} }}",
                       ItemDefinition != nullptr ? ItemDefinition->Name.ToString() : "null", ReplicationId, Count,
                       Level, LoadedAmmo, Durability, GameplayAbilitySpecHandle, OrderIndex, ItemGuid.ToString());
}

} // namespace vorel
