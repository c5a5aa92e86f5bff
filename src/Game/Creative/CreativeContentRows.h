#pragma once

// The creative tables as the content generator writes them at build time
// (tools/creative-content): synthetic rows, looked up through
// ZorvCreativePrefabs and ZorvCreativeItems, never read directly.

#include <cstdint>
#include <string_view>

namespace vorel
{

// One prefab grenade: the key is the grenade's instance name.
struct FCreativePrefabRow
{
    std::string_view Key;
    std::string_view Level;
    std::string_view Playset;
    int32_t SizeX;
    int32_t SizeY;
    int32_t SizeZ;
    float DefaultYaw;
};
extern const FCreativePrefabRow GCreativePrefabRows[505];

// One entry of the creative inventory.
struct FCreativeItemRow
{
    std::string_view Path;
    std::string_view Category;
    int32_t Count;
};
extern const FCreativeItemRow GCreativeItemRows[638];

} // namespace vorel
