// Structural support on the synthetic map with the slot test and the
// connectivity patterns on: the recheck over 5,000 standing pieces (warm,
// and the first one after a placement that skipped the trust step), the
// building ticks through the collapse of a 1,000-piece tower, and eight
// worlds rechecking at once on eight threads.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Physics/LandscapeCollision.h"
#include "Physics/WorldCollision.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace vorel::StructuralSupportBenches
{
namespace
{

// Open landscape of the synthetic map: a square of cells whose floors' slots
// meet the ground and no hull.
struct FGroundCell
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

std::vector<FGroundCell> OpenGround(int32_t Count)
{
    std::vector<FGroundCell> Found;
    for (float Y = -60000.0f; Y <= 60000.0f && int32_t(Found.size()) < Count; Y += 512.0f)
        for (float X = -60000.0f; X <= 60000.0f && int32_t(Found.size()) < Count; X += 512.0f)
        {
            const std::optional<float> Ground = FLandscapeCollision::HeightAt(X - 248.0f, Y + 8.0f, 100000.0f);
            if (!Ground) continue;
            if (WorldCollision::WorldOverlapsBox({X - 300.0f, Y - 300.0f, *Ground - 100.0f},
                                                 {X + 300.0f, Y + 812.0f, *Ground + 1200.0f}))
                continue;
            Found.push_back({X, Y, *Ground});
        }
    return Found;
}

// The lowest corner of a flat stretch of open ground, Width by Depth cells,
// with nothing of the level's hulls up to Height above it.
std::optional<FGroundCell> FlatGround(int32_t Width, int32_t Depth, float Height)
{
    for (float Y = -60000.0f; Y <= 60000.0f; Y += 1024.0f)
        for (float X = -60000.0f; X <= 60000.0f; X += 1024.0f)
        {
            float Low = std::numeric_limits<float>::max();
            float High = -std::numeric_limits<float>::max();
            bool bLand = true;
            for (float SX = X - 512.0f; SX <= X + 512.0f * float(Width) && bLand; SX += 64.0f)
                for (float SY = Y - 512.0f; SY <= Y + 512.0f * float(Depth) && bLand; SY += 64.0f)
                {
                    const std::optional<float> Ground = FLandscapeCollision::HeightAt(SX, SY, 100000.0f);
                    bLand = Ground.has_value();
                    if (bLand) Low = std::min(Low, *Ground), High = std::max(High, *Ground);
                }
            if (!bLand || High - Low > 40.0f) continue;
            if (WorldCollision::WorldOverlapsBox({X - 600.0f, Y - 600.0f, Low - 100.0f},
                                                 {X + 512.0f * float(Width) + 100.0f,
                                                  Y + 512.0f * float(Depth) + 100.0f, High + Height}))
                continue;
            return FGroundCell{X, Y, High};
        }
    return std::nullopt;
}

// A floor on the ground of each cell and a wall on its edge, 2,500 cells.
struct FSpreadWorld
{
    explicit FSpreadWorld(bool bTrust)
    {
        World = test::MakeWorldForTest();
        Support = &World->GetSubsystem<BuildingStructuralSupportSystem>();
        static const std::vector<FGroundCell> Cells = OpenGround(2500);
        for (const FGroundCell& Cell : Cells)
        {
            Place(test::PiecePath("W", 1, "Floor"), {Cell.X, Cell.Y, Cell.Z}, bTrust);
            Place(test::PiecePath("W", 1, "Solid"), {Cell.X, Cell.Y + 256.0f, Cell.Z}, bTrust);
        }
    }
    void Place(const std::string& Path, const FVector& Pivot, bool bTrust)
    {
        ABuildingActor* Piece = test::SpawnPiece(*World, Path, Pivot);
        Support->Register(*Piece, false, !bTrust);
    }

    std::unique_ptr<UWorld> World;
    BuildingStructuralSupportSystem* Support = nullptr;
};

// This thread's CPU time: a preempted tick on a loaded machine does not count.
double ThreadCpuMs()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1000.0 + double(Now.tv_nsec) / 1.0e6;
}

struct FQuiet
{
    FQuiet() { Log::SetSilenced(true); }
};

void BM_RecheckSteady(benchmark::State& State)
{
    FQuiet Quiet;
    FSpreadWorld Spread(true);
    Spread.Support->RecheckSupport();
    for (auto _ : State) Spread.Support->RecheckSupport();
    State.counters["pieces"] = double(Spread.Support->Registered.Num());
    State.counters["seeds"] = double(Spread.Support->LastSeeds);
    State.counters["visited"] = double(Spread.Support->LastVisited);
    State.counters["neighbour_tests"] = double(Spread.Support->NeighbourTests);
    State.counters["falling"] = double(Spread.Support->Collapsing.size());
}
BENCHMARK(BM_RecheckSteady)->Unit(benchmark::kMicrosecond);

// The first recheck after the pieces were placed without the trust step:
// nothing of the world's answers is known yet.
void BM_RecheckFirstAfterPlacement(benchmark::State& State)
{
    FQuiet Quiet;
    for (auto _ : State)
    {
        State.PauseTiming();
        auto Spread = std::make_unique<FSpreadWorld>(false);
        State.ResumeTiming();
        Spread->Support->RecheckSupport();
        State.PauseTiming();
        Spread.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_RecheckFirstAfterPlacement)->Unit(benchmark::kMillisecond)->Iterations(5);

// A tower of 25 storeys of 40 pieces (a 4 x 5 floor and a wall under each
// floor) on the ground; its ground storey's walls are broken at once and the
// building tick runs at 30 Hz until every piece is down. The time is the
// slowest tick of the collapse.
void BM_TowerCollapseSlowestTick(benchmark::State& State)
{
    FQuiet Quiet;
    static const std::optional<FGroundCell> Flat = FlatGround(4, 5, 384.0f * 26.0f);
    if (!Flat)
    {
        State.SkipWithError("no flat open ground for the tower on this map");
        return;
    }
    const FGroundCell Base = *Flat;
    double Slowest = 0.0;
    double SlowestCpu = 0.0;
    double Ticks = 0.0;
    double Pieces = 0.0;
    double Left = 0.0;
    for (auto _ : State)
    {
        State.PauseTiming();
        std::unique_ptr<UWorld> World = test::MakeWorldForTest();
        auto& Support = World->GetSubsystem<BuildingStructuralSupportSystem>();
        std::vector<ABuildingActor*> GroundWalls;
        for (int32_t Storey = 0; Storey < 25; ++Storey)
            for (int32_t X = 0; X < 4; ++X)
                for (int32_t Y = 0; Y < 5; ++Y)
                {
                    const float PX = Base.X + 512.0f * float(X);
                    const float PY = Base.Y + 512.0f * float(Y);
                    const float PZ = Base.Z + 384.0f * float(Storey);
                    ABuildingActor* Wall = test::SpawnPiece(*World, test::PiecePath("W", 1, "Solid"), {PX, PY, PZ});
                    Support.Register(*Wall, false, false);
                    if (Storey == 0) GroundWalls.push_back(Wall);
                    ABuildingActor* Floor =
                        test::SpawnPiece(*World, test::PiecePath("W", 1, "Floor"), {PX, PY, PZ + 384.0f});
                    Support.Register(*Floor, false, false);
                }
        float Now = 1.0f;
        Support.Tick(Now);
        // Whatever stands on its own (the landscape may reach a slot) before the break.
        Support.RecheckSupport();
        for (int32_t Settle = 0; Settle < 30 * 60 && !Support.PendingCollapses.empty(); ++Settle)
            Support.Tick(Now += 1.0f / 30.0f);
        Pieces = double(Support.Registered.Num());
        for (ABuildingActor* Wall : GroundWalls) Support.ApplyDamage(*Wall, 1000000);
        State.ResumeTiming();
        int32_t Tick = 0;
        for (; Tick < 30 * 120 && (Support.SupportDirty || !Support.PendingCollapses.empty()); ++Tick)
        {
            Now += 1.0f / 30.0f;
            const auto Start = std::chrono::steady_clock::now();
            const double StartCpu = ThreadCpuMs();
            Support.Tick(Now);
            SlowestCpu = std::max(SlowestCpu, ThreadCpuMs() - StartCpu);
            Slowest = std::max(Slowest,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count());
        }
        Ticks = double(Tick);
        Left = double(Support.Registered.Num());

        State.PauseTiming();
        World.reset();
        State.ResumeTiming();
    }
    State.counters["slowest_tick_ms"] = Slowest;
    State.counters["slowest_tick_cpu_ms"] = SlowestCpu;
    State.counters["ticks"] = Ticks;
    State.counters["pieces"] = Pieces;
    State.counters["left"] = Left;
}
BENCHMARK(BM_TowerCollapseSlowestTick)->Unit(benchmark::kMillisecond)->Iterations(3);

// One world per thread, each rechecking its own 5,000 pieces; recheck_cpu_us
// is one world's recheck in its thread's CPU time, averaged over the threads.
void BM_RecheckWorldsOnThreads(benchmark::State& State)
{
    FQuiet Quiet;
    FSpreadWorld Spread(true);
    Spread.Support->RecheckSupport();
    const double StartCpu = ThreadCpuMs();
    int64_t Rechecks = 0;
    for (auto _ : State)
    {
        Spread.Support->RecheckSupport();
        ++Rechecks;
    }
    State.counters["recheck_cpu_us"] = benchmark::Counter(
        (ThreadCpuMs() - StartCpu) * 1000.0 / double(std::max<int64_t>(Rechecks, 1)), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_RecheckWorldsOnThreads)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel::StructuralSupportBenches
