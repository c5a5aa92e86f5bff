// The fiend invasion's costs on the benchmark's map, whose fiend zone is a
// flat open clearing: its tick with 35 fiends hunting 10 of 100 players, the
// path search's worst case (900 expansions) alone and four at once on the
// task pool, the segment test of 65 samples, the rift-site survey, and a
// steady 100-player match tick with nobody in the zone beside the same match
// with the invasion off.

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Game/Ai/RaduriNav.h"
#include "Game/Ai/ZorvRaduri.h"
#include "Game/Ai/ZorvRaduriPawn.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

// The clearing's floor on the benchmark's map (tools/map-bakes).
constexpr float FiendBenchFloor = 1060.0f;

struct FFiendBenchMatch
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>(uint64_t(81));
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    FFiendBenchMatch(int32_t Count, std::vector<FSettingPair> Settings)
    {
        Log::SetSilenced(true);
        Settings.emplace_back("AIRCRAFT_ENABLED", "0");
        FUrl Url;
        Url.Map = BenchMatch::MapPath;
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        RErederIzuravi::FMap Map;
        for (const FSettingPair& Pair : Settings) Map[Pair.first] = Pair.second;
        StartMatchWorld(*World, RErederIzuravi(std::move(Map)), Url, true);
        FBenchRandom Random(1);
        for (int32_t Index = 0; Index < Count; ++Index)
            if (auto Player = SyntheticPlayer::Join(*World, Index, Random)) Players.push_back(std::move(Player));
    }
    ~FFiendBenchMatch() { World->DisposeAsync().get(); }

    APawn* PawnOf(size_t Index) const
    {
        const APlayerController* Controller = Players[Index]->Controller.Get();
        return Controller != nullptr ? Controller->Pawn.Get() : nullptr;
    }

    // The match loop's tick: moves, the world, acknowledgements.
    void Tick()
    {
        const float Delta = BenchMatchDefaultTickSeconds;
        for (const auto& Player : Players) Player->Move(*World, Delta);
        World->Tick(Delta);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }
};

