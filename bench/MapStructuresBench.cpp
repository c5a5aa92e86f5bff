// The map's props and structures: the destroyed-shape filter every shot's
// sweep asks for (a 100-unit step across two props of the full map, 100
// clients; nothing destroyed, a prop destroyed elsewhere, or one of the two
// destroyed; a test counts its allocations), the collapse search of the
// largest synthetic building's ground floor and of the 3,000-piece chain at
// the support search's cap, and the prop bake's load with its memory.

#include "BenchMatchRig.h"

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::MapStructuresBenches
{
namespace
{
using FMapProp = ZorvMapProps::FMapProp;

// Two neighbouring props of the full map 100 units or less apart, for a step
// that passes over both.
std::pair<const FMapProp*, const FMapProp*> TwoNeighbours()
{
    for (const FMapProp& A : ZorvMapProps::All())
        for (const FMapProp& B : ZorvMapProps::PivotsNear(A.Location, 100.0f))
            if (B.Index != A.Index) return {&A, &B};
    return {nullptr, nullptr};
}

void BM_DestroyedShapeFilter(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = std::make_unique<UWorld>();
    const auto Players = bench::StartBenchMatch(*World, 100);
    const auto [A, B] = TwoNeighbours();
    if (A == nullptr)
    {
        State.SkipWithError("no two props 100 units apart");
        return;
    }
    // 0: nothing destroyed; 1: one prop destroyed far from the step; 2: the
    // step's first prop destroyed, so a filter is made.
    ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    if (State.range(0) == 1)
        for (const FMapProp& Far : ZorvMapProps::All())
            if (FVector::DistSquared(Far.Location, A->Location) > 1e8f)
            {
                Structures.Destroyed.insert(Far.Index);
                break;
            }
    if (State.range(0) == 2) Structures.Destroyed.insert(A->Index);
    const FVector Start = A->Location;
    const FVector End = B->Location;
    const float Margin = ZorvMapProps::PropMargin();
    size_t Filtered = 0;
    for (auto _ : State)
    {
        const auto Filter = ZorvMapProps::DestroyedShapeFilter(*World, Start, End, Margin);
        Filtered += Filter.has_value();
        benchmark::DoNotOptimize(Filter);
    }
    State.counters["filtered"] = double(Filtered);
    State.counters["clients"] = double(World->NetDriver->GetClientConnections().size());
    World->DisposeAsync().get();
}
BENCHMARK(BM_DestroyedShapeFilter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The ground floor with the most structure pieces around it: the largest
// building's. Destroying it searches that building for support.
const FMapProp* LargestGroundFloor()
{
    const FMapProp* Best = nullptr;
    size_t BestCount = 0;
    for (const FMapProp& P : ZorvMapProps::All())
    {
        if (P.Kind != EMapPieceKind::Floor) continue;
        size_t Count = 0;
        for (const FMapProp& Q : ZorvMapProps::PivotsNear(P.Location, 1400.0f))
            Count += Q.IsStructural() && Q.Package == P.Package && Q.Location.Z <= P.Location.Z + 1.0f ? 1 : 0;
        if (Count > BestCount || (Count == BestCount && Best != nullptr && P.Location.Z < Best->Location.Z))
        {
            Best = &P;
            BestCount = Count;
        }
    }
    return Best;
}

void BM_CollapseOfTheLargestGroundFloor(benchmark::State& State)
{
    Log::SetSilenced(true);
    const FMapProp* Floor = LargestGroundFloor();
    if (Floor == nullptr)
    {
        State.SkipWithError("no floor prop");
        return;
    }
    auto World = std::make_unique<UWorld>();
    ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    const std::string Package = Floor->Package;
    // Warm: every prop's footprint of the building computed once.
    Structures.Collapse(*Floor, &Package, nullptr);
    for (auto _ : State)
    {
        State.PauseTiming();
        Structures.PendingBreaks.clear();
        Structures.Scheduled.clear();
        Structures.Destroyed = {Floor->Index};
        State.ResumeTiming();
        Structures.Collapse(*Floor, &Package, nullptr);
    }
    State.counters["scheduled"] = double(Structures.PendingBreaks.size());
}
BENCHMARK(BM_CollapseOfTheLargestGroundFloor)->Unit(benchmark::kMicrosecond);

void BM_PropBakeLoad(benchmark::State& State)
{
    Log::SetSilenced(true);
    const std::string Path = (ProgramFolder() / "TerrainHeightMap.props.bin").string();
    size_t Bytes = 0;
    size_t Props = 0;
    for (auto _ : State)
    {
        FMapPropsState Loaded({Path});
        Loaded.Load();
        const FMapPropsState::FTables* Tables = Loaded.Tables();
        Bytes = Tables != nullptr ? Tables->Bytes : 0;
        Props = Tables != nullptr ? Tables->Props.size() : 0;
    }
    State.counters["props"] = double(Props);
    State.counters["table_MiB"] = double(Bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PropBakeLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// A prop bake (version 7) of the pillar that goes and 3,000 unsupported
// pillars in a row along X, each touching the next, far from any landscape
// or shape: the whole chain falls, and the support search walks all of it.
std::vector<char> PillarChainBake()
{
    std::vector<char> Out;
    const auto Bits = [&](uint32_t V) {
        for (int Shift = 0; Shift < 32; Shift += 8) Out.push_back(char((V >> Shift) & 0xFF));
    };
    const auto Int = [&](int32_t V) { Bits(uint32_t(V)); };
    const auto Float = [&](float V) {
        uint32_t B;
        std::memcpy(&B, &V, 4);
        Bits(B);
    };
    const auto Text = [&](const std::string& T) {
        Int(int32_t(T.size()));
        for (const char C : T) Out.push_back(C);
    };
    for (const char C : std::string_view("THMP")) Out.push_back(C);
    Int(7);
    Int(1);
    Text("/Game/A/Town");
    Int(0);
    Int(3001);
    for (int32_t I = 0; I <= 3000; ++I)
    {
        Int(0);
        for (const float V : {900000.0f + 40.0f * float(I), 900000.0f, 50000.0f, 24.0f, 192.0f, 192.0f, 0.0f})
            Float(V);
        Out.push_back(char(5));
        Out.push_back(char(0));
        for (int C = 0; C < 3; ++C) Float(0.0f);
        Int(-1);
        Text("Pillar_" + std::to_string(I));
        Out.push_back(char(0));
        Int(0);
    }
    return Out;
}

// The chain is a bake of its own and a process loads one prop bake: without
// it this writes the chain and says how to run with it.
void BM_CollapseOfThe3000PieceChain(benchmark::State& State)
{
    Log::SetSilenced(true);
    const std::span<const FMapProp> All = ZorvMapProps::All();
    if (All.size() != 3001 || All[0].Name != "Pillar_0")
    {
        const std::string Path = (std::filesystem::temp_directory_path() / "vorel-pillar-chain.props.bin").string();
        const std::vector<char> Bytes = PillarChainBake();
        std::ofstream(Path, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
        State.SkipWithError(("the chain's own bake: run this one with TERRAIN_HEIGHTMAP_PROPS=" + Path).c_str());
        return;
    }
    auto World = std::make_unique<UWorld>();
    ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    const std::string Package = All[0].Package;
    for (auto _ : State)
    {
        State.PauseTiming();
        Structures.PendingBreaks.clear();
        Structures.Scheduled.clear();
        Structures.Destroyed = {All[0].Index};
        State.ResumeTiming();
        Structures.Collapse(All[0], &Package, nullptr);
    }
    State.counters["scheduled"] = double(Structures.PendingBreaks.size());
}
BENCHMARK(BM_CollapseOfThe3000PieceChain)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorel::MapStructuresBenches
