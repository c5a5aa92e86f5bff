#include "Physics/CollisionTestKit.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/WorldCollisionState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FHullBakeBuilder;
using test::FTriangleBakeBuilder;

// A map of one box at the origin, an island of one box, and the triangle
// bakes alike, in one folder.
struct FThreadsFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string MapHulls;
    std::string IslandHulls;
    std::string MapTris;
    std::string IslandTris;
    FLogCapture Quiet;

    void SetUp() override
    {
        FHullBakeBuilder Map;
        const int32_t Box = Map.Box({-50, -50, -50}, {50, 50, 50});
        for (int I = 0; I < 64; ++I) Map.Place(Box, {float(I % 8) * 300, float(I / 8) * 300, 0});
        MapHulls = Folder.Write("TerrainHeightMap.hulls.bin", Map.Bytes());
        FHullBakeBuilder Island;
        Island.Place(Island.Box({-50, -50, -50}, {50, 50, 50}), {0, 0, 0});
        IslandHulls = Folder.Write("island.hulls.bin", Island.Bytes());
        MapTris = Folder.Write("TerrainHeightMap.tris.bin",
                               FTriangleBakeBuilder::Single({-100, -100, 0}, {100, -100, 0}, {0, 100, 0}).Bytes());
        IslandTris = Folder.Write("island.tris.bin",
                                  FTriangleBakeBuilder::Single({-100, -100, 0}, {100, -100, 0}, {0, 100, 0}).Bytes());
    }
};

TEST_F(FThreadsFixture, TheFirstQueriesOfManyThreadsLoadTheWorldOnce)
{
    FWorldCollisionState World(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", MapHulls}}, Folder.Path);
    std::atomic<int> Hits{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            // Every thread builds the hulls' bodies lazily on its first sweep.
            FSweepHit Hit;
            World.SweepSphere(nullptr, nullptr, Hit, 0, 0, 200, 0, 0, -400, 10);
            if (Hit.Time < 1.0f && World.InstanceCount() == 64) Hits.fetch_add(1);
        });
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(Hits.load(), 4);
}

TEST_F(FThreadsFixture, QueriesDuringIslandChangesSeeTheOldWorldOrTheNew)
{
    FTriangleMeshCollisionState Triangles(RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", MapTris}}, Folder.Path);
    FWorldCollisionState World(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", MapHulls}}, Folder.Path, &Triangles);
    World.EnsureLoaded();
    Triangles.EnsureLoaded();

    std::atomic<bool> Stop{false};
    std::atomic<int> Wrong{0};
    std::vector<std::thread> Readers;
    for (int T = 0; T < 3; ++T)
        Readers.emplace_back([&] {
            while (!Stop.load())
            {
                const int32_t Count = World.InstanceCount();
                if (Count != 64 && Count != 65) Wrong.fetch_add(1);
                // The base box is always there, the island's only sometimes.
                if (!World.Sweep({0, 0, 200}, {0, 0, -200}, nullptr, nullptr).bHit) Wrong.fetch_add(1);
                World.Sweep({100000, 0, 200}, {100000, 0, -200}, nullptr, nullptr);
                FSweepHit Hit;
                Triangles.SweepSphere(Hit, 100000, 0, 100, 0, 0, -200, 5);
                if (World.IsSolid({0, 0, 0}) != true) Wrong.fetch_add(1);
            }
        });
    for (int Round = 0; Round < 200; ++Round)
    {
        const bool bAdd = Round % 2 == 0;
        World.SetDynamic("island", bAdd ? std::optional(IslandHulls) : std::nullopt, 100000, 0, 0);
        Triangles.SetDynamic("island", bAdd ? std::optional(IslandTris) : std::nullopt, 100000, 0, 0);
    }
    Stop.store(true);
    for (std::thread& Reader : Readers) Reader.join();
    EXPECT_EQ(Wrong.load(), 0);
    EXPECT_EQ(World.InstanceCount(), 64);
}

} // namespace
} // namespace vorel
