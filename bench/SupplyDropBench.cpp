// The supply drops' hot path: what stops a falling crate, asked once per
// server-moved crate per tick and per landed crate four times a second,
// among 10,000 registered player-built pieces on a match with 100 players.
// The registry's cell lookup against the walk over every piece (same answers).

#include "BenchMatchRig.h"

#include "Core/Class.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Loot/SupplyDrops.h"
#include "Physics/TerrainHeightMap.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

namespace vorel
{
namespace
{

constexpr std::string_view FloorPath = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C";

// The first point from the landscape's middle outwards above the sea.
FVector LandPoint()
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 0.0f, MaxY = 0.0f;
    TerrainHeightMap::Landscape().Extent(MinX, MinY, MaxX, MaxY);
    const float CX = (MinX + MaxX) * 0.5f;
    const float CY = (MinY + MaxY) * 0.5f;
    for (float Step = 0.0f; Step < (MaxX - MinX) * 0.5f; Step += 1000.0f)
        if (const std::optional<float> Land = TerrainHeightMap::LandscapeAt(CX + Step, CY); Land && *Land > 100.0f)
            return FVector{CX + Step, CY, *Land};
    return FVector{CX, CY, 0.0f};
}

// A 100 by 100 field of floors, one storey apart in four layers, 1000 above the land.
void PlacePieces(UWorld& World, const FVector& Centre)
{
    UClass* FloorClass = ABuildingActor::ClassForPath(FloorPath);
    BuildingStructuralSupportSystem& Support = World.GetSubsystem<BuildingStructuralSupportSystem>();
    for (int32_t X = 0; X < 100; ++X)
        for (int32_t Y = 0; Y < 100; ++Y)
        {
            ABuildingActor* Piece = World.SpawnActor<ABuildingActor>(FloorClass);
            Piece->InitializeFromClass(*FloorClass);
            Piece->Location = FVector{Centre.X + float(X - 50) * 512.0f, Centre.Y + float(Y - 50) * 512.0f,
                                      Centre.Z + 1000.0f + float((X + Y) % 4) * 384.0f};
            Support.Register(*Piece, false, true);
        }
}

void FirstStopBench(benchmark::State& State, bool bWalkAll)
{
    Log::SetSilenced(true);
    UWorld World;
    const auto Players = bench::StartBenchMatch(World, 100);
    const FVector Centre = LandPoint();
    PlacePieces(World, Centre);
    // Crates over the field at the heights of one falling step (8 units).
    std::vector<FVector> Points;
    for (int32_t Index = 0; Index < 64; ++Index)
        Points.push_back(FVector{Centre.X + float(Index % 8 - 4) * 1300.0f + 37.0f,
                                 Centre.Y + float(Index / 8 - 4) * 1300.0f + 91.0f,
                                 Centre.Z + 900.0f + float(Index % 5) * 400.0f});
    size_t Next = 0;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        const FVector& At = Points[Next++ % Points.size()];
        const ZorvSupplyDrops::FStop Stop = bWalkAll ? ZorvSupplyDrops::FirstStopWalkingEveryPiece(World, At, At.Z, At.Z - 8.0f)
                                                     : ZorvSupplyDrops::FirstStop(World, At, At.Z, At.Z - 8.0f);
        Hits += Stop.bHit;
        benchmark::DoNotOptimize(Stop);
    }
    State.counters["pieces"] = double(World.GetSubsystem<BuildingStructuralSupportSystem>().Registered.Num());
    State.counters["hit_share"] = benchmark::Counter(double(Hits), benchmark::Counter::kAvgIterations);
}

void BM_SupplyDropFirstStop(benchmark::State& State) { FirstStopBench(State, false); }
BENCHMARK(BM_SupplyDropFirstStop)->Unit(benchmark::kMicrosecond);

void BM_SupplyDropFirstStopWalkingEveryPiece(benchmark::State& State) { FirstStopBench(State, true); }
BENCHMARK(BM_SupplyDropFirstStopWalkingEveryPiece)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorel
