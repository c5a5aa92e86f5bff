#include "TestKit/WorldTestKit.h"

#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Game/Items/ItemStacks.h"
#include "Game/Items/ZorvInventory.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using namespace vorel;

// A player's inventory of 25 rows as a late game holds them: pickaxe,
// building tools, resources, ammunition, weapons and consumables, all of
// the generated tables. The quickbar is wide enough that every Give reaches
// the slot count.
struct FInventoryRig
{
    std::unique_ptr<UWorld> World = test::MakeWorldForTest({{"INVENTORY_SLOTS", "40"}});
    AZorvInventory* Inventory = World->SpawnActor<AZorvInventory>(GUClassArray::StaticClass<AZorvInventory>());
    FZorvItemEntry Template;

    FInventoryRig()
    {
        const char* const Paths[] = {
            "/Game/Orvane/Items/Pickaxes/WID_Harvest_Pickaxe_Default.WID_Harvest_Pickaxe_Default",
            "/Game/Items/Weapons/BuildingTools/BuildingItemData_Wall.BuildingItemData_Wall",
            "/Game/Items/Weapons/BuildingTools/BuildingItemData_Floor.BuildingItemData_Floor",
            "/Game/Items/Weapons/BuildingTools/BuildingItemData_Stair.BuildingItemData_Stair",
            "/Game/Items/Weapons/BuildingTools/BuildingItemData_Roof.BuildingItemData_Roof",
            "/Game/Items/Weapons/BuildingTools/EditTool.EditTool",
            "/Game/Items/ResourcePickups/WoodItemData.WoodItemData",
            "/Game/Items/ResourcePickups/StoneItemData.StoneItemData",
            "/Game/Items/ResourcePickups/MetalItemData.MetalItemData",
            "/Game/Orvane/Items/Ammo/AmmoDataBulletsMedium.AmmoDataBulletsMedium",
            "/Game/Orvane/Items/Ammo/OrvaneAmmoDataBulletsLight.OrvaneAmmoDataBulletsLight",
            "/Game/Orvane/Items/Ammo/AmmoDataBulletsHeavy.AmmoDataBulletsHeavy",
            "/Game/Orvane/Items/Ammo/AmmoDataShells.AmmoDataShells",
            "/Game/Orvane/Items/Ammo/AmmoDataRockets.AmmoDataRockets",
            "/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Common.WID_Assault_Vorel_Common",
            "/Game/Orvane/Items/Weapons/WID_Shotgun_Vorel_Common.WID_Shotgun_Vorel_Common",
            "/Game/Orvane/Items/Weapons/WID_Sniper_Vorel_Bolt.WID_Sniper_Vorel_Bolt",
            "/Game/Orvane/Items/Weapons/WID_Pistol_Vorel_Common.WID_Pistol_Vorel_Common",
            "/Game/Orvane/Items/Consumables/ShieldSmall/Orvane_ShieldSmall.Orvane_ShieldSmall",
            "/Game/Orvane/Items/Consumables/Bandage/Orvane_Bandage.Orvane_Bandage",
            "/Game/Orvane/Items/Consumables/Medkit/Orvane_Medkit.Orvane_Medkit",
            "/Game/Orvane/Items/Consumables/Grenade/Orvane_Grenade.Orvane_Grenade",
            "/Game/Orvane/Items/Consumables/TNT/Orvane_TNT.Orvane_TNT",
            "/Game/Orvane/Items/Traps/TID_Floor_Spikes_T03.TID_Floor_Spikes_T03",
            "/Game/Orvane/Items/Weapons/WID_Launcher_Vorel_Rocket.WID_Launcher_Vorel_Rocket",
        };
        for (const char* Path : Paths)
        {
            FZorvItemEntry Row;
            Row.ItemDefinition = UAssetRegistry::GetOrCreate(Path);
            Inventory->Inventory.Add(std::move(Row));
        }
        Template.ItemDefinition =
            UAssetRegistry::GetOrCreate("/Game/Orvane/Items/Weapons/WID_Assault_Vorel_Rare.WID_Assault_Vorel_Rare");
    }
};

FInventoryRig& RigFor(int Thread)
{
    static std::mutex Lock;
    static std::vector<std::unique_ptr<FInventoryRig>> Rigs(64);
    const std::lock_guard Guard(Lock);
    auto& Slot = Rigs[size_t(Thread)];
    if (!Slot) Slot = std::make_unique<FInventoryRig>();
    return *Slot;
}

// Giving a quickbar item the inventory does not hold yet: the top-up scan,
// then the slot count with one stack-table rule per row. The dry run makes
// the same decisions and keeps the inventory at 25 rows. With 8 threads each
// has a world of its own, as 8 matches ticking at once do.
void BM_GiveQuickbarItem(benchmark::State& State)
{
    FInventoryRig& Rig = RigFor(State.thread_index());
    for (auto _ : State) benchmark::DoNotOptimize(ZorvItemStacks::Give(*Rig.Inventory, Rig.Template, 1, true));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GiveQuickbarItem)->Threads(1)->Threads(8)->UseRealTime();

void BM_OccupiedSlots(benchmark::State& State)
{
    FInventoryRig& Rig = RigFor(State.thread_index());
    for (auto _ : State) benchmark::DoNotOptimize(ZorvItemStacks::OccupiedSlots(*Rig.Inventory));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_OccupiedSlots)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
