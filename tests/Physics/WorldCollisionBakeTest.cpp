#include "Physics/CollisionTestKit.h"
#include "Physics/WorldCollisionState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FHullBakeBuilder;

// A map bake in its own folder, loaded by a state of its own.
struct FBakeFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string MapPath = Folder.In("TerrainHeightMap.hulls.bin");

    void WriteMap(const FHullBakeBuilder& Bake) { Folder.Write("TerrainHeightMap.hulls.bin", Bake.Bytes()); }

    std::unique_ptr<FWorldCollisionState> Load(RErederIzuravi::FMap Extra = {})
    {
        Extra.emplace("TERRAIN_HEIGHTMAP_HULLS", MapPath);
        auto State = std::make_unique<FWorldCollisionState>(RErederIzuravi(std::move(Extra)), Folder.Path);
        State->EnsureLoaded();
        return State;
    }
};

std::vector<uint8_t> FromHex(std::string_view Text)
{
    std::vector<uint8_t> Bytes;
    int High = -1;
    for (const char C : Text)
    {
        const int Digit = C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
        if (Digit < 0) continue;
        if (High < 0)
            High = Digit;
        else
        {
            Bytes.push_back(uint8_t(High * 16 + Digit));
            High = -1;
        }
    }
    return Bytes;
}

// One shape, box (-1, -2, -3)..(1, 2, 3) with one hull of no planes, placed
// once at (100, 200, 300), turned 90 degrees about Z and scaled by 2.
constexpr std::string_view HandWrittenBake = "54 48 4D 48"   // "THMH"
                                             "01 00 00 00"   // one shape
                                             "00 00 80 BF  00 00 00 C0  00 00 40 C0" // box min
                                             "00 00 80 3F  00 00 00 40  00 00 40 40" // box max
                                             "01 00 00 00"   // one hull
                                             "00 00 00 00"   // of no planes
                                             "01 00 00 00"   // one instance
                                             "00 00 00 00"   // of shape 0
                                             "00 00 C8 42  00 00 48 43  00 00 96 43" // translation
                                             "00 00 00 00  00 00 00 00  F3 04 35 3F  F3 04 35 3F" // x y z w
                                             "00 00 00 40  00 00 00 40  00 00 00 40"; // scale

TEST_F(FBakeFixture, AHandWrittenBakeReadsFieldByField)
{
    const std::vector<uint8_t> Bytes = FromHex(HandWrittenBake);
    ASSERT_EQ(Bytes.size(), 88u);
    FHullBakeBuilder Builder(false);
    Builder.Shape({{-1, -2, -3}, {1, 2, 3}, std::vector<std::vector<float>>(1), {}, {}});
    Builder.Place(0, {100, 200, 300}, {0, 0, 0.70710677f, 0.70710677f}, {2, 2, 2});
    // The builder the other tests use writes the same bytes.
    EXPECT_EQ(Builder.Bytes(), Bytes);

    Folder.Write("TerrainHeightMap.hulls.bin", Bytes);
    FLogCapture Log;
    const auto World = Load();
    EXPECT_EQ(World->ShapeCount(), 1);
    EXPECT_EQ(World->InstanceCount(), 1);
    EXPECT_TRUE(Log.Contains("WorldCollision: loaded 1 collision shape(s) placed 1 time(s) from " + MapPath +
                             " (THMH: spheres and capsules as boxes)."));
    // The scaled box, turned: X spans ±4 and Y ±2 around the translation.
    const auto [Min, Max] = World->InstanceBounds(0);
    EXPECT_NEAR(Min.X, 96, 1e-3);
    EXPECT_NEAR(Max.X, 104, 1e-3);
    EXPECT_NEAR(Min.Y, 198, 1e-3);
    EXPECT_NEAR(Max.Y, 202, 1e-3);
    EXPECT_NEAR(Min.Z, 294, 1e-3);
    EXPECT_NEAR(Max.Z, 306, 1e-3);
    // A hull without planes holds every point of the box.
    EXPECT_TRUE(World->IsSolid({103, 201, 305}));
    EXPECT_FALSE(World->IsSolid({105, 201, 305}));
}

