#include "Physics/CollisionTestKit.h"
#include "Physics/TriangleMeshCollisionState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FTriangleBakeBuilder;

struct FTrianglesFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string MapPath = Folder.In("TerrainHeightMap.tris.bin");

    std::unique_ptr<FTriangleMeshCollisionState> Load(const FTriangleBakeBuilder& Bake)
    {
        Folder.Write("TerrainHeightMap.tris.bin", Bake.Bytes());
        return LoadWritten();
    }
    std::unique_ptr<FTriangleMeshCollisionState> LoadWritten()
    {
        auto State = std::make_unique<FTriangleMeshCollisionState>(
            RErederIzuravi{{"TERRAIN_HEIGHTMAP_TRIS", MapPath}}, Folder.Path);
        State->EnsureLoaded();
        return State;
    }
};

FSweepHit Down(FTriangleMeshCollisionState& State, float X, float Y, float Radius = 0, float Z = 100)
{
    FSweepHit Hit;
    State.SweepSphere(Hit, X, Y, Z, 0, 0, -2 * Z, Radius);
    return Hit;
}

// One mesh of one triangle, (0, 0, 0), (10, 0, 0), (0, 10, 0), placed once
// at (1000, 0, 5) and scaled by 2.
constexpr uint8_t HandWritten[] = {
    'T', 'H', 'M', 'T', 1, 0, 0, 0, // one mesh
    3, 0, 0, 0,                     // of three vertices
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0x20, 0x41, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0x20, 0x41, 0, 0, 0, 0,
    3, 0, 0, 0,                     // and three indices
    0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,
    1, 0, 0, 0,                     // one instance
    0, 0, 0, 0,                     // of mesh 0
    0, 0, 0x7A, 0x44, 0, 0, 0, 0, 0, 0, 0xA0, 0x40,       // translation
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F, // rotation
    0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x40,          // scale
};

