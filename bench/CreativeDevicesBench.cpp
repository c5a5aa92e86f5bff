// The device component look-up the actor channel makes for every building
// actor's update, on one replication worker and on eight at once.

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Creative/Creative.h"
#include "Game/Creative/CreativeDevices.h"
#include "Game/Creative/CreativeMinigame.h"
#include "Game/Creative/ZorvVolume.h"
#include "TestKit/WorldTestKit.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// The creative hub's world with 5,000 devices on plot 1, all with their
// minigame component.
struct FCreativeDevicesAtHub
{
    static constexpr int32_t Count = 5000;
    std::unique_ptr<UWorld> World =
        test::MakeWorldForTest({{"ADDITIONAL_LEVELS", std::string(ZorvCreative::GroupMasterPath)}});
    std::vector<AActor*> Devices;

    FCreativeDevicesAtHub()
    {
        Log::SetSilenced(true);
        ZorvCreativeDevices::Tick(*World, 0.0f);
        ZorvCreativeMinigame::EnsurePlot(*World, 0, *World->SpawnActor<AZorvVolume>(GUClassArray::StaticClass<AZorvVolume>()));
        const FVector Centre = ZorvCreative::Plots()[0].VolumeAt;
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            AActor* Device = World->SpawnActor(GUClassArray::StaticClassForPath<ABuildingActor>(
                "/Game/Creative/Devices/PG_Cube_ColorChanging.PG_Cube_ColorChanging_C"));
            Device->SetActorLocation(FVector{Centre.X + float(Index % 100) * 50.0f, Centre.Y + float(Index / 100) * 50.0f,
                                             Centre.Z + 100.0f});
            ZorvCreativeDevices::ComponentOf(*World, *Device);
            Devices.push_back(Device);
        }
    }
};

FCreativeDevicesAtHub& DevicesAtHub()
{
    static FCreativeDevicesAtHub Made;
    return Made;
}

void BM_CreativeDevicesComponentOfHit(benchmark::State& State)
{
    FCreativeDevicesAtHub& Rig = DevicesAtHub();
    size_t Next = size_t(State.thread_index()) * 997;
    for (auto _ : State)
    {
        AActor& Device = *Rig.Devices[Next++ % Rig.Devices.size()];
        benchmark::DoNotOptimize(ZorvCreativeDevices::ComponentOf(*Rig.World, Device));
    }
}
BENCHMARK(BM_CreativeDevicesComponentOfHit)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