TEST_F(FBakeFixture, AnExactBakeCountsItsElements)
{
    FHullBakeBuilder Bake;
    Bake.Shape({{-10, -10, -10}, {10, 10, 10}, {}, {{0, 0, 0, 10}}, {{0, 0, -5, 0, 0, 5, 5}}});
    Bake.Place(0, {0, 0, 0});
    WriteMap(Bake);
    FLogCapture Log;
    const auto World = Load();
    EXPECT_TRUE(Log.Contains("placed 1 time(s) from " + MapPath + " (2 exact sphere/capsule element(s))."));
    ASSERT_EQ(World->Current()->Shapes.size(), 1u);
    EXPECT_EQ(World->Current()->Shapes[0].Spheres.size(), 1u);
    EXPECT_EQ(World->Current()->Shapes[0].Capsules.size(), 1u);
}

TEST(WorldCollisionGrid, CellsAreFloorsOf1024UnitSquares)
{
    const std::pair<float, int32_t> Cases[] = {
        {0.0f, 0}, {1023.9f, 0}, {1024.0f, 1}, {-0.5f, -1}, {-1024.0f, -1}, {-1024.5f, -2}, {3e38f, INT32_MAX}};
    for (const auto& [X, Cell] : Cases) EXPECT_EQ(FWorldCollisionGrid::CellOf(X), Cell) << X;
}

TEST_F(FBakeFixture, AnInstanceOverMoreThan256CellsIsTestedByEveryQuery)
{
    FHullBakeBuilder Bake;
    // 16 × 16 cells: indexed; 16 × 17: too many.
    Bake.Place(Bake.Box({0, 0, 0}, {16383, 16383, 10}), {0, 0, 0});
    Bake.Place(Bake.Box({0, 0, 0}, {16383, 17407, 10}), {0, 0, 100});
    WriteMap(Bake);
    FLogCapture Log;
    const auto World = Load();
    EXPECT_TRUE(Log.Contains(" (1 too large to index, tested every query)."));
    EXPECT_EQ(World->Current()->Unindexed, std::vector<int32_t>{1});
    // Both are still met.
    EXPECT_TRUE(World->IsSolid({8000, 8000, 5}));
    EXPECT_TRUE(World->IsSolid({8000, 8000, 105}));
    EXPECT_TRUE(World->Sweep({8000, 8000, 200}, {8000, 8000, 50}, nullptr, nullptr).bHit);
}

struct FHubFixture : FBakeFixture
{
    std::string HubPath = Folder.In("CreativeHub.hulls.bin");

    void WriteSmallMap()
    {
        FHullBakeBuilder Map;
        Map.Place(Map.Box({-10, -10, -10}, {10, 10, 10}), {0, 0, 0});
        WriteMap(Map);
    }
    static FHullBakeBuilder Hub()
    {
        // The hub's instance names its own first shape: a box of ±100.
        FHullBakeBuilder Hub;
        Hub.Place(Hub.Box({-100, -100, -100}, {100, 100, 100}), {5000, 0, 0});
        return Hub;
    }
};

TEST_F(FHubFixture, TheHubsShapesAreNumberedAfterTheMaps)
{
    WriteSmallMap();
    Folder.Write("CreativeHub.hulls.bin", Hub().Bytes());
    FLogCapture Log;
    const auto World = Load();
    EXPECT_EQ(World->ShapeCount(), 2);
    EXPECT_EQ(World->InstanceCount(), 2);
    EXPECT_EQ(World->BaseInstanceCount(), 1);
    EXPECT_TRUE(Log.Contains("WorldCollision: + the Creative hub, 1 placement(s) from " + HubPath + "."));
    // Only the hub's own box reaches 50 units out.
    EXPECT_TRUE(World->IsSolid({5050, 0, 0}));
}

TEST_F(FHubFixture, AHubOfAnotherMagicIsIgnored)
{
    WriteSmallMap();
    Folder.WriteText("CreativeHub.hulls.bin", "NOPE and more");
    FLogCapture Log;
    const auto World = Load();
    EXPECT_EQ(World->InstanceCount(), 1);
    EXPECT_TRUE(Log.Contains("WorldCollision: " + HubPath + " does not start with the 'THMH' or 'THMX' magic, ignoring"));
}

