#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Game/Items/PickupFlightSystem.h"
#include "Game/Items/PickupToss.h"
#include "Game/Items/ZorvPickup.h"
#include "World/Pawn.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace vorel;

// A drop with nothing below it on the synthetic map: all 300 substeps, each
// with its three sweeps against the map's builds, collision world and walls
// and its terrain height query, before settling gives up.
void BM_SettleGiveUp(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    const FVector Start{60.0f, 0.0f, 286.0f};
    const FVector Velocity{370.0f, 0.0f, 0.0f};
    for (auto _ : State) benchmark::DoNotOptimize(Toss.Settle(Start, Velocity, 0.0f));
    if (Toss.LastSettled) State.SkipWithError("the drop came to rest");
    State.SetItemsProcessed(State.iterations() * ZorvPickupToss::MaxSubsteps);
    World->DisposeAsync().get();
}
BENCHMARK(BM_SettleGiveUp)->Unit(benchmark::kMicrosecond);

// The golden drop onto a floor plane: 22 substeps.
void BM_SettleGoldenDrop(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    ZorvPickupToss& Toss = World->GetSubsystem<ZorvPickupToss>();
    for (auto _ : State)
        benchmark::DoNotOptimize(Toss.Settle(FVector{60.0f, 0.0f, 286.0f}, FVector{370.0f, 0.0f, 0.0f}, 100.0f));
    State.SetItemsProcessed(State.iterations());
    World->DisposeAsync().get();
}
BENCHMARK(BM_SettleGoldenDrop)->Unit(benchmark::kMicrosecond);

// A world tick's flight step with 1,000 pickups in flight, none due yet.
void BM_FlightTick1000(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    APawn* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
    for (int Index = 0; Index < 1000; ++Index)
    {
        auto* Pickup = World->SpawnActor<AZorvPickup>(GUClassArray::StaticClass<AZorvPickup>());
        ZorvPickupFlightSystem::Begin(*Pickup, *Pawn, FVector{}, false, [] {}, 100.0f);
    }
    for (auto _ : State) ZorvPickupFlightSystem::Tick(*World, 1.0f);
    State.SetItemsProcessed(State.iterations() * 1000);
    World->DisposeAsync().get();
}
BENCHMARK(BM_FlightTick1000)->Unit(benchmark::kMicrosecond);

} // namespace
