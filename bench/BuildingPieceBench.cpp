#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingClassHandles.h"
#include "Game/Building/BuildingWall.h"
#include "World/GameInstance.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace vorel;

constexpr std::string_view BenchWoodWall = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";
constexpr std::string_view BenchMetalFloor =
    "/Game/Building/ActorBlueprints/Player/Metal/L1/PBWA_M1_Floor.PBWA_M1_Floor_C";

// The building tick's ramp step over 5,000 pieces that build in together
// (wood and metal: ramps of 4 s and 25 s, starts spread over a second), one
// world tick of 1/30 s per iteration. Every 2 s of ticks the ramps start
// again, outside the timing, so that every timed step ticks 5,000 running
// ramps. PublishesPerTick is the mean number of pieces that published in a
// tick: the half-second interval keeps it at most 1 in 15 of them.
void BM_TickConstruction(benchmark::State& State)
{
    Log::SetSilenced(true);
    auto World = std::make_unique<UWorld>();
    World->Options = RErederIzuravi{};
    World->SetGameInstance(std::make_unique<UGameInstance>());
    std::vector<ABuildingActor*> Pieces;
    const int64_t Count = State.range(0);
    for (int64_t Index = 0; Index < Count; ++Index)
    {
        UClass* PieceClass = ABuildingActor::ClassForPath(Index % 2 == 0 ? BenchWoodWall : BenchMetalFloor);
        auto* Piece = World->SpawnActor<ABuildingActor>(PieceClass);
        Piece->InitializeFromClass(*PieceClass);
        Pieces.push_back(Piece);
    }
    constexpr float Step = 1.0f / 30.0f;
    constexpr int RestartEvery = 60;
    const auto Restart = [&](float Now) {
        for (size_t Index = 0; Index < Pieces.size(); ++Index)
            Pieces[Index]->BeginConstruction(Now - float(Index % 30) * Step);
    };
    float Now = 1.0f;
    Restart(Now);
    int Ticks = 0;
    int64_t Publishes = 0;
    int64_t Running = 0;
    for (auto _ : State)
    {
        if (++Ticks == RestartEvery)
        {
            State.PauseTiming();
            Restart(Now);
            Ticks = 0;
            State.ResumeTiming();
        }
        Now += Step;
        Running = 0;
        for (ABuildingActor* Piece : Pieces)
        {
            const float Published = Piece->LastPublishTime;
            Running += Piece->TickConstruction(Now);
            Publishes += Piece->LastPublishTime != Published;
        }
        benchmark::ClobberMemory();
    }
    State.counters["PublishesPerTick"] = double(Publishes) / double(State.iterations());
    State.counters["Running"] = double(Running);
    State.SetItemsProcessed(State.iterations() * Count);
    World->DisposeAsync().get();
    Log::SetSilenced(false);
}
BENCHMARK(BM_TickConstruction)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A build request's class lookup with the table file unchanged, and a bare
// stat() of the same file beside it.
struct FBenchHandleFile
{
    FBenchHandleFile()
        : Path(std::filesystem::temp_directory_path() /
               ("vorel-bench-class-handles-" + std::to_string(::getpid()) + ".txt"))
    {
        std::ofstream Out(Path);
        Out << "# bench table\n12 = Wall\n13 = Floor\n14 = Stair\n15 = Roof\n16 = Stone:Wall\n17 = Metal:Wall\n";
    }
    ~FBenchHandleFile() { std::filesystem::remove(Path); }
    std::filesystem::path Path;
};

void BM_ClassForUnchangedFile(benchmark::State& State)
{
    Log::SetSilenced(true);
    FBenchHandleFile File;
    FBuildingClassHandleTable Table({File.Path.string()});
    Table.ReloadIfChanged();
    for (auto _ : State) benchmark::DoNotOptimize(Table.ClassFor(12));
    Log::SetSilenced(false);
}
BENCHMARK(BM_ClassForUnchangedFile);

void BM_StatTableFile(benchmark::State& State)
{
    FBenchHandleFile File;
    const std::string Path = File.Path.string();
    for (auto _ : State)
    {
        struct stat Status{};
        benchmark::DoNotOptimize(::stat(Path.c_str(), &Status));
        benchmark::DoNotOptimize(Status.st_size);
    }
}
BENCHMARK(BM_StatTableFile);

} // namespace