TEST_F(FHubFixture, AHubThatEndsEarlyLeavesTheMapAlone)
{
    WriteSmallMap();
    std::vector<uint8_t> Bytes = Hub().Bytes();
    Bytes.resize(Bytes.size() - 10);
    Folder.Write("CreativeHub.hulls.bin", Bytes);
    FLogCapture Log;
    const auto World = Load();
    // Nothing of the broken hub stays, and the map is published on its own.
    EXPECT_EQ(World->ShapeCount(), 1);
    EXPECT_EQ(World->InstanceCount(), 1);
    EXPECT_TRUE(World->IsSolid({0, 0, 0}));
    EXPECT_FALSE(World->IsSolid({5000, 0, 0}));
    EXPECT_TRUE(Log.Contains("WorldCollision: could not read " + HubPath + " (FBakeReadException: 1 instance record(s) of at "
                             "least 44 byte(s) each cannot fit in the 34 byte(s) left)."));
    EXPECT_TRUE(Log.Contains("WorldCollision: loaded 1 collision shape(s) placed 1 time(s) from " + MapPath));
}

TEST_F(FBakeFixture, ACountTooLargeForTheFileIsRefusedBeforeAnythingIsAllocated)
{
    // 2^31 - 1 shapes of at least 36 bytes would ask for far more memory than
    // the machine has: the count is checked against the bytes left first.
    Folder.Write("TerrainHeightMap.hulls.bin", test::FBakeBytesBuilder().Magic("THMX").Int(INT32_MAX).Int(0).Bytes);
    FLogCapture Log;
    const auto World = Load();
    EXPECT_FALSE(World->Loaded());
    EXPECT_TRUE(Log.Contains("WorldCollision: could not read " + MapPath +
                             " (FBakeReadException: 2147483647 shape record(s) of at least 36 byte(s) each cannot "
                             "fit in the 4 byte(s) left)."));
}

TEST_F(FBakeFixture, BrokenBakesAreReportedAndLeaveTheWorldEmpty)
{
    FHullBakeBuilder Good;
    Good.Place(Good.Box({-1, -1, -1}, {1, 1, 1}), {0, 0, 0});
    std::vector<uint8_t> WrongShape = Good.Bytes();
    WrongShape[WrongShape.size() - 44] = 3; // the instance names shape 3 of 1
    const std::pair<std::vector<uint8_t>, std::string> Cases[] = {
        {{'T', 'H'}, "does not start with the 'THMH' or 'THMX' magic, ignoring"},
        {test::FBakeBytesBuilder().Magic("THMH").Int(1).Bytes, "could not read"},
        {test::FBakeBytesBuilder().Magic("THMH").Int(1).Vector({}).Vector({}).Int(-1).Bytes,
         "(FBakeReadException: hull record count -1 is negative)."},
        {WrongShape, "(FBakeReadException: instance 0 names shape 3, and the file has 1)."},
    };
    for (const auto& [Bytes, Message] : Cases)
    {
        Folder.Write("TerrainHeightMap.hulls.bin", Bytes);
        FLogCapture Log;
        const auto World = Load();
        EXPECT_FALSE(World->Loaded()) << Message;
        EXPECT_TRUE(Log.Contains(Message)) << Log.Text();
    }
}

TEST_F(FBakeFixture, AMissingBakeNamesExactlyWhereItWasLookedFor)
{
    FLogCapture Log;
    const auto World = Load();
    EXPECT_FALSE(World->Loaded());
    EXPECT_EQ(World->InstanceCount(), 0);
    EXPECT_TRUE(Log.Contains("WorldCollision: no baked collision hulls found - looked in [" + MapPath +
                             "]. Bake one with TerrainHeightMapBaker --meshes --hulls."));
}

TEST_F(FBakeFixture, WithoutAConfiguredPathTheBakeIsLookedForBesideTheProgramThenHere)
{
    const FWorldCollisionState World(RErederIzuravi{}, "/opt/vorel");
    EXPECT_EQ(World.Paths(), (std::vector<std::string>{"/opt/vorel/TerrainHeightMap.hulls.bin",
                                                       "TerrainHeightMap.hulls.bin"}));
}

TEST_F(FBakeFixture, TheSwitchOffLoadsNothing)
{
    FHullBakeBuilder Bake;
    Bake.Place(Bake.Box({-1, -1, -1}, {1, 1, 1}), {0, 0, 0});
    WriteMap(Bake);
    FLogCapture Log;
    const auto World = Load({{"WORLD_HULL_COLLISION", "0"}});
    EXPECT_FALSE(World->Loaded());
    EXPECT_TRUE(Log.Contains("WorldCollision: WORLD_HULL_COLLISION=0 - the map's own collision shapes are not loaded."));
}

// Three placements owned by two actors (the owner lines differ in case only
// for the first), the third a shadow proxy.
struct FOwnersFixture : FBakeFixture
{
    void SetUp() override
    {
        FHullBakeBuilder Bake;
        const int32_t Box = Bake.Box({-10, -10, -10}, {10, 10, 10});
        Bake.Place(Box, {0, 0, 0}).Place(Box, {100, 0, 0}).Place(Box, {200, 0, 0});
        WriteMap(Bake);
    }
    void WriteOwners(std::string_view Text) { Folder.WriteText("TerrainHeightMap.hullowners.txt", Text); }
    std::string OwnersPath = Folder.In("TerrainHeightMap.hullowners.txt");
};

TEST_F(FOwnersFixture, OwnerLinesGroupInstancesIgnoringCase)
{
    WriteOwners("/Game/Town\tWall_1\r\n/game/town\twall_1\n/Game/Town\tShadowProxy_3\n");
    FLogCapture Log;
    const auto World = Load();
    EXPECT_EQ(World->InstancesOwnedBy("/GAME/TOWN", "WALL_1"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(World->InstancesOwnedBy("/Game/Town", "Nobody"), std::vector<int32_t>{});
    EXPECT_TRUE(Log.Contains("WorldCollision: 1 shadow-proxy shape(s) left out of sweeps."));
    EXPECT_TRUE(Log.Contains("WorldCollision: 3 instance owner(s) from " + OwnersPath + " (2 actor(s))."));
    // Sweeps pass through the shadow proxy; the inside test still finds it.
    EXPECT_FALSE(World->Sweep({200, 0, 100}, {200, 0, -100}, nullptr, nullptr).bHit);
    EXPECT_TRUE(World->Sweep({100, 0, 100}, {100, 0, -100}, nullptr, nullptr).bHit);
}

TEST_F(FOwnersFixture, AnOwnerFileOfAnotherBakeIsIgnored)
{
    WriteOwners("/Game/Town\tWall_1\n");
    FLogCapture Log;
    const auto World = Load();
    EXPECT_EQ(World->InstancesOwnedBy("/Game/Town", "Wall_1"), std::nullopt);
    EXPECT_TRUE(Log.Contains("WorldCollision: " + OwnersPath +
                             " has 1 owner(s) for 3 instance(s) - not from the same bake, ignored."));
}

TEST_F(FOwnersFixture, WithoutAnOwnerFileInstancesAreOwnedByNobody)
{
    FLogCapture Log;
    const auto World = Load();
    EXPECT_EQ(World->InstancesOwnedBy("/Game/Town", "Wall_1"), std::nullopt);
    EXPECT_TRUE(Log.Contains("WorldCollision: no instance owners (" + OwnersPath + ")"));
    EXPECT_FALSE(World->HasBuildingActors());
}

TEST_F(FOwnersFixture, BuildingActorsAreToldFromTheWorld)
{
    WriteOwners("/Game/Town\tHouse_1\n/Game/Town\tRock_2\n/Game/Town\tShadowProxy_3\n");
    const std::string ListPath = Folder.WriteText("world.buildingactors.txt", "/game/town\thouse_1\n");
    FLogCapture Log;
    const auto World = Load();
    EXPECT_TRUE(Log.Contains("WorldCollision: 2 of 3 placed shape(s) belong to map building actors (" + ListPath + ")."));
    // The shadow proxy counts with the buildings.
    EXPECT_TRUE(World->IsBuildingActorInstance(0));
    EXPECT_FALSE(World->IsBuildingActorInstance(1));
    EXPECT_TRUE(World->IsBuildingActorInstance(2));
    EXPECT_FALSE(World->IsBuildingActorInstance(3));
    EXPECT_FALSE(World->IsBuildingActorInstance(-1));
    // Only the rock is the world.
    EXPECT_FALSE(World->WorldOverlapsBox({-5, -5, -5}, {5, 5, 5}));
    EXPECT_TRUE(World->WorldOverlapsBox({95, -5, -5}, {105, 5, 5}));
    EXPECT_FALSE(World->WorldOverlapsBox({195, -5, -5}, {205, 5, 5}));
    // Both the house and the rock, when asked by index.
    const int32_t House[] = {0};
    EXPECT_TRUE(World->InstancesOverlapBox(House, {-5, -5, -5}, {5, 5, 5}));
}

TEST_F(FOwnersFixture, WithoutTheBuildingListNoBoxOverlapsTheWorld)
{
    WriteOwners("/Game/Town\tHouse_1\n/Game/Town\tRock_2\n/Game/Town\tRock_3\n");
    FLogCapture Log;
    const auto World = Load();
    EXPECT_TRUE(Log.Contains("WorldCollision: no " + Folder.Path + "/world.buildingactors.txt - structural world "
                             "support cannot tell map buildings from the world."));
    EXPECT_FALSE(World->WorldOverlapsBox({95, -5, -5}, {105, 5, 5}));
}

struct FIslandFixture : FBakeFixture
{
    void SetUp() override
    {
        FHullBakeBuilder Map;
        Map.Place(Map.Box({-10, -10, -10}, {10, 10, 10}), {0, 0, 0});
        WriteMap(Map);
        FHullBakeBuilder Island;
        Island.Place(Island.Box({-20, -20, -20}, {20, 20, 20}), {0, 0, 0});
        IslandPath = Folder.Write("island.hulls.bin", Island.Bytes());
        World = Load();
    }
    std::string IslandPath;
    std::unique_ptr<FWorldCollisionState> World;
};

TEST_F(FIslandFixture, AnIslandSetIsMovedByItsOffsetAndReplacedOrRemovedByKey)
{
    World->SetDynamic("island-1", IslandPath, 10000, 0, 50);
    EXPECT_EQ(World->InstanceCount(), 2);
    EXPECT_EQ(World->ShapeCount(), 2);
    EXPECT_TRUE(World->IsSolid({10015, 0, 65}));
    EXPECT_EQ(World->Current()->Instances[1].Translation, (FVector{10000, 0, 50}));

    // The same set again is neither read nor published again.
    const auto Before = World->Current();
    World->SetDynamic("island-1", IslandPath, 10000, 0, 50);
    EXPECT_EQ(World->Current(), Before);

    // Moved: replaced.
    World->SetDynamic("island-1", IslandPath, 20000, 0, 0);
    EXPECT_EQ(World->InstanceCount(), 2);
    EXPECT_FALSE(World->IsSolid({10015, 0, 65}));
    EXPECT_TRUE(World->IsSolid({20015, 0, 0}));

    // A path that names no file removes the set; an unknown key changes nothing.
    World->SetDynamic("island-1", Folder.In("gone.hulls.bin"), 0, 0, 0);
    EXPECT_EQ(World->InstanceCount(), 1);
    const auto Removed = World->Current();
    World->SetDynamic("island-2", std::nullopt, 0, 0, 0);
    EXPECT_EQ(World->Current(), Removed);
    EXPECT_TRUE(World->IsSolid({0, 0, 0}));
}

TEST_F(FIslandFixture, SetsAreReadInKeyOrderAfterTheBase)
{
    World->SetDynamic("b", IslandPath, 2000, 0, 0);
    World->SetDynamic("a", IslandPath, 1000, 0, 0);
    ASSERT_EQ(World->InstanceCount(), 3);
    EXPECT_EQ(World->Current()->Instances[1].Translation.X, 1000);
    EXPECT_EQ(World->Current()->Instances[2].Translation.X, 2000);
    // The base's snapshot grid was never touched by the rebuilds.
    EXPECT_TRUE(World->IsSolid({1000, 0, 0}));
}

TEST_F(FIslandFixture, ABrokenIslandIsReportedAndTheOthersStay)
{
    World->SetDynamic("a", IslandPath, 1000, 0, 0);
    const std::string Broken = Folder.Write("broken.hulls.bin", test::FBakeBytesBuilder().Magic("THMH").Int(5).Bytes);
    FLogCapture Log;
    World->SetDynamic("b", Broken, 0, 0, 0);
    EXPECT_TRUE(Log.Contains("WorldCollision: could not read " + Broken));
    EXPECT_EQ(World->InstanceCount(), 2);
    EXPECT_TRUE(World->IsSolid({1000, 0, 0}));
}

} // namespace
} // namespace vorel
