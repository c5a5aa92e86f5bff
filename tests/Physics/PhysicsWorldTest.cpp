#include "TestKit/BuildingSupportTestKit.h"
#include "Physics/CollisionTestKit.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/TerrainWallsState.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/WorldCollisionState.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/MapProps.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FComplexBakeBuilder;
using test::FHullBakeBuilder;
using test::FLandscapeBakeBuilder;
using test::FTriangleBakeBuilder;
using test::FWallBakeBuilder;

// Every static set over a folder of its own:
// - hull 0, a box of 200 at the origin, covered by a shell with a window of 80 in its −X wall;
// - hull 1, the same box at (0, 1000, 0), uncovered, with a triangle on the plane of its −X face;
// - flat landscape at z −500 from −2000 to 2000;
// - baked wall columns of 100 at (0, 1000) and (0, 2000), z −1000 to 1000.
struct FPhysicsWorldFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    FLogCapture Quiet;
    std::unique_ptr<FTriangleMeshCollisionState> Triangles;
    std::unique_ptr<FWorldCollisionState> Hulls;
    std::unique_ptr<FComplexCollisionState> Complex;
    std::unique_ptr<FLandscapeCollisionState> Landscape;
    std::unique_ptr<FTerrainWallsState> Walls;

    void SetUp() override
    {
        FHullBakeBuilder HullBake;
        const int32_t Box = HullBake.Box({-100, -100, -100}, {100, 100, 100});
        HullBake.Place(Box, {0, 0, 0}).Place(Box, {0, 1000, 0});
        const std::string HullPath = Folder.Write("TerrainHeightMap.hulls.bin", HullBake.Bytes());
        FComplexBakeBuilder ComplexBake;
        ComplexBake.InstanceMesh = {ComplexBake.Shell({-100, -100, -100}, {100, 100, 100}, 40), -1};
        Folder.Write("TerrainHeightMap.complex.bin", ComplexBake.Bytes());
        const std::string TrisPath = Folder.Write(
            "TerrainHeightMap.tris.bin",
            FTriangleBakeBuilder::Single({-100, 900, -100}, {-100, 1100, -100}, {-100, 1000, 100}).Bytes());
        const std::string LandscapePath = Folder.Write("TerrainHeightMap.landscape.bin",
                                                       FLandscapeBakeBuilder().Flat({-2000, -2000, -500}, 41).Bytes());
        FWallBakeBuilder WallBake;
        WallBake.Width = 1;
        WallBake.Height = 41;
        WallBake.Span(0, 10, -1000, 1000).Span(0, 20, -1000, 1000);
        const std::string WallPath = Folder.Write("TerrainHeightMap.walls.bin", WallBake.Bytes());

        Triangles = std::make_unique<FTriangleMeshCollisionState>(RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", TrisPath}},
                                                                  Folder.Path);
        Hulls = std::make_unique<FWorldCollisionState>(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", HullPath}},
                                                       Folder.Path, Triangles.get());
        Landscape = std::make_unique<FLandscapeCollisionState>(
            RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", LandscapePath}}, Folder.Path);
        Walls = std::make_unique<FTerrainWallsState>(RErederIzuravi{{"TERRAIN_HEIGHTMAP_WALLS", WallPath}}, Folder.Path);
    }
    // The complex meshes under settings of their own ("PROJECTILE_COMPLEX" 0, another bake).
    std::unique_ptr<FPhysicsWorldState> Make(FSettingPairs Process = {}, FSettingPairs ComplexSettings = {})
    {
        Complex = std::make_unique<FComplexCollisionState>(RErederIzuravi(RErederIzuravi::FMap(
                                                               ComplexSettings.begin(), ComplexSettings.end())),
                                                           *Hulls);
        return std::make_unique<FPhysicsWorldState>(
            RErederIzuravi(RErederIzuravi::FMap(Process.begin(), Process.end())), *Hulls, *Complex, *Landscape,
            *Triangles, *Walls);
    }
};

// Along +X from x −500 at (Y, Z), 1000 long, radius 5.
FSweepHit AlongX(FPhysicsWorldState& State, UWorld* World, bool bComplex, float Y, float Z = 0,
                 const ZorvMapProps::FDestroyedShapes* Destroyed = nullptr)
{
    return State.SweepStages(World, nullptr, bComplex, Destroyed, -500, Y, Z, 1000, 0, 0, 5);
}

TEST_F(FPhysicsWorldFixture, AWindowIsShutToTheHullsAndOpenToTheComplexMeshes)
{
    const auto State = Make();
    const FSweepHit Hull = AlongX(*State, nullptr, false, 0);
    EXPECT_EQ(Hull.Name, "world collision");
    EXPECT_NEAR(Hull.Time, 395.0f / 1000.0f, 1e-4f);
    const FSweepHit Window = AlongX(*State, nullptr, true, 0);
    EXPECT_EQ(Window.Name, "complex world collision");
    EXPECT_NEAR(Window.Time, 595.0f / 1000.0f, 1e-4f);
    // Beside the window the wall of the shell stops it where the hull would.
    EXPECT_NEAR(AlongX(*State, nullptr, true, 70, 70).Time, 395.0f / 1000.0f, 1e-4f);
    // The public sweep runs the same stages.
    EXPECT_EQ(State->SweepSphere(nullptr, nullptr, true, -500, 0, 0, 1000, 0, 0, 5), Window);
}

TEST_F(FPhysicsWorldFixture, WithoutAnAcceptedComplexBakeTheComplexSweepIsTheConvexOne)
{
    FComplexBakeBuilder Other;
    Other.InstanceMesh = {0, 0, 0};
    Other.Shell({-100, -100, -100}, {100, 100, 100}, 40);
    const std::string Rejected = Folder.Write("rejected.complex.bin", Other.Bytes());
    const std::vector<FSettingPairs> Cases = {
        {{"PROJECTILE_COMPLEX", "0"}},
        {{"TERRAIN_HEIGHTMAP_COMPLEX", Rejected}},
    };
    for (const FSettingPairs& Settings : Cases)
    {
        const auto State = Make({}, Settings);
        for (const float Y : {0.0f, 1000.0f})
            EXPECT_EQ(AlongX(*State, nullptr, true, Y), AlongX(*State, nullptr, false, Y)) << Settings[0].first;
        EXPECT_EQ(AlongX(*State, nullptr, true, 0).Name, "world collision");
    }
    std::filesystem::remove(Folder.In("TerrainHeightMap.complex.bin"));
    const auto Missing = Make();
    EXPECT_EQ(AlongX(*Missing, nullptr, true, 0), AlongX(*Missing, nullptr, false, 0));
}

TEST_F(FPhysicsWorldFixture, ADestroyedPropsShapesAreSkippedByTheHullsAndByTheComplexMeshes)
{
    const auto State = Make();
    const ZorvMapProps::FDestroyedShapes Destroyed{{0}};
    for (const bool bComplex : {false, true})
    {
        SCOPED_TRACE(bComplex);
        EXPECT_EQ(AlongX(*State, nullptr, bComplex, 70, 70, &Destroyed).Time, FSweepHit::NoHitTime);
        // Other shapes still block.
        EXPECT_EQ(AlongX(*State, nullptr, bComplex, 1000, 0, &Destroyed).Name, "world collision");
    }
    // Without a map-prop state no prop is destroyed: the world's sweep leaves nothing out.
    const auto World = test::MakeWorldForTest();
    EXPECT_EQ(State->SweepSphere(World.get(), nullptr, true, -500, 70, 70, 1000, 0, 0, 5).Name,
              "complex world collision");
}

// In a match world the player builds are a stage of their own: a wall
// registered there stops the sweep and labels it, and the actor left out is
// left out of them too.
TEST_F(FPhysicsWorldFixture, APlayerBuildInAMatchWorldStopsTheSweep)
{
    const auto State = Make();
    const auto World = test::MakeWorldForTest();
    // Its hull across the path: Y 2742..2758, X -256..256.
    ABuildingActor* Wall = test::PlacePiece(*World, test::PiecePath("W", 1, "Solid"), {0, 2750, 0});
    const auto Along = [&](UWorld* In, const AActor* Ignore) {
        return State->SweepSphere(In, Ignore, false, 0, 2700, 100, 0, 1000, 0, 5);
    };
    const FSweepHit Hit = Along(World.get(), nullptr);
    EXPECT_EQ(Hit.Name, "a build");
    EXPECT_EQ(Hit.Actor, Wall);
    EXPECT_NEAR(Hit.Time, 0.037f, 1e-4f);
    EXPECT_EQ(Along(World.get(), Wall).Time, FSweepHit::NoHitTime);
    EXPECT_EQ(Along(nullptr, nullptr).Time, FSweepHit::NoHitTime) << "no world, no builds";
}

TEST_F(FPhysicsWorldFixture, TheStagesRunInOrderAndATieStaysWithTheEarlierOne)
{
    const auto State = Make();
    // The hull's −X face and the triangle on its plane are met at once: the hulls ran first.
    const FSweepHit Tie = AlongX(*State, nullptr, false, 1000);
    EXPECT_EQ(Tie.Name, "world collision");
    EXPECT_NEAR(Tie.Time, 395.0f / 1000.0f, 1e-4f);
    // Straight down beside the buildings: the landscape.
    const FSweepHit Ground = State->SweepStages(nullptr, nullptr, false, nullptr, 500, 500, 0, 0, 0, -1000, 10);
    EXPECT_EQ(Ground.Name, "the landscape");
    EXPECT_NEAR(Ground.Time, 490.0f / 1000.0f, 1e-4f);
    // Nothing at all.
    EXPECT_EQ(State->SweepStages(nullptr, nullptr, true, nullptr, 500, 500, 0, 0, 0, 100, 10), FSweepHit{});
}

TEST_F(FPhysicsWorldFixture, AStartInsideAHullIsAnOverlapThatNoBakedWallReplaces)
{
    const auto World = test::MakeWorldForTest({{"PHYSICS_VOXEL_WALLS", "1"}});
    const auto State = Make();
    const FSweepHit Inside = State->SweepStages(World.get(), nullptr, false, nullptr, 0, 1000, 0, 0, 0, 100, 5);
    EXPECT_TRUE(Inside.bStartPenetrating);
    EXPECT_EQ(Inside.Time, 0.0f);
    EXPECT_EQ(Inside.Name, "world collision");
    EXPECT_GT(Inside.PenetrationDepth, 0.0f);
}

TEST_F(FPhysicsWorldFixture, BakedWallsAreSweptOnlyWhenSwitchedOnExactly)
{
    const auto State = Make({{"PHYSICS_VOXEL_WALLS", "1"}});
    const struct
    {
        const char* What;
        std::optional<std::string> Setting;
        bool bWall;
    } Cases[] = {{"unset", std::nullopt, false}, {"\"true\"", "true", false}, {"\"0\"", "0", false},
                 {"\"1\"", "1", true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const auto World = Case.Setting ? test::MakeWorldForTest({{"PHYSICS_VOXEL_WALLS", *Case.Setting}})
                                        : test::MakeWorldForTest();
        const FSweepHit Hit = AlongX(*State, World.get(), false, 2000);
        if (!Case.bWall)
        {
            EXPECT_EQ(Hit.Time, FSweepHit::NoHitTime);
            continue;
        }
        // The samples every 50 enter column 0 at x −50; the last free one is −100.
        EXPECT_EQ(Hit.Name, "a baked wall");
        EXPECT_EQ(Hit.Actor, nullptr);
        EXPECT_NEAR(Hit.Time, 0.4f, 1e-6f);
        EXPECT_EQ(Hit.Normal, (FVector{0, 0, 1}));
        EXPECT_EQ(Hit.Location, (FVector{-100, 2000, 0}));
        EXPECT_FALSE(Hit.bStartPenetrating);
    }
    // Without a world the process settings decide.
    EXPECT_EQ(AlongX(*State, nullptr, false, 2000).Name, "a baked wall");
    EXPECT_EQ(AlongX(*Make(), nullptr, false, 2000).Time, FSweepHit::NoHitTime);
}

TEST_F(FPhysicsWorldFixture, ABakedWallAtTheVeryStartStopsTheSweepAtTimeZeroWithoutAnOverlap)
{
    const auto State = Make({{"PHYSICS_VOXEL_WALLS", "1"}});
    const FSweepHit Hit = State->SweepStages(nullptr, nullptr, false, nullptr, -60, 2000, 0, 500, 0, 0, 5);
    EXPECT_EQ(Hit.Name, "a baked wall");
    EXPECT_EQ(Hit.Time, 0.0f);
    EXPECT_FALSE(Hit.bStartPenetrating);
    EXPECT_EQ(Hit.Location, (FVector{-60, 2000, 0}));
}

} // namespace
} // namespace vorel