// 35 fiends (spawned around the players, no rifts) hunting the 10 of 100
// players who stand in the zone, the rest far off (Arg 10): the invasion's
// tick alone. With nobody in the zone (Arg 0) it lists the players and
// finds none there: what it adds to every tick of a match elsewhere.
void BM_FiendTick(benchmark::State& State)
{
    const size_t InZone = size_t(State.range(0));
    FFiendBenchMatch Match(100, {{"RADURI_RIFTS", "0"}, {"RADURI_INTERVAL", "0.25"}, {"RADURI_MAX", "35"},
                                 {"PLAYER_MAX_HEALTH", "1000000"}, {"PLAYER_HEALTH", "1000000"}});
    for (size_t Index = 0; Index < Match.Players.size(); ++Index)
        if (APawn* Pawn = Match.PawnOf(Index); Pawn != nullptr && Index < InZone)
        {
            Pawn->SetActorLocation(FVector{ZorvRaduri::ZoneCentre.X + 400.0f * float(Index) - 2000.0f,
                                           ZorvRaduri::ZoneCentre.Y + 600.0f * float(Index % 3), FiendBenchFloor + 90.0f});
            Pawn->LastClientMovementMode = APawn::MoveWalking;
        }
    UWorld& World = *Match.World;
    ZorvRaduri::FState& Fiends = World.GetSubsystem<ZorvRaduri::FState>();
    const float Step = BenchMatchDefaultTickSeconds;
    for (int32_t Warm = 0; Warm < 600 && (InZone == 0 || Fiends.Fiends.size() < 35); ++Warm)
    {
        World.TimeSeconds += Step;
        ZorvRaduri::Tick(World);
    }
    for (auto _ : State)
    {
        World.TimeSeconds += Step;
        ZorvRaduri::Tick(World);
    }
    State.counters["fiends"] = double(Fiends.Fiends.size());
    State.counters["living"] = double(ZorvRaduri::Living(World).size());
}
BENCHMARK(BM_FiendTick)->Arg(10)->Arg(0)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A search that never reaches its goal (1000 above the floor, 50 cells off)
// and stops after its 900 expansions over the open clearing; floors probed
// afresh (Arg 1) or from the caches (Arg 0).
void BM_FindPathWorstCase(benchmark::State& State)
{
    Log::SetSilenced(true);
    const FVector Start{ZorvRaduri::ZoneCentre.X, ZorvRaduri::ZoneCentre.Y, FiendBenchFloor};
    const FVector Goal{Start.X + 5000.0f, Start.Y + 2000.0f, FiendBenchFloor + 1000.0f};
    const bool bCold = State.range(0) != 0;
    size_t Steps = 0;
    for (auto _ : State)
    {
        if (bCold)
        {
            State.PauseTiming();
            ZorvRaduriNav::ForgetFloors();
            State.ResumeTiming();
        }
        const auto Path = ZorvRaduriNav::FindPath(Start, Goal, [](float, float) { return true; }, nullptr, true);
        Steps = Path ? Path->size() : 0;
        benchmark::DoNotOptimize(Path);
    }
    State.counters["waypoints"] = double(Steps);
}
BENCHMARK(BM_FindPathWorstCase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Four such searches at once on the task pool, floors afresh: the time until
// the last is done.
void BM_FindPathFourAtOnce(benchmark::State& State)
{
    Log::SetSilenced(true);
    const FVector Start{ZorvRaduri::ZoneCentre.X, ZorvRaduri::ZoneCentre.Y, FiendBenchFloor};
    for (auto _ : State)
    {
        State.PauseTiming();
        ZorvRaduriNav::ForgetFloors();
        State.ResumeTiming();
        std::vector<std::shared_ptr<ZorvRaduriNav::FPathTask>> Searches;
        for (int32_t Index = 0; Index < 4; ++Index)
        {
            // Each in its own quarter, so that none reads another's floors.
            const float SX = Index % 2 == 0 ? -1.0f : 1.0f;
            const float SY = Index / 2 == 0 ? -1.0f : 1.0f;
            const FVector From{Start.X + SX * 2500.0f, Start.Y + SY * 2500.0f, FiendBenchFloor};
            const FVector To{From.X + SX * 5000.0f, From.Y + SY * 2000.0f, FiendBenchFloor + 1000.0f};
            Searches.push_back(ZorvRaduriNav::FindPathAsync(From, To, [](float, float) { return true; }, nullptr));
        }
        for (const auto& Search : Searches)
            if (Search) Search->Join();
    }
}
BENCHMARK(BM_FindPathFourAtOnce)->UseRealTime()->Unit(benchmark::kMillisecond);

// A long step against a body at the most samples (65): the body at its far
// end, so that 64 samples are tested before the one inside.
void BM_SegmentMeetsCapsule(benchmark::State& State)
{
    const FVector Start{0.0f, 0.0f, 0.0f};
    const FVector Delta{2000.0f, 0.0f, 5.0f};
    FVector Centre{2000.0f, 20.0f, 0.0f};
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Centre);
        benchmark::DoNotOptimize(ZorvRaduri::SegmentMeetsCapsule(Start, Delta, Centre, 40.0f, 90.0f));
    }
}
BENCHMARK(BM_SegmentMeetsCapsule)->Unit(benchmark::kNanosecond);

// The rift-site survey of the 49 grid points, as a world's first fiend tick
// starts it on the task pool.
void BM_RiftSurvey(benchmark::State& State)
{
    Log::SetSilenced(true);
    int32_t Seed = 1;
    size_t Sites = 0;
    for (auto _ : State) Sites = ZorvRaduri::ComputeRiftSites(10, Seed++).size();
    State.counters["sites"] = double(Sites);
}
BENCHMARK(BM_RiftSurvey)->Unit(benchmark::kMillisecond);

// A steady 100-player match tick with nobody in the zone, with the invasion
// on (Arg 1: its survey done, the players listed every tick) and off (Arg 0).
void BM_MatchTickNobodyInZone(benchmark::State& State)
{
    FFiendBenchMatch Match(100, {{"RADURI", State.range(0) != 0 ? "1" : "0"}});
    for (int32_t Warm = 0; Warm < 600; ++Warm) Match.Tick();
    for (auto _ : State) Match.Tick();
    State.counters["players"] = double(Match.Players.size());
}
BENCHMARK(BM_MatchTickNobodyInZone)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel
