#include "TestKit/WorldTestKit.h"

#include "Core/ClassArray.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "Game/Loot/ZorvOrvaneSupplyDropLlama.h"
#include "Game/Vehicles/ZorvOrvaneVehicle.h"
#include "Net/IpNetDriver.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/DynamicBodies.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/TerrainHeightMapState.h"
#include "Physics/TerrainWallsState.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/WorldCollisionState.h"
#include "World/Pawn.h"
#include "World/PlayerState.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace vorel;

std::string BesideProgram(const char* File) { return (ProgramFolder() / File).string(); }

// The generated full map beside the program, every static set loaded once by
// states of the bench's own, and the combined sweep over them.
struct FFullTerrain
{
    FTriangleMeshCollisionState Triangles{RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", BesideProgram("TerrainHeightMap.tris.bin")}},
                                          ""};
    FWorldCollisionState Hulls{RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", BesideProgram("TerrainHeightMap.hulls.bin")}}, "",
                               &Triangles};
    FComplexCollisionState Complex{RErederIzuravi{}, Hulls};
    FLandscapeCollisionState Landscape{
        RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", BesideProgram("TerrainHeightMap.landscape.bin")}}, ""};
    FTerrainWallsState Walls{RErederIzuravi{{"TERRAIN_HEIGHTMAP_WALLS", BesideProgram("TerrainHeightMap.walls.bin")}}, ""};
    FTerrainHeightMapState Grids{RErederIzuravi{{"TERRAIN_HEIGHTMAP", BesideProgram("TerrainHeightMap.bin")},
                                                {"TERRAIN_HEIGHTMAP_MESHES", BesideProgram("TerrainHeightMap.meshes.bin")}},
                                 "", &Landscape};
    FPhysicsWorldState Physics{RErederIzuravi{}, Hulls, Complex, Landscape, Triangles, Walls};
    // Where the sweeps start: random points of the drop square, each just
    // above the ground or the roof there.
    std::vector<FVector> Points;
    bool bLoaded = false;

    FFullTerrain()
    {
        Log::SetSilenced(true);
        Hulls.EnsureLoaded();
        Triangles.EnsureLoaded();
        bLoaded = Hulls.Loaded() && Complex.InEffect() && Landscape.ComponentCount() > 0 && Walls.SpanCount() > 0;
        std::mt19937 Random(11);
        std::uniform_real_distribution<float> Across(-110000.0f, 110000.0f);
        std::uniform_real_distribution<float> Above(10.0f, 200.0f);
        for (int I = 0; I < 4096; ++I)
        {
            const float X = 32256.0f + Across(Random);
            const float Y = -25600.0f + Across(Random);
            const FSweepHit Top = Physics.SweepStages(nullptr, nullptr, false, nullptr, X, Y, 30000, 0, 0, -40000, 0);
            Points.push_back({X, Y, (Top.Time <= 1.0f ? 30000.0f - Top.Time * 40000.0f : 0.0f) + Above(Random)});
        }
    }
    static FFullTerrain& Get()
    {
        static FFullTerrain Map;
        return Map;
    }
};

std::vector<FVector> RandomSteps(float Length)
{
    std::mt19937 Random(3);
    std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
    std::vector<FVector> Steps(1024);
    for (FVector& Step : Steps)
    {
        FVector D{Unit(Random), Unit(Random), Unit(Random) * 0.5f};
        const float Norm = std::sqrt(D.X * D.X + D.Y * D.Y + D.Z * D.Z);
        Step = {D.X * Length / Norm, D.Y * Length / Norm, D.Z * Length / Norm};
    }
    return Steps;
}

// One 100-unit step of a projectile of radius 5 through every static set:
// the convex hulls, or the complex meshes in place of the hulls they cover.
void BM_PhysicsWorldSweepStep(benchmark::State& State)
{
    FFullTerrain& Map = FFullTerrain::Get();
    if (!Map.bLoaded)
    {
        State.SkipWithError("no full map beside the program");
        return;
    }
    const bool bComplex = State.range(0) != 0;
    const std::vector<FVector> Steps = RandomSteps(100.0f);
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FVector& Start = Map.Points[Next & 4095];
        const FVector& Step = Steps[Next & 1023];
        ++Next;
        const FSweepHit Hit = Map.Physics.SweepStages(nullptr, nullptr, bComplex, nullptr, Start.X, Start.Y, Start.Z,
                                                      Step.X, Step.Y, Step.Z, 5.0f);
        Hits += Hit.Time <= 1.0f ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["hit%"] = 100.0 * double(Hits) / double(State.iterations());
}
BENCHMARK(BM_PhysicsWorldSweepStep)->ArgName("complex")->Arg(0)->Arg(1);

// The exact landscape's ground under a point, probed from high above.
void BM_LandscapeHeightAt(benchmark::State& State)
{
    FFullTerrain& Map = FFullTerrain::Get();
    if (!Map.bLoaded)
    {
        State.SkipWithError("no full map beside the program");
        return;
    }
    size_t Next = 0;
    int64_t Found = 0;
    for (auto _ : State)
    {
        const FVector& Point = Map.Points[Next++ & 4095];
        const std::optional<float> Ground = Map.Landscape.HeightAt(Point.X, Point.Y, Point.Z + 1000.0f);
        Found += Ground ? 1 : 0;
        benchmark::DoNotOptimize(Ground);
    }
    State.counters["found%"] = 100.0 * double(Found) / double(State.iterations());
}
BENCHMARK(BM_LandscapeHeightAt);

// The surface under a pawn's footprint (half size 48), as server movement
// asks it: both grids, the landscape's samples from the exact landscape.
void BM_SurfaceUnder(benchmark::State& State)
{
    FFullTerrain& Map = FFullTerrain::Get();
    if (!Map.bLoaded)
    {
        State.SkipWithError("no full map beside the program");
        return;
    }
    size_t Next = 0;
    for (auto _ : State)
    {
        const FVector& Point = Map.Points[Next++ & 4095];
        benchmark::DoNotOptimize(Map.Grids.GetSurfaceUnder(Point.X, Point.Y, 48.0f, Point.Z, 128.0f));
    }
}
BENCHMARK(BM_SurfaceUnder);

// One grid query with no reload check due: a lock, a coarse clock read and
// an index.
void BM_GridHeightNoReloadDue(benchmark::State& State)
{
    FFullTerrain& Map = FFullTerrain::Get();
    // The first query loads the grid.
    Map.Grids.PlacedMeshes.ReloadIfChanged();
    if (!Map.bLoaded || !Map.Grids.PlacedMeshes.IsLoaded())
    {
        State.SkipWithError("no full map beside the program");
        return;
    }
    size_t Next = 0;
    for (auto _ : State)
    {
        const FVector& Point = Map.Points[Next++ & 4095];
        benchmark::DoNotOptimize(Map.Grids.PlacedMeshes.Height(Point.X, Point.Y));
    }
}
BENCHMARK(BM_GridHeightNoReloadDue);

// A listening world holding Count network actors — vehicles, llamas and
// players spread over the drop square — for the moving-body sweep.
struct FBodiesWorld
{
    std::unique_ptr<UWorld> World = test::MakeWorldForTest();

    explicit FBodiesWorld(int32_t Count)
    {
        Log::SetSilenced(true);
        World->SetGameMode(FUrl{});
        World->InitializeActorsForPlay(test::LoopbackUrlForTest(), true);
        World->Listen();
        std::mt19937 Random(5);
        std::uniform_real_distribution<float> Across(-100000.0f, 100000.0f);
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            AActor* Actor = nullptr;
            switch (Index % 3)
            {
            case 0: Actor = World->SpawnActor<AZorvOrvaneVehicle>(GUClassArray::StaticClass<AZorvOrvaneVehicle>()); break;
            case 1:
                Actor = World->SpawnActor<AZorvOrvaneSupplyDropLlama>(GUClassArray::StaticClass<AZorvOrvaneSupplyDropLlama>());
                break;
            default:
            {
                auto* Pawn = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
                Pawn->PlayerState = World->SpawnActor<APlayerState>(GUClassArray::StaticClass<APlayerState>());
                Actor = Pawn;
            }
            }
            Actor->SetActorLocation(FVector{32256.0f + Across(Random), -25600.0f + Across(Random), 1000.0f});
        }
    }
    ~FBodiesWorld() { World->DisposeAsync().get(); }
};

// One 100-unit projectile step against every network actor of a world.
void BM_DynamicBodiesSweep(benchmark::State& State)
{
    FBodiesWorld Bodies(int32_t(State.range(0)));
    std::mt19937 Random(9);
    std::uniform_real_distribution<float> Across(-100000.0f, 100000.0f);
    std::vector<FVector> Starts(1024);
    for (FVector& Start : Starts) Start = {32256.0f + Across(Random), -25600.0f + Across(Random), 1000.0f};
    const std::vector<FVector> Steps = RandomSteps(100.0f);
    size_t Next = 0;
    int64_t Hits = 0;
    const size_t AllocationsBefore = mallinfo2().uordblks;
    for (auto _ : State)
    {
        const FVector& Start = Starts[Next & 1023];
        const FVector& Step = Steps[Next & 1023];
        ++Next;
        const FSweepHit Hit = FDynamicBodies::Sweep(*Bodies.World, nullptr, nullptr, Start.X, Start.Y, Start.Z, Step.X,
                                                    Step.Y, Step.Z, 5.0f, 96.0f);
        Hits += Hit.Actor != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["hit%"] = 100.0 * double(Hits) / double(State.iterations());
    State.counters["heap_growth_B"] = double(mallinfo2().uordblks) - double(AllocationsBefore);
    State.counters["actors"] = double(Bodies.World->NetDriver ? Bodies.World->NetDriver->GetNetworkObjects().Num() : 0);
}
BENCHMARK(BM_DynamicBodiesSweep)->Arg(100)->Arg(1000)->Arg(5000);

} // namespace
