// The map's doors as the collision queries meet them: the door sweep that
// every combined sweep and AI path step makes (one far from every door, one
// across the map), placing the leaves, a door's placement lookup, and the
// wall set's lookup and first build. Read BM_BenchMatchTickSteady/100 with
// MAP_DOOR_LEAVES on and "0" beside these for what the leaves cost a tick.

#include "Core/Log.h"
#include "Data/DoorPlacements.h"
#include "Data/MapWalls.h"
#include "Game/Building/MapDoors.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

namespace
{

using namespace vorel;

// A 1,000-unit horizontal sweep far from every door: the common case.
void BM_MapDoorSweepFarFromDoors(benchmark::State& State)
{
    ZorvMapDoors::PlacedLeaves();
    ZorvMapDoors::FOpenDoors Open;
    const size_t HeapBefore = mallinfo2().uordblks;
    for (auto _ : State)
    {
        FSweepHit Hit;
        benchmark::DoNotOptimize(
            ZorvMapDoors::SweepSphere(nullptr, &Open, Hit, 200000.0f, 200000.0f, 100.0f, 1000.0f, 0.0f, 0.0f, 34.0f));
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["heap_growth_B"] = double(mallinfo2().uordblks) - double(HeapBefore);
}
BENCHMARK(BM_MapDoorSweepFarFromDoors);

// A 28,000 by 28,000 diagonal through the middle of the map.
void BM_MapDoorSweepDiagonal(benchmark::State& State)
{
    ZorvMapDoors::PlacedLeaves();
    ZorvMapDoors::FOpenDoors Open;
    int64_t Hits = 0;
    for (auto _ : State)
    {
        FSweepHit Hit;
        Hits += ZorvMapDoors::SweepSphere(nullptr, &Open, Hit, 18000.0f, -39600.0f, 500.0f, 28000.0f, 28000.0f, 0.0f,
                                          34.0f);
        benchmark::DoNotOptimize(Hit);
    }
    State.counters["hit%"] = 100.0 * double(Hits) / double(State.iterations());
}
BENCHMARK(BM_MapDoorSweepDiagonal)->Unit(benchmark::kMicrosecond);

// Placing the compiled table's leaves (what the warm-up pays once).
void BM_MapDoorsBuild(benchmark::State& State)
{
    Log::SetSilenced(true);
    for (auto _ : State) benchmark::DoNotOptimize(ZorvMapDoors::Build());
}
BENCHMARK(BM_MapDoorsBuild)->Unit(benchmark::kMillisecond);

// A door's placement by name: the scan of every row.
void BM_DoorPlacementNearest(benchmark::State& State)
{
    const ZorvDoorPlacements::FWallRow& Row = ZorvDoorPlacements::Rows()[ZorvDoorPlacements::Rows().size() / 2];
    const std::string Name(Row.Name);
    for (auto _ : State) benchmark::DoNotOptimize(ZorvDoorPlacements::Nearest(Name, FVector{Row.X, Row.Y, Row.Z}));
}
BENCHMARK(BM_DoorPlacementNearest)->Unit(benchmark::kMicrosecond);

// The wall test of a prop's path: a wall, and a path that is none.
void BM_MapWallsIsBuildingWall(benchmark::State& State)
{
    const std::string_view Key = ZorvMapWalls::KeyList()[ZorvMapWalls::KeyList().size() / 3];
    const std::string Level(Key.substr(0, Key.find('.')));
    const std::vector<std::string> Paths = {
        "/Game/Vorel/Maps/Sublevels/" + Level + "." + Level + ":PersistentLevel." + std::string(Key.substr(Key.find('.') + 1)),
        "/Game/Vorel/Maps/Sublevels/" + Level + "." + Level + ":PersistentLevel.Prop_Crate_17"};
    size_t Next = 0;
    for (auto _ : State) benchmark::DoNotOptimize(ZorvMapWalls::IsBuildingWall(Paths[Next++ & 1]));
}
BENCHMARK(BM_MapWallsIsBuildingWall);

// Filling a set from the key list, as the first lookup of the process does.
void BM_MapWallsFirstBuild(benchmark::State& State)
{
    for (auto _ : State) benchmark::DoNotOptimize(FMapWallKeys(ZorvMapWalls::KeyList()).Num());
}
BENCHMARK(BM_MapWallsFirstBuild)->Unit(benchmark::kMillisecond);

} // namespace
