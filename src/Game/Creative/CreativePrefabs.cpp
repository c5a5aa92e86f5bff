// minimal: subsystem 15 (creative islands)

#include "Game/Creative/CreativePrefabs.h"

#include "Core/TransparentStringHash.h"

namespace vorel
{

bool ZorvCreativePrefabs::Handles(std::string_view ItemName)
{
    // The family's instances carry this marker in their item names.
    return ContainsCaseFold(ItemName, "PlaysetGrenade_Instance");
}

} // namespace vorel
