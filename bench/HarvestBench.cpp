// The harvest lookups a hit makes (the stem of the struck actor's name and
// its row), the emote table's lookup, and the first-use builds of both
// tables.

#include "ThreadCpuTime.h"

#include "Core/Log.h"
#include "Data/EmoteAssetRows.h"
#include "Game/Cosmetics/EmoteAssets.h"
#include "Game/Harvesting/HarvestResources.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace vorel;

// The tables are built by the first lookup of the process, which nothing
// can repeat: it is timed once, here, before any benchmark runs (static
// initialisation, before main), and reported by BM_HarvestFirstUse. The
// thread's CPU time, page faults included: on a shared machine the wall
// clock would add whatever ran in between.
const double GHarvestFirstUseSeconds = [] {
    const double Start = bench::ThreadCpuSeconds();
    benchmark::DoNotOptimize(ZorvHarvestResources::MaxHealthFor("PBWA_W1_Solid_C_1"));
    return bench::ThreadCpuSeconds() - Start;
}();

// Names as clients send them with hits: full object paths of the map's
// trees, rocks, props and kit pieces, and bare actor names.
const std::vector<std::string>& HitNames()
{
    static const std::vector<std::string> Names = [] {
        Log::SetSilenced(true);
        return std::vector<std::string>{
            "/Game/Vorel/Maps/Foliage/Region_3_4.Region_3_4:PersistentLevel.Tree_Pine_03_12",
            "/Game/Vorel/Maps/Rocks/Region_2_5.Region_2_5:PersistentLevel.Rock_Boulder_177",
            "/Game/Vorel/Maps/Towns/Ashford.Ashford:PersistentLevel.Prop_Crate_41",
            "/Game/Vorel/Maps/Towns/Ashford.Ashford:PersistentLevel.PBWA_W1_Solid_C_1203",
            "/Game/Vorel/Maps/Towns/Ashford.Ashford:PersistentLevel.Prop_Car_7",
            "Tree_Oak_07_88",
            "Rock_Slab_12",
            "PBWA_M2_Floor_C_40",
        };
    }();
    return Names;
}

// What the hit handling asks per hit: the resource and its amount.
void BM_HarvestResolveHit(benchmark::State& State)
{
    const std::vector<std::string>& Names = HitNames();
    size_t Next = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ZorvHarvestResources::ResolveHit(Names[Next]));
        if (++Next == Names.size()) Next = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HarvestResolveHit);

void BM_HarvestStemAndResolve(benchmark::State& State)
{
    const std::vector<std::string>& Names = HitNames();
    size_t Next = 0;
    for (auto _ : State)
    {
        const std::string& Name = Names[Next];
        benchmark::DoNotOptimize(ZorvHarvestResources::Stem(Name));
        benchmark::DoNotOptimize(ZorvHarvestResources::Resolve(Name));
        if (++Next == Names.size()) Next = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HarvestStemAndResolve);

// The damage share of a hit: resolve, max health and the scaled amount.
void BM_HarvestAmountForHit(benchmark::State& State)
{
    const std::vector<std::string>& Names = HitNames();
    size_t Next = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ZorvHarvestResources::AmountForHit(Names[Next], 40));
        if (++Next == Names.size()) Next = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_HarvestAmountForHit);

void BM_HarvestFirstUse(benchmark::State& State)
{
    for (auto _ : State) State.SetIterationTime(GHarvestFirstUseSeconds);
}
BENCHMARK(BM_HarvestFirstUse)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// Ids as the emote code cuts them from the asset paths clients send, in
// their own letter case and in lower case.
void BM_EmoteFor(benchmark::State& State)
{
    std::vector<std::string> Ids;
    for (const FEmoteAssetRowText& Row : EmoteAssetRowData::Rows())
    {
        std::string Id(Row.Id);
        if (State.range(0))
            for (char& C : Id)
                if (C >= 'A' && C <= 'Z') C = char(C + ('a' - 'A'));
        Ids.push_back(std::move(Id));
    }
    (void)ZorvEmoteAssets::For(Ids.front());
    size_t Next = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ZorvEmoteAssets::For(Ids[Next]).Asset.WalkForwardSpeed);
        // A stride through the table, without a division per lookup.
        Next += 7;
        if (Next >= Ids.size()) Next -= Ids.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_EmoteFor)->ArgName("lower")->Arg(0)->Arg(1);

// First use of the emote table: its 590 rows into the dictionary.
void BM_EmoteBuildTable(benchmark::State& State)
{
    for (auto _ : State) benchmark::DoNotOptimize(ZorvEmoteAssets::BuildTable(EmoteAssetRowData::Rows()));
}
BENCHMARK(BM_EmoteBuildTable)->Unit(benchmark::kMicrosecond);

} // namespace
