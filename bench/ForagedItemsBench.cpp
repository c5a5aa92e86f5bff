// The foraged items' placement: one tick of it, twelve of the map's
// spawners rolled and their items spawned on the ground.

#include "BenchMatchRig.h"

#include "Core/Log.h"
#include "Game/Loot/ForagedItems.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace vorel
{
namespace
{

// A fresh match world for each full placement (19 ticks), so the world
// never holds more than one map's items; making it is not timed.
void BM_ForagedPlacementTick(benchmark::State& State)
{
    Log::SetSilenced(true);
    const std::span<const ZorvForagedItems::FSpawner> Spawners = ZorvForagedItems::Spawners();
    std::unique_ptr<UWorld> World;
    ZorvForagedItems::FState* Foraged = nullptr;
    int64_t Items = 0;
    int64_t Ticks = 0;
    for (auto _ : State)
    {
        if (Foraged == nullptr || Foraged->bPlaced)
        {
            State.PauseTiming();
            if (Foraged != nullptr) Items += Foraged->ItemsPlaced;
            World.reset();
            World = std::make_unique<UWorld>();
            bench::StartBenchMatch(*World, 0);
            Foraged = &World->GetSubsystem<ZorvForagedItems::FState>();
            Foraged->Rng = FSubtractiveRandom(int32_t(Ticks));
            State.ResumeTiming();
        }
        ZorvForagedItems::PlaceSome(*World, *Foraged, Spawners);
        ++Ticks;
    }
    if (Foraged != nullptr) Items += Foraged->ItemsPlaced;
    State.counters["items_per_tick"] = double(Items) / double(std::max<int64_t>(Ticks, 1));
}
BENCHMARK(BM_ForagedPlacementTick)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel
