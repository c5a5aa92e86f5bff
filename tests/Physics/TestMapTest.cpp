#include "Physics/TestMap.h"

#include "Core/Log.h"
#include "Net/AllocationCounter.h"
#include "Physics/BakeFiles.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/WorldCollisionState.h"

#include <gtest/gtest.h>

#include <set>

namespace vorel
{
namespace
{

using namespace test;

// The generated small map, loaded by states of the test's own: its files
// agree with each other the way the loaders rely on.
struct FTestMapFixture : ::testing::Test
{
    FLogCapture Log;
    FTriangleMeshCollisionState Triangles{RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", TestMapPath("TerrainHeightMap.tris.bin")}},
                                          ""};
    FWorldCollisionState World{RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", TestMapPath("TerrainHeightMap.hulls.bin")}},
                               "", &Triangles};

    void SetUp() override
    {
        World.EnsureLoaded();
        Triangles.EnsureLoaded();
    }
};

TEST_F(FTestMapFixture, TheMapAndItsHubLoadWithTheCountsTheGeneratorGives)
{
    EXPECT_EQ(World.ShapeCount(), TestMapShapes + TestMapHubShapes);
    EXPECT_EQ(World.InstanceCount(), TestMapPlacements + TestMapHubPlacements);
    EXPECT_EQ(World.BaseInstanceCount(), TestMapPlacements);
    EXPECT_TRUE(Log.Contains("WorldCollision: loaded " + std::to_string(TestMapShapes) + " collision shape(s) placed " +
                             std::to_string(TestMapPlacements) + " time(s) from " +
                             TestMapPath("TerrainHeightMap.hulls.bin")));
    EXPECT_TRUE(Log.Contains("WorldCollision: + the Creative hub, " + std::to_string(TestMapHubPlacements) +
                             " placement(s) from " + TestMapPath("CreativeHub.hulls.bin") + "."));
    EXPECT_TRUE(Log.Contains(" world triangle(s) from " + TestMapPath("TerrainHeightMap.tris.bin") + "."));
    EXPECT_TRUE(Log.Contains(" placed shape(s) belong to map building actors ("));
    EXPECT_FALSE(Log.Contains("could not read"));
}

TEST_F(FTestMapFixture, EveryHullIsAClosedBody)
{
    const auto Snapshot = World.Current();
    for (size_t S = 0; S < Snapshot->Shapes.size(); ++S)
        for (const WorldCollision::Hull& Hull : Snapshot->Shapes[S].Hulls)
        {
            EXPECT_GE(Hull.Planes.size() / 4, 4u) << "shape " << S;
            EXPECT_GE(Hull.Body().Vertices.size(), 4u) << "shape " << S;
        }
}

TEST_F(FTestMapFixture, OwnersMatchInstancesAndBuildingsAreOwners)
{
    const std::vector<std::string> Owners = BakeFiles::ReadLines(TestMapPath("TerrainHeightMap.hullowners.txt"));
    ASSERT_EQ(Owners.size(), size_t(TestMapPlacements));
    const std::set<std::string> Known(Owners.begin(), Owners.end());
    const std::vector<std::string> Buildings = BakeFiles::ReadLines(TestMapPath("world.buildingactors.txt"));
    ASSERT_FALSE(Buildings.empty());
    for (const std::string& Building : Buildings) EXPECT_TRUE(Known.contains(Building)) << Building;

    // Each owner line is "level<TAB>actor", and its group holds its instance.
    for (size_t Index = 0; Index < Owners.size(); ++Index)
    {
        const size_t Tab = Owners[Index].find('\t');
        ASSERT_NE(Tab, std::string::npos) << Owners[Index];
        const auto Group = World.InstancesOwnedBy(Owners[Index].substr(0, Tab), Owners[Index].substr(Tab + 1));
        ASSERT_TRUE(Group.has_value());
        EXPECT_NE(std::find(Group->begin(), Group->end(), int32_t(Index)), Group->end());
    }
    EXPECT_TRUE(World.IsBuildingActorInstance(
        World.InstancesOwnedBy(Buildings[0].substr(0, Buildings[0].find('\t')),
                               Buildings[0].substr(Buildings[0].find('\t') + 1))->front()));
}

TEST_F(FTestMapFixture, EachPlacementStandsWhereItsBoxSays)
{
    // A ray down through the middle of each map placement's box meets the
    // world at or above the box's bottom.
    const auto Snapshot = World.Current();
    int32_t Met = 0;
    for (int32_t Index = 0; Index < TestMapPlacements; ++Index)
    {
        const auto [Min, Max] = World.InstanceBounds(Index);
        const FVector Middle{(Min.X + Max.X) / 2, (Min.Y + Max.Y) / 2, Max.Z + 100};
        const WorldCollision::FTraceHit Hit = World.Sweep(Middle, {Middle.X, Middle.Y, Min.Z - 100}, nullptr, nullptr);
        if (Hit.bHit && Hit.Location.Z >= Min.Z - 1) ++Met;
    }
    // Not every one: a turned or hollow shape may have nothing under its box's middle.
    EXPECT_GE(Met, TestMapPlacements * 3 / 4);
}

TEST_F(FTestMapFixture, WorldSweepsAllocateNothingOnceWarm)
{
    const auto Snapshot = World.Current();
    const auto Step = [&](int32_t Index, float Radius) {
        // A 100-unit step towards each placement's middle, from above it.
        const auto [Min, Max] = World.InstanceBounds(Index);
        FSweepHit Hit;
        World.SweepSphere(nullptr, nullptr, Hit, (Min.X + Max.X) / 2, (Min.Y + Max.Y) / 2, Max.Z + 50, 0, 0, -100,
                          Radius);
        Triangles.SweepSphere(Hit, (Min.X + Max.X) / 2, (Min.Y + Max.Y) / 2, Max.Z + 50, 0, 0, -100, Radius);
        return Hit.Time;
    };
    for (int32_t Index = 0; Index < World.InstanceCount(); ++Index) Step(Index, 20);
    const test::FAllocationScope Scope;
    float Sum = 0;
    for (int32_t Index = 0; Index < World.InstanceCount(); ++Index) Sum += Step(Index, Index % 2 ? 0.0f : 20.0f);
    EXPECT_EQ(Scope.Allocations(), 0);
    EXPECT_GT(Sum, 0);
}

} // namespace
} // namespace vorel
