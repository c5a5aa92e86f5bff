// stand-in: subsystem 13 (loot and world loot sources)

#include "Game/Loot/LootTables.h"

#include "Core/TransparentStringHash.h"

#include <algorithm>

#include <array>
#include <span>

namespace vorel
{

namespace
{

struct FLootChoice
{
    std::string_view ItemPath;
    int32_t Count;
};

// One slot of a group: one of its choices, equally likely.
using FLootSlot = std::span<const FLootChoice>;

constexpr FLootChoice TreasureWeapons[] = {
    {"/Game/Orvane/Items/Weapons/WID_Rifle_Auto_T03.WID_Rifle_Auto_T03", 1},
    {"/Game/Orvane/Items/Weapons/WID_Shotgun_Pump_T02.WID_Shotgun_Pump_T02", 1},
    {"/Game/Orvane/Items/Weapons/WID_Launcher_Rocket_T04.WID_Launcher_Rocket_T04", 1},
};
constexpr FLootChoice TreasureAmmo[] = {
    {"/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium", 30},
    {"/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells", 10},
};
constexpr FLootChoice TreasureResources[] = {
    {"/Game/Orvane/Items/Resources/WoodItemData.WoodItemData", 30},
    {"/Game/Orvane/Items/Resources/StoneItemData.StoneItemData", 30},
    {"/Game/Orvane/Items/Resources/MetalItemData.MetalItemData", 30},
};
constexpr FLootChoice AmmoBoxAmmo[] = {
    {"/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium", 60},
    {"/Game/Orvane/Items/Ammo/AmmoDataBulletsLight.AmmoDataBulletsLight", 54},
    {"/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells", 12},
    {"/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets", 4},
};

constexpr FLootSlot TreasureSlots[] = {TreasureWeapons, TreasureAmmo, TreasureResources};
constexpr FLootSlot AmmoBoxSlots[] = {AmmoBoxAmmo, AmmoBoxAmmo};

struct FLootGroup
{
    std::string_view Key;
    std::span<const FLootSlot> Slots;
};

constexpr FLootGroup Groups[] = {
    {"Loot_OrvaneTreasure", TreasureSlots},
    {"Loot_OrvaneAmmoLarge", AmmoBoxSlots},
};

} // namespace

std::string ZorvLootTables::FLootDrop::ToString() const
{
    return "FLootDrop { ItemPath = " + ItemPath + ", Count = " + std::to_string(Count) + " }";
}

double ZorvLootTables::NextDouble(std::mt19937& Random)
{
    const uint64_t High = Random() >> 5;
    const uint64_t Low = Random() >> 6;
    return double(High * 67108864u + Low) * (1.0 / 9007199254740992.0);
}

std::vector<ZorvLootTables::FLootDrop> ZorvLootTables::Roll(std::string_view TierGroup, std::mt19937& Random)
{
    std::vector<FLootDrop> Drops;
    for (const FLootGroup& Group : Groups)
    {
        if (!FCaseFoldEqual{}(Group.Key, TierGroup)) continue;
        for (const FLootSlot& Slot : Group.Slots)
        {
            const size_t Index = std::min(Slot.size() - 1, size_t(NextDouble(Random) * double(Slot.size())));
            Drops.push_back(FLootDrop{std::string(Slot[Index].ItemPath), Slot[Index].Count});
        }
        break;
    }
    return Drops;
}

} // namespace vorel
