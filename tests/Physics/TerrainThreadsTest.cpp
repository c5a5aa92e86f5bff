#include "Physics/CollisionTestKit.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/TerrainGroundTruthState.h"
#include "Physics/TerrainHeightMapState.h"
#include "Physics/TerrainWallsState.h"
#include "Physics/WorldCollisionState.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FComplexBakeBuilder;
using test::FHeightGridBuilder;
using test::FHullBakeBuilder;
using test::FLandscapeBakeBuilder;
using test::FWallBakeBuilder;

constexpr int32_t Readers = 3;

TEST(TerrainThreads, AGridRewrittenWhileThreadsQueryItIsNeverReadTorn)
{
    FCollisionTempFolder Folder;
    FLogCapture Quiet;
    const std::string Path = Folder.In("TerrainHeightMap.bin");
    // Two grids whose sizes and values go together.
    const std::vector<uint8_t> Small = FHeightGridBuilder::Filled(2, 2, 10).Bytes();
    const std::vector<uint8_t> Large = FHeightGridBuilder::Filled(60, 50, 20, 50).Bytes();
    Folder.Write("TerrainHeightMap.bin", Small);
    FTerrainHeightMapState State(RErederIzuravi{{"TERRAIN_HEIGHTMAP", Path},
                                                {"TERRAIN_HEIGHTMAP_MESHES", Folder.In("none.bin")},
                                                {"TERRAIN_RELOAD_CHECK_MS", "0"}},
                                 Folder.Path, nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<int64_t> Torn{0};
    std::atomic<int64_t> Seen[2] = {0, 0};
    std::vector<std::thread> Threads;
    for (int32_t T = 0; T < Readers; ++T)
        Threads.emplace_back([&] {
            while (!bStop.load())
            {
                const auto Cells = State.Landscape.Current();
                if (!Cells) continue;
                const bool bSmall = Cells->SizeX == 2;
                const int16_t Expected = bSmall ? 10 : 20;
                const bool bWhole = Cells->Heights.size() == size_t(Cells->SizeX) * size_t(Cells->SizeY) &&
                                    (bSmall ? Cells->SizeY == 2 && Cells->CellSize == 100.0f
                                            : Cells->SizeY == 50 && Cells->CellSize == 50.0f) &&
                                    std::all_of(Cells->Heights.begin(), Cells->Heights.end(),
                                                [&](int16_t H) { return H == Expected; });
                if (!bWhole) Torn.fetch_add(1);
                Seen[bSmall ? 0 : 1].fetch_add(1);
                const std::optional<float> Height = State.Landscape.Height(40, 40);
                if (Height && *Height != 10.0f && *Height != 20.0f) Torn.fetch_add(1);
                const std::optional<float> Best = State.Highest(State.Landscape, 40, 40, 100, 1000);
                if (Best && *Best != 10.0f && *Best != 20.0f) Torn.fetch_add(1);
            }
        });
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    for (int32_t Round = 0; std::chrono::steady_clock::now() < Until || Round < 20; ++Round)
    {
        // Written in place, as a bake is: a reader may meet the file half written.
        Folder.Write("TerrainHeightMap.bin", Round % 2 ? Small : Large);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bStop.store(true);
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(Torn.load(), 0);
    EXPECT_GT(Seen[0].load() + Seen[1].load(), 0);
}

TEST(TerrainThreads, IslandSetsChangeWhileThreadsSweepTheLandscape)
{
    FCollisionTempFolder Folder;
    FLogCapture Quiet;
    const std::string MapPath =
        Folder.Write("TerrainHeightMap.landscape.bin", FLandscapeBakeBuilder().Flat({0, 0, 0}, 3).Bytes());
    const std::string Low = Folder.Write("low.bin", FLandscapeBakeBuilder().Flat({0, 0, 0}, 3).Bytes());
    const std::string High = Folder.Write("high.bin", FLandscapeBakeBuilder().Flat({0, 0, 0}, 3, 100, 10).Bytes());
    FLandscapeCollisionState State(RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", MapPath}}, Folder.Path);
    std::atomic<bool> bStop{false};
    std::atomic<int64_t> Wrong{0};
    std::vector<std::thread> Threads;
    for (int32_t T = 0; T < Readers; ++T)
        Threads.emplace_back([&] {
            while (!bStop.load())
            {
                if (!State.HeightAt(100, 100, 100).has_value()) Wrong.fetch_add(1);
                const std::optional<float> Island = State.HeightAt(5100, 100, 100);
                if (Island && std::fabs(*Island - 30.0f) > 0.01f && std::fabs(*Island - 40.0f) > 0.01f)
                    Wrong.fetch_add(1);
            }
        });
    for (int32_t Round = 0; Round < 300; ++Round)
    {
        const std::optional<std::string> Path =
            Round % 3 == 0 ? std::optional<std::string>(Low) : (Round % 3 == 1 ? std::optional<std::string>(High) : std::nullopt);
        State.SetDynamic("plot", Path, 5000, 0, 30);
    }
    bStop.store(true);
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(Wrong.load(), 0);
}

TEST(TerrainThreads, TheRecorderCountsEveryMoveOfEveryWorld)
{
    FCollisionTempFolder Folder;
    FLogCapture Quiet;
    FTerrainHeightMapState Ground(RErederIzuravi{{"TERRAIN_HEIGHTMAP", Folder.In("none.bin")},
                                                 {"TERRAIN_HEIGHTMAP_MESHES", Folder.In("none2.bin")}},
                                  Folder.Path, nullptr);
    FTerrainGroundTruthState Recorder(RErederIzuravi{{"TERRAIN_GROUNDTRUTH", Folder.In("walked.txt")}}, Ground);
    constexpr int32_t Moves = 400;
    std::vector<std::unique_ptr<UWorld>> Worlds;
    for (int32_t T = 0; T < Readers; ++T) Worlds.push_back(test::MakeWorldForTest());
    std::vector<std::thread> Threads;
    for (int32_t T = 0; T < Readers; ++T)
        Threads.emplace_back([&, T] {
            for (int32_t Move = 0; Move < Moves; ++Move)
            {
                // Each thread walks its own row; every other move is a fall.
                Recorder.Record(*Worlds[size_t(T)], FVector{float(Move) * 100, float(T) * 1000, 96}, Move % 2 ? 3 : 1);
                Recorder.GetGroundHeight(float(Move) * 100, 0, 100);
                Recorder.GetGroundHeightUnder(float(Move) * 100, 0, 150, 100);
                if (Move % 50 == 0) Recorder.Tick(double(Move));
            }
        });
    for (std::thread& Thread : Threads) Thread.join();
    const TerrainGroundTruth::FSummary Summary = Recorder.Summary();
    EXPECT_EQ(Summary.Moves, int64_t(Readers) * Moves);
    EXPECT_EQ(Summary.Grounded, int64_t(Readers) * Moves / 2);
    EXPECT_EQ(Summary.Cells, int64_t(Readers) * Moves / 2);
    EXPECT_EQ(Summary.NoData, Readers * Moves / 2);
}

TEST(TerrainThreads, TheFirstQueriesOfManyThreadsLoadEachSetOnce)
{
    FCollisionTempFolder Folder;
    FHullBakeBuilder Hulls;
    Hulls.Place(Hulls.Box({-100, -100, -100}, {100, 100, 100}), {0, 0, 0});
    const std::string HullPath = Folder.Write("TerrainHeightMap.hulls.bin", Hulls.Bytes());
    FComplexBakeBuilder Complex;
    Complex.InstanceMesh = {Complex.Shell({-100, -100, -100}, {100, 100, 100}, 40)};
    Folder.Write("TerrainHeightMap.complex.bin", Complex.Bytes());
    FWallBakeBuilder Walls;
    Walls.Span(0, 0, 0, 100);
    const std::string WallPath = Folder.Write("TerrainHeightMap.walls.bin", Walls.Bytes());
    const std::string LandscapePath =
        Folder.Write("TerrainHeightMap.landscape.bin", FLandscapeBakeBuilder().Flat({-100, -100, -500}, 3).Bytes());

    FLogCapture Log;
    FWorldCollisionState World(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", HullPath}}, Folder.Path);
    FComplexCollisionState ComplexState(RErederIzuravi{}, World);
    FTerrainWallsState WallState(RErederIzuravi{{"TERRAIN_HEIGHTMAP_WALLS", WallPath}}, Folder.Path);
    FLandscapeCollisionState Landscape(RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", LandscapePath}}, Folder.Path);
    std::atomic<int32_t> Good{0};
    std::vector<std::thread> Threads;
    for (int32_t T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            FSweepHit Hit;
            ComplexState.SweepSphere(nullptr, Hit, -500, 0, 0, 1000, 0, 0, 5);
            const bool bComplex = Hit.Name == "complex world collision";
            const bool bWall = WallState.IsSolid({0, 0, 50}, 0);
            const bool bGround = Landscape.HeightAt(0, 0, 0).has_value();
            if (bComplex && bWall && bGround) Good.fetch_add(1);
        });
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(Good.load(), 4);
    EXPECT_EQ(Log.CountOf("FComplexCollision: 1 complex mesh(es)"), 1u);
    EXPECT_EQ(Log.CountOf("TerrainWalls: loaded"), 1u);
    EXPECT_EQ(Log.CountOf("FLandscapeCollision: 1 landscape heightfield component(s)"), 1u);
}

} // namespace
} // namespace vorel
