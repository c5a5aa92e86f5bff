// The device options' hot paths: the options component that the actor
// channel asks for on every replication update of a building actor (a known
// actor among 5,000, on one thread and on eight), and the option table's
// mapping of a stored label, which the device systems do inside their ticks.
// The creative bench-match tick with and without plots is
// BM_BenchMatchTickSteadyCreative (bench/MatchTickBench.cpp).

#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Data/CreativeKnobs.h"
#include "Game/Building/BuildingWall.h"
#include "Game/Creative/CreativeOptions.h"
#include "Game/Creative/ZorvActorOptionsComponent.h"
#include "TestKit/CreativeOptionsTestKit.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// A creative world with 5,000 building actors that all have a component.
struct FKnownActors
{
    static constexpr int32_t Count = 5000;
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<AActor*> Actors;

    FKnownActors()
    {
        Log::SetSilenced(true);
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            AActor* Wall = World->SpawnActor<ABuildingWall>(GUClassArray::StaticClass<ABuildingWall>());
            TestKit::PublishedOptionsComponent(*World, *Wall);
            Actors.push_back(Wall);
        }
    }
};

FKnownActors& Known()
{
    static FKnownActors Made;
    return Made;
}

void BM_CreativeOptionsComponentOfHit(benchmark::State& State)
{
    FKnownActors& Rig = Known();
    size_t Next = size_t(State.thread_index()) * 997;
    for (auto _ : State)
    {
        AActor& Actor = *Rig.Actors[Next++ % Rig.Actors.size()];
        benchmark::DoNotOptimize(ZorvCreativeOptions::ComponentOf(*Rig.World, Actor));
    }
}
BENCHMARK(BM_CreativeOptionsComponentOfHit)->Threads(1)->Threads(8)->UseRealTime();

// Arg 0: a trigger's label in its list; 1: a class outside the table, from
// the fallback; 2: a label the list lacks (the stored text back).
void BM_CreativeKnobsStored(benchmark::State& State)
{
    ZorvCreativeKnobs::Tables();
    struct FCase
    {
        std::string Class, Option, Stored;
    };
    const FCase Cases[] = {{"BP_Creative_Trigger_C", "TriggerDelay", "1second"},
                           {"BP_NotADevice_C", "AIDamagePresetValue", "500"},
                           {"Device_Floor_Barrier_C", "ZoneXScale", "Normal"}};
    const FCase& Case = Cases[State.range(0)];
    for (auto _ : State) benchmark::DoNotOptimize(ZorvCreativeKnobs::Stored(Case.Class, Case.Option, Case.Stored));
}
BENCHMARK(BM_CreativeKnobsStored)->Arg(0)->Arg(1)->Arg(2);

} // namespace