TEST_F(FTrianglesFixture, AHandWrittenBakeReadsFieldByField)
{
    const std::vector<uint8_t> Bytes(std::begin(HandWritten), std::end(HandWritten));
    FTriangleBakeBuilder Builder = FTriangleBakeBuilder::Single({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    Builder.Instances[0] = {0, {1000, 0, 5}, {0, 0, 0, 1}, {2, 2, 2}};
    EXPECT_EQ(Builder.Bytes(), Bytes);

    Folder.Write("TerrainHeightMap.tris.bin", Bytes);
    FLogCapture Log;
    const auto State = LoadWritten();
    EXPECT_TRUE(Log.Contains("FTriangleMeshCollision: 1 complex-as-simple mesh(es) placed 1 time(s) - 1 world "
                             "triangle(s) from " + MapPath + "."));
    const FSweepHit Hit = Down(*State, 1015, 4);
    EXPECT_EQ(Hit.Name, "complex collision");
    EXPECT_NEAR(Hit.Time, 95.0f / 200.0f, 1e-5);
    // The scaled triangle reaches x = 1020; beyond its hypotenuse, nothing.
    EXPECT_EQ(Down(*State, 1017, 4).Time, FSweepHit::NoHitTime);
}

TEST_F(FTrianglesFixture, WholeTriplesOnlyAndEachInstanceOnce)
{
    FTriangleBakeBuilder Bake;
    // Seven indices: two triangles, the last index ignored.
    const int32_t Quad = Bake.Mesh({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, {0, 1, 2, 0, 2, 3, 1});
    Bake.Place(Quad, {0, 0, 0}).Place(Quad, {0, 0, 50});
    FLogCapture Log;
    const auto State = Load(Bake);
    EXPECT_TRUE(Log.Contains("1 complex-as-simple mesh(es) placed 2 time(s) - 4 world triangle(s) from"));
    // The upper copy is met first, on either half of the quad.
    EXPECT_NEAR(Down(*State, 80, 20).Time, 0.25f, 1e-5);
    EXPECT_NEAR(Down(*State, 20, 80).Time, 0.25f, 1e-5);
}

TEST_F(FTrianglesFixture, TheHubsTrianglesJoinTheMapsAndTheCountsSayWhose)
{
    FTriangleBakeBuilder Map;
    Map.Place(Map.Mesh({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {0, 1, 2}), {0, 0, 0}).Place(0, {500, 0, 0});
    const std::string HubPath = Folder.Write(
        "CreativeHub.tris.bin", FTriangleBakeBuilder::Single({-1000, -1000, 0}, {1000, -1000, 0}, {0, 1000, 0}).Bytes());
    FLogCapture Log;
    const auto State = Load(Map);
    EXPECT_TRUE(Log.Contains("FTriangleMeshCollision: + the Creative hub, 1 triangle(s) from " + HubPath + "."));
    // Meshes and placements are the map's; the triangles include the hub's.
    EXPECT_TRUE(Log.Contains("1 complex-as-simple mesh(es) placed 2 time(s) - 3 world triangle(s) from " + MapPath));
    EXPECT_NE(Down(*State, -500, -500).Time, FSweepHit::NoHitTime);
}

TEST_F(FTrianglesFixture, ATriangleOverMoreThan1024CellsIsTestedByEverySweep)
{
    FTriangleBakeBuilder Bake;
    // 32 × 32 cells of 512 units: indexed; 33 × 32: too many.
    Bake.Place(Bake.Mesh({{0, 0, 0}, {16383, 0, 0}, {0, 16383, 0}}, {0, 1, 2}), {0, 0, 0});
    Bake.Place(Bake.Mesh({{0, 0, 10}, {16895, 0, 10}, {0, 16383, 10}}, {0, 1, 2}), {0, 0, 0});
    FLogCapture Log;
    const auto State = Load(Bake);
    EXPECT_TRUE(Log.Contains(" - 2 world triangle(s) from " + MapPath + " (1 too large to index)."));
    EXPECT_NEAR(Down(*State, 100, 100).Time, 0.45f, 1e-5);
    // A triangle over four cells (x 100..600, y -10..10) is met from each of them.
    FTriangleBakeBuilder Thin;
    Thin.Place(Thin.Mesh({{100, -10, 0}, {600, -10, 0}, {100, 10, 0}}, {0, 1, 2}), {0, 0, 0});
    const auto ThinState = Load(Thin);
    EXPECT_NE(Down(*ThinState, 110, -5).Time, FSweepHit::NoHitTime);
    EXPECT_NE(Down(*ThinState, 110, 5).Time, FSweepHit::NoHitTime);
    EXPECT_NE(Down(*ThinState, 520, -8).Time, FSweepHit::NoHitTime);
}

TEST_F(FTrianglesFixture, ASweepOverMoreThan40000CellsSkipsTheIndexedTriangles)
{
    // A small triangle under the middle of a sphere so wide that its box
    // covers 200 × 200 cells; moved half a cell along X, 201 × 200.
    FTriangleBakeBuilder Bake;
    Bake.Place(Bake.Mesh({{-1000, -1000, 0}, {1000, -1000, 0}, {0, 1000, 0}}, {0, 1, 2}), {51200, 51200, 0});
    Bake.Place(0, {51456, 51200, 0});
    const auto State = Load(Bake);
    const float Radius = 51199.5f;
    FSweepHit Walked;
    State->SweepSphere(Walked, 51200, 51200, 60000, 0, 0, -20000, Radius);
    EXPECT_NE(Walked.Time, FSweepHit::NoHitTime);
    FSweepHit Skipped;
    State->SweepSphere(Skipped, 51456, 51200, 60000, 0, 0, -20000, Radius);
    EXPECT_EQ(Skipped.Time, FSweepHit::NoHitTime);
}

TEST_F(FTrianglesFixture, MissingOrForeignBakesLoadNothing)
{
    {
        FLogCapture Log;
        const auto State = LoadWritten();
        EXPECT_TRUE(Log.Contains("FTriangleMeshCollision: no complex-as-simple bake found in [" + MapPath +
                                 "] - lakes, ice cliffs and the other triangle-collision meshes will not block "
                                 "anything."));
        EXPECT_EQ(Down(*State, 0, 0).Time, FSweepHit::NoHitTime);
    }
    {
        Folder.WriteText("TerrainHeightMap.tris.bin", "THMH....");
        FLogCapture Log;
        LoadWritten();
        EXPECT_TRUE(Log.Contains("FTriangleMeshCollision: " + MapPath + " is not a THMT file, ignoring"));
    }
    const std::pair<test::FBakeBytesBuilder, std::string> Broken[] = {
        {test::FBakeBytesBuilder().Magic("THMT").Int(-1), "mesh count -1 is negative"},
        {test::FBakeBytesBuilder().Magic("THMT").Int(1).Int(1).Vector({}).Int(1).Int(1), "vertex index 1 of a mesh with 1 vertices"},
        {test::FBakeBytesBuilder().Magic("THMT").Int(1).Int(0).Int(0).Int(1).Int(1).Transform({}),
         "instance 0 names mesh 1 of 1"},
        {test::FBakeBytesBuilder().Magic("THMT").Int(0).Int(INT32_MAX),
         "2147483647 instance(s) of at least 44 byte(s) each cannot fit in the 0 byte(s) left"},
    };
    for (const auto& [Bytes, Message] : Broken)
    {
        Folder.Write("TerrainHeightMap.tris.bin", Bytes.Bytes);
        FLogCapture Log;
        const auto State = LoadWritten();
        EXPECT_TRUE(Log.Contains("FTriangleMeshCollision: could not read " + MapPath + " (FBakeReadException: " +
                                 Message + ")."))
            << Log.Text();
    }
}

TEST_F(FTrianglesFixture, IslandSetsAreAddedReplacedAndRemoved)
{
    const auto State = Load(FTriangleBakeBuilder::Single({0, 0, 0}, {10, 0, 0}, {0, 10, 0}));
    const std::string Island =
        Folder.Write("island.tris.bin", FTriangleBakeBuilder::Single({0, 0, 0}, {100, 0, 0}, {0, 100, 0}).Bytes());
    const std::string Empty = Folder.Write("empty.tris.bin", FTriangleBakeBuilder().Bytes());
    const auto Dynamic = [&](float X, float Y) {
        FSweepHit Hit;
        State->SweepDynamic(Hit, X, Y, 100, 0, 0, -200, 0);
        return Hit;
    };

    State->SetDynamic("island", Island, 5000, 0, 10);
    EXPECT_NEAR(Dynamic(5010, 10).Time, 0.45f, 1e-5);
    EXPECT_EQ(Dynamic(10, 10).Time, FSweepHit::NoHitTime);
    EXPECT_EQ(Dynamic(5010, 10).Name, "complex collision");
    // The full sweep meets the islands as well as the map.
    EXPECT_NE(Down(*State, 5010, 10).Time, FSweepHit::NoHitTime);
    EXPECT_NE(Down(*State, 2, 2).Time, FSweepHit::NoHitTime);

    State->SetDynamic("island", Island, 9000, 0, 0);
    EXPECT_EQ(Dynamic(5010, 10).Time, FSweepHit::NoHitTime);
    EXPECT_NEAR(Dynamic(9010, 10).Time, 0.5f, 1e-5);

    // A bake without instances holds no triangles: the set goes.
    State->SetDynamic("island", Empty, 9000, 0, 0);
    EXPECT_EQ(Dynamic(9010, 10).Time, FSweepHit::NoHitTime);
    State->SetDynamic("island", Island, 9000, 0, 0);
    State->SetDynamic("island", std::nullopt, 0, 0, 0);
    EXPECT_EQ(Dynamic(9010, 10).Time, FSweepHit::NoHitTime);
}

} // namespace
} // namespace vorel
