#include "Core/Log.h"
#include "Data/GameplayTags.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace vorel;

// Every 13th row's name, spelt as its row spells it and in upper case, as
// replication and the cue writers pass them; the dictionaries are built
// before timing starts, so what is timed is the lock-free steady state.
struct FTagBenchNames
{
    std::vector<std::string> AsRows;
    std::vector<std::string> Upper;

    FTagBenchNames()
    {
        Log::SetSilenced(true);
        for (size_t Index = 0; Index < ZorvGameplayTags::Rows().size(); Index += 13)
        {
            std::string Name(ZorvGameplayTags::Rows()[Index].Name);
            AsRows.push_back(Name);
            for (char& C : Name)
                if (C >= 'a' && C <= 'z') C = static_cast<char>(C - ('a' - 'A'));
            Upper.push_back(std::move(Name));
        }
        (void)ZorvGameplayTags::Lookup();
        (void)ZorvGameplayTags::NameOf(0);
        (void)ZorvGameplayTags::IndexOrWarn("Bench.NoSuchTag.Repeated");
    }
};

const FTagBenchNames& TagBenchNames()
{
    static const FTagBenchNames Names;
    return Names;
}

// Names drawn from a working set of `names` distinct tags (16: the few a
// match keeps replicating, all in cache; 1038: spread over the whole table,
// so most lookups miss the caches), spelt as their rows or in upper case.
void BM_TagIndexOf(benchmark::State& State)
{
    const std::vector<std::string>& All = State.range(1) ? TagBenchNames().Upper : TagBenchNames().AsRows;
    const size_t WorkingSet = std::min(All.size(), static_cast<size_t>(State.range(0)));
    size_t Next = static_cast<size_t>(State.thread_index()) * 97;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ZorvGameplayTags::IndexOf(All[Next % WorkingSet]));
        ++Next;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TagIndexOf)
    ->ArgNames({"names", "upper"})
    ->ArgsProduct({{16, 1038}, {0, 1}})
    ->ThreadRange(1, 4)
    ->UseRealTime();

// A repeated miss: the lookup plus one shared probe of the warned set.
void BM_TagIndexOrWarnRepeatedMiss(benchmark::State& State)
{
    (void)TagBenchNames();
    const std::string Name = "Bench.NoSuchTag.Repeated";
    for (auto _ : State) benchmark::DoNotOptimize(ZorvGameplayTags::IndexOrWarn(Name));
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TagIndexOrWarnRepeatedMiss)->ThreadRange(1, 4)->UseRealTime();

void BM_TagNameOf(benchmark::State& State)
{
    (void)TagBenchNames();
    int32_t Index = State.thread_index() * 1009;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ZorvGameplayTags::NameOf(Index));
        Index = (Index + 7919) % 16384;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TagNameOf)->ThreadRange(1, 4)->UseRealTime();

// First use in a process: filling a name dictionary from the rows.
void BM_TagBuildLookup(benchmark::State& State)
{
    (void)TagBenchNames();
    for (auto _ : State) benchmark::DoNotOptimize(ZorvGameplayTags::BuildLookup());
}
BENCHMARK(BM_TagBuildLookup)->Unit(benchmark::kMicrosecond);

} // namespace
