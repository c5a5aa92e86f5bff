#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Physics/ConvexBody.h"
#include "Physics/SphereCast.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/WorldCollisionState.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace vorel;

// Casts against one shape at the origin from random starts 200 to 400 units
// away, each moving 300 units roughly towards it: about half of them touch.
struct FCastSample
{
    FVector Start;
    FVector Delta;
};

std::vector<FCastSample> CastSamples()
{
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
    std::vector<FCastSample> Samples(1024);
    for (FCastSample& Sample : Samples)
    {
        FVector Direction{Unit(Random), Unit(Random), Unit(Random)};
        const float Length = std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y + Direction.Z * Direction.Z);
        Direction = {Direction.X / Length, Direction.Y / Length, Direction.Z / Length};
        const float Distance = 200.0f + 200.0f * (Unit(Random) + 1.0f) / 2.0f;
        Sample.Start = {Direction.X * Distance, Direction.Y * Distance, Direction.Z * Distance};
        Sample.Delta = {-Direction.X * 300.0f + Unit(Random) * 60.0f, -Direction.Y * 300.0f + Unit(Random) * 60.0f,
                        -Direction.Z * 300.0f + Unit(Random) * 60.0f};
    }
    return Samples;
}

template <typename FCast>
void RunCasts(benchmark::State& State, FCast&& Cast)
{
    const std::vector<FCastSample> Samples = CastSamples();
    const float Radius = float(State.range(0));
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FCastSample& Sample = Samples[Next++ & 1023];
        FSweepHit Hit;
        Hits += Cast(Hit, Sample.Start, Sample.Delta, Radius) ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["hit%"] = 100.0 * double(Hits) / double(State.iterations());
}

void BM_CastSphere(benchmark::State& State)
{
    RunCasts(State, [](FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) {
        return FSphereCast::CastSphere(Hit, {0, 0, 0}, 100.0f, Start, Delta, Radius);
    });
}
BENCHMARK(BM_CastSphere)->Arg(0)->Arg(20);

void BM_CastCapsule(benchmark::State& State)
{
    RunCasts(State, [](FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) {
        return FSphereCast::CastCapsule(Hit, {0, 0, -80}, {0, 0, 80}, 60.0f, Start, Delta, Radius);
    });
}
BENCHMARK(BM_CastCapsule)->Arg(0)->Arg(20);

void BM_CastTriangle(benchmark::State& State)
{
    RunCasts(State, [](FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) {
        return FSphereCast::CastTriangle(Hit, {-150, -150, 0}, {150, -150, 20}, {0, 150, -20}, Start, Delta, Radius);
    });
}
BENCHMARK(BM_CastTriangle)->Arg(0)->Arg(20);

std::vector<float> BoxPlanes(float Half)
{
    return {1, 0, 0, Half, -1, 0, 0, Half, 0, 1, 0, Half, 0, -1, 0, Half, 0, 0, 1, Half, 0, 0, -1, Half};
}

// A box (6 planes) and a 16-sided prism (18 planes), turned and scaled the
// way map placements are.
void BM_CastConvex(benchmark::State& State)
{
    std::vector<float> Planes = BoxPlanes(100.0f);
    if (State.range(1) != 0)
    {
        Planes.clear();
        for (int Side = 0; Side < 16; ++Side)
        {
            const float Angle = float(Side) * 3.14159265f / 8.0f;
            Planes.insert(Planes.end(), {std::cos(Angle), std::sin(Angle), 0.0f, 100.0f});
        }
        Planes.insert(Planes.end(), {0, 0, 1, 100, 0, 0, -1, 100});
    }
    const FConvexBody Body = FConvexBody::FromPlanes(Planes);
    const FBodyTransform Transform{{0, 0, 0}, FBodyRotation{0, 0, 0.38268343f, 0.92387953f}, {1.0f, 1.5f, 0.8f}};
    RunCasts(State, [&](FSweepHit& Hit, const FVector& Start, const FVector& Delta, float Radius) {
        return FSphereCast::CastConvex(Body, Transform, Hit, Start, Delta, Radius);
    });
}
BENCHMARK(BM_CastConvex)->Args({0, 0})->Args({20, 0})->Args({0, 1})->Args({20, 1});

// The generated full map beside the program, loaded once by states of the
// bench's own.
struct FFullMap
{
    FTriangleMeshCollisionState Triangles{
        RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", (ProgramFolder() / "TerrainHeightMap.tris.bin").string()}}, ""};
    FWorldCollisionState World{
        RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", (ProgramFolder() / "TerrainHeightMap.hulls.bin").string()}}, "",
        &Triangles};
    // Where the sweeps start: random points of the drop square, each just
    // above whatever a ray from high up meets there (or at 0 over nothing).
    std::vector<FVector> Points;

    FFullMap()
    {
        Log::SetSilenced(true);
        World.EnsureLoaded();
        Triangles.EnsureLoaded();
        std::mt19937 Random(11);
        std::uniform_real_distribution<float> Across(-110000.0f, 110000.0f);
        std::uniform_real_distribution<float> Above(0.0f, 200.0f);
        for (int I = 0; I < 4096; ++I)
        {
            const float X = 32256.0f + Across(Random);
            const float Y = -25600.0f + Across(Random);
            const WorldCollision::FTraceHit Top = World.Sweep({X, Y, 30000}, {X, Y, -5000}, nullptr, nullptr);
            Points.push_back({X, Y, (Top.bHit ? Top.Location.Z : 0.0f) + Above(Random)});
        }
    }
    static FFullMap& Get()
    {
        static FFullMap Map;
        return Map;
    }
};

void ReportMap(benchmark::State& State, FFullMap& Map)
{
    State.counters["shapes"] = Map.World.ShapeCount();
    State.counters["placements"] = Map.World.InstanceCount();
}

// One 100-unit step of a moving sphere, the way pawns and projectiles move:
// radius 0 (a ray) and 20.
void BM_WorldSweepSphereStep(benchmark::State& State)
{
    FFullMap& Map = FFullMap::Get();
    if (!Map.World.Loaded())
    {
        State.SkipWithError("no full map beside the program");
        return;
    }
    const float Radius = float(State.range(0));
    std::mt19937 Random(3);
    std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
    std::vector<FVector> Steps(1024);
    for (FVector& Step : Steps)
    {
        FVector D{Unit(Random), Unit(Random), Unit(Random) * 0.5f};
        const float Length = std::sqrt(D.X * D.X + D.Y * D.Y + D.Z * D.Z);
        Step = {D.X * 100.0f / Length, D.Y * 100.0f / Length, D.Z * 100.0f / Length};
    }
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FVector& Start = Map.Points[Next & 4095];
        const FVector& Step = Steps[Next & 1023];
        ++Next;
        FSweepHit Hit;
        Map.World.SweepSphere(nullptr, nullptr, Hit, Start.X, Start.Y, Start.Z, Step.X, Step.Y, Step.Z, Radius);
        Map.Triangles.SweepSphere(Hit, Start.X, Start.Y, Start.Z, Step.X, Step.Y, Step.Z, Radius);
        Hits += Hit.Time <= 1.0f ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["hit%"] = 100.0 * double(Hits) / double(State.iterations());
    ReportMap(State, Map);
}
BENCHMARK(BM_WorldSweepSphereStep)->Arg(0)->Arg(20);

// The ground trace of a spawn or a landing: 50 units above a reference
// height down to 4,000 below it.
void BM_WorldGroundTrace(benchmark::State& State)
{
    FFullMap& Map = FFullMap::Get();
    if (!Map.World.Loaded())
    {
        State.SkipWithError("no full map beside the program");
        return;
    }
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FVector& Point = Map.Points[Next++ & 4095];
        const WorldCollision::FTraceHit Hit =
            Map.World.Sweep({Point.X, Point.Y, Point.Z + 50.0f}, {Point.X, Point.Y, Point.Z - 4000.0f}, nullptr, nullptr);
        Hits += Hit.bHit ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["hit%"] = 100.0 * double(Hits) / double(State.iterations());
    ReportMap(State, Map);
}
BENCHMARK(BM_WorldGroundTrace);

// Loading the full map's hulls (with the hub, owners and building list) and
// its triangle meshes, as the first query of a process does.
void BM_WorldLoadFullMap(benchmark::State& State)
{
    Log::SetSilenced(true);
    const std::string Hulls = (ProgramFolder() / "TerrainHeightMap.hulls.bin").string();
    const std::string Tris = (ProgramFolder() / "TerrainHeightMap.tris.bin").string();
    int32_t Placements = 0;
    double HeapMiB = 0;
    for (auto _ : State)
    {
        const size_t HeapBefore = mallinfo2().uordblks;
        auto Triangles = std::make_unique<FTriangleMeshCollisionState>(
            RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", Tris}}, "");
        auto World = std::make_unique<FWorldCollisionState>(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", Hulls}}, "",
                                                            Triangles.get());
        World->EnsureLoaded();
        Triangles->EnsureLoaded();
        Placements = World->InstanceCount();
        HeapMiB = double(mallinfo2().uordblks - HeapBefore) / 1048576.0;
        // The states' teardown is not part of the load.
        State.PauseTiming();
        World.reset();
        Triangles.reset();
        State.ResumeTiming();
    }
    if (Placements == 0) State.SkipWithError("no full map beside the program");
    State.counters["placements"] = Placements;
    // What the loaded world holds on the heap.
    State.counters["heap_MiB"] = HeapMiB;
}
BENCHMARK(BM_WorldLoadFullMap)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
