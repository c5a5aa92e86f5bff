#include "Physics/CollisionTestKit.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/WorldCollisionState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel
{
namespace
{

using test::FBakeBytesBuilder;
using test::FCollisionTempFolder;
using test::FComplexBakeBuilder;
using test::FHullBakeBuilder;

// Triangles along X, each one unit wide, given from the highest X down.
std::vector<FVector> RowOfTriangles(int32_t Count, std::vector<int32_t>& Indices)
{
    std::vector<FVector> Vertices;
    for (int32_t T = Count - 1; T >= 0; --T)
    {
        const float X = float(T) * 10.0f;
        const int32_t First = int32_t(Vertices.size());
        Vertices.insert(Vertices.end(), {{X, 0, 0}, {X + 1, 0, 0}, {X, 1, 0}});
        Indices.insert(Indices.end(), {First, First + 1, First + 2});
    }
    return Vertices;
}

TEST(ComplexMeshTree, NineTrianglesSplitOnceIntoFourAndFiveAndEightStayOneLeaf)
{
    std::vector<int32_t> Indices;
    std::vector<FVector> Vertices = RowOfTriangles(9, Indices);
    const FComplexCollision::FMesh Nine = FComplexCollision::Build(Vertices, Indices);
    EXPECT_EQ(Nine.NodeCount, (std::vector<int32_t>{9, 4, 5}));
    EXPECT_EQ(Nine.NodeFirst, (std::vector<int32_t>{0, 0, 4}));
    EXPECT_EQ(Nine.NodeLeft, (std::vector<int32_t>{1, -1, -1}));
    EXPECT_EQ(Nine.NodeRight, (std::vector<int32_t>{2, -1, -1}));
    // Sorted along X: the left leaf holds the four lowest (baked last).
    std::vector<int32_t> Left(Nine.Order.begin(), Nine.Order.begin() + 4);
    std::sort(Left.begin(), Left.end());
    EXPECT_EQ(Left, (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(Nine.NodeMax[1].X, 31.0f);
    EXPECT_EQ(Nine.NodeMin[2].X, 40.0f);
    EXPECT_EQ(Nine.Min, (FVector{0, 0, 0}));
    EXPECT_EQ(Nine.Max, (FVector{81, 1, 0}));

    Indices.clear();
    Vertices = RowOfTriangles(8, Indices);
    const FComplexCollision::FMesh Eight = FComplexCollision::Build(Vertices, Indices);
    EXPECT_EQ(Eight.NodeCount, std::vector<int32_t>{8});
    EXPECT_EQ(Eight.NodeLeft, std::vector<int32_t>{-1});

    // A trailing index or two are no triangle; no triangle, no node.
    Indices.resize(7);
    EXPECT_EQ(FComplexCollision::Build(Vertices, Indices).TriangleCount(), 2);
    EXPECT_TRUE(FComplexCollision::Build(Vertices, {0, 1}).NodeMin.empty());
}

TEST(ComplexMeshTree, AQueryAppendsTheTrianglesOfEveryLeafItsBoxTouches)
{
    std::vector<int32_t> Indices;
    const std::vector<FVector> Vertices = RowOfTriangles(9, Indices);
    const FComplexCollision::FMesh Mesh = FComplexCollision::Build(Vertices, Indices);
    const struct
    {
        const char* What;
        float MinX, MaxX;
        size_t Count;
    } Cases[] = {
        {"the left leaf only", -5, 5, 4},
        {"touching the left leaf's box", 31, 35, 4},
        {"between the leaves", 31.5f, 39.5f, 0},
        {"touching the right leaf's box", 39.5f, 40, 5},
        {"both", 0, 100, 9},
    };
    for (const auto& Case : Cases)
    {
        std::vector<int32_t> Candidates;
        FComplexCollision::Query(Mesh, Candidates, Case.MinX, -1, -1, Case.MaxX, 1, 1);
        EXPECT_EQ(Candidates.size(), Case.Count) << Case.What;
    }
    std::vector<int32_t> All;
    FComplexCollision::CollectAll(Mesh, 0, All);
    std::sort(All.begin(), All.end());
    EXPECT_EQ(All, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ComplexMeshTree, ASafeScaleHasNoComponentBelowAMillionth)
{
    EXPECT_EQ(FComplexCollision::SafeScale({0, -1e-7f, 2}), (FVector{1e-6f, 1e-6f, 2}));
    EXPECT_EQ(FComplexCollision::SafeScale({-1e-6f, 1e-6f, -3}), (FVector{-1e-6f, 1e-6f, -3}));
}

TEST(ComplexBakePaths, TheBakeIsDerivedFromTheHullBakesName)
{
    const struct
    {
        const char* Hulls;
        const char* Complex;
    } Cases[] = {
        {"maps/X.hulls.bin", "maps/X.complex.bin"}, {"maps/X.HULLS.BIN", "maps/X.complex.bin"},
        {"maps/X.bin", "maps/X.complex.bin"},       {"maps/X", "maps/X.complex.bin"},
        {".hulls.bin", ".complex.bin"},             {"a.b/X.Hulls.Bin", "a.b/X.complex.bin"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(FComplexCollisionState::DerivedPath(Case.Hulls), Case.Complex) << Case.Hulls;
}

// Boxes of 200 placed by a hull bake, and the complex bake beside it.
struct FComplexFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string HullPath = Folder.In("TerrainHeightMap.hulls.bin");
    std::string ComplexPath = Folder.In("TerrainHeightMap.complex.bin");
    FHullBakeBuilder Hulls;
    int32_t Box = Hulls.Box({-100, -100, -100}, {100, 100, 100});
    std::unique_ptr<FWorldCollisionState> World;
    FLogCapture Quiet;

    void WriteHulls()
    {
        Folder.Write("TerrainHeightMap.hulls.bin", Hulls.Bytes());
        World = std::make_unique<FWorldCollisionState>(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", HullPath}},
                                                       Folder.Path);
        World->EnsureLoaded();
    }
    std::unique_ptr<FComplexCollisionState> Load(const FComplexBakeBuilder& Bake, FSettingPairs Settings = {})
    {
        Folder.Write("TerrainHeightMap.complex.bin", Bake.Bytes());
        return LoadWritten(std::move(Settings));
    }
    std::unique_ptr<FComplexCollisionState> LoadWritten(FSettingPairs Settings = {})
    {
        if (!World) WriteHulls();
        RErederIzuravi::FMap Map;
        for (auto& [Key, Value] : Settings) Map.insert_or_assign(Key, Value);
        auto State = std::make_unique<FComplexCollisionState>(RErederIzuravi(std::move(Map)), *World);
        State->EnsureLoaded();
        return State;
    }
    std::vector<bool> Covered(FComplexCollisionState& State, int32_t Count)
    {
        std::vector<bool> Out;
        for (int32_t I = 0; I < Count; ++I) Out.push_back(State.Covers(I));
        return Out;
    }
};

FSweepHit SweepX(FComplexCollisionState& State, float Y, float Z, FComplexCollision::FIndexFilter Skip = nullptr)
{
    FSweepHit Hit;
    State.SweepSphere(Skip, Hit, -500, Y, Z, 1000, 0, 0, 5);
    return Hit;
}

TEST_F(FComplexFixture, ACoveredInstanceIsSweptAsItsTrianglesThroughItsOpenings)
{
    Hulls.Place(Box, {0, 0, 0}).Place(Box, {0, 1000, 0});
    WriteHulls();
    FComplexBakeBuilder Bake;
    const int32_t Window = Bake.Shell({-100, -100, -100}, {100, 100, 100}, 40);
    Bake.InstanceMesh = {Window, -1};
    FLogCapture Log;
    const auto State = Load(Bake);
    EXPECT_TRUE(Log.Contains("FComplexCollision: 1 complex mesh(es), 14 triangle(s), answering for 1 of 2 hull "
                             "instance(s) from " + ComplexPath + " - projectiles hit render triangles."));
    EXPECT_EQ(Covered(*State, 3), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(State->InEffect());

    // Through the window: the far wall stops it.
    const FSweepHit Through = SweepX(*State, 0, 0);
    EXPECT_EQ(Through.Name, "complex world collision");
    EXPECT_EQ(Through.Actor, nullptr);
    EXPECT_NEAR(Through.Time, 595.0f / 1000.0f, 1e-4f);
    // Beside the window: the near wall.
    const FSweepHit Wall = SweepX(*State, 70, 70);
    EXPECT_NEAR(Wall.Time, 395.0f / 1000.0f, 1e-4f);
    // The uncovered instance has no triangles here; a filtered one is passed over.
    EXPECT_EQ(SweepX(*State, 1000, 0).Time, FSweepHit::NoHitTime);
    EXPECT_EQ(SweepX(*State, 70, 70, [](int32_t Instance) { return Instance == 0; }).Time, FSweepHit::NoHitTime);
}

TEST_F(FComplexFixture, OnlyInstancesWithAUsableMeshAreCovered)
{
    for (int32_t I = 0; I < 6; ++I) Hulls.Place(Box, {float(I) * 1000, 0, 0});
    FHullBakeBuilder Hub;
    Hub.Place(Hub.Box({-1, -1, -1}, {1, 1, 1}), {0, 0, 5000});
    Folder.Write("CreativeHub.hulls.bin", Hub.Bytes());
    WriteHulls();
    FComplexBakeBuilder Bake;
    for (int32_t M = 0; M < 6; ++M) Bake.Shell({-100, -100, -100}, {100, 100, 100});
    Bake.Mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}); // mesh 6: two indices, no triangle
    // Seven meshes: 7 is beyond the last.
    Bake.InstanceMesh = {0, 7, 6, -1, -2, 5};
    FLogCapture Log;
    const auto State = Load(Bake);
    EXPECT_TRUE(Log.Contains("answering for 2 of 6 hull instance(s)"));
    EXPECT_EQ(World->InstanceCount(), 7);
    // The hub's instance, numbered after the map's, is never covered.
    EXPECT_EQ(Covered(*State, 8), (std::vector<bool>{true, false, false, false, false, true, false, false}));
    EXPECT_FALSE(State->Covers(-1));
}

TEST_F(FComplexFixture, ABakeOfAnotherHullBakeIsRejectedWhole)
{
    Hulls.Place(Box, {0, 0, 0}).Place(Box, {1000, 0, 0});
    WriteHulls();
    for (const int32_t Count : {1, 3})
    {
        FComplexBakeBuilder Bake;
        Bake.Shell({-100, -100, -100}, {100, 100, 100});
        Bake.InstanceMesh.assign(size_t(Count), 0);
        FLogCapture Log;
        const auto State = Load(Bake);
        EXPECT_EQ(Log.Text(), "FComplexCollision: " + ComplexPath + " names " + std::to_string(Count) +
                                  " hull instance(s), the hulls have 2 - not from the same bake, ignored.\n");
        EXPECT_EQ(Log.CountOf("FComplexCollision:"), 1u);
        EXPECT_FALSE(State->InEffect());
        EXPECT_EQ(Covered(*State, 2), (std::vector<bool>{false, false}));
        EXPECT_EQ(SweepX(*State, 0, 0).Time, FSweepHit::NoHitTime);
    }
}

TEST_F(FComplexFixture, SwitchedOffMissingForeignOrBrokenBakesLeaveTheHulls)
{
    Hulls.Place(Box, {0, 0, 0});
    WriteHulls();
    FComplexBakeBuilder Good;
    Good.InstanceMesh = {Good.Shell({-100, -100, -100}, {100, 100, 100})};
    const std::string Other = Folder.In("other.complex.bin");
    const struct
    {
        const char* What;
        std::optional<std::vector<uint8_t>> Bytes;
        FSettingPairs Settings;
        std::string Line;
    } Cases[] = {
        {"switched off", Good.Bytes(), {{"PROJECTILE_COMPLEX", "0"}},
         "FComplexCollision: PROJECTILE_COMPLEX=0 - projectiles use the convex hulls."},
        {"no bake, the named one missing too", std::nullopt, {{"TERRAIN_HEIGHTMAP_COMPLEX", Other}},
         "FComplexCollision: no complex bake in [" + Other + ", " + ComplexPath +
             "] - projectiles use the convex hulls (windows stay shut). Re-bake with TerrainHeightMapBaker --meshes "
             "--hulls."},
        {"another magic", FBakeBytesBuilder().Magic("THMT").Int(0).Int(0).Bytes, {},
         "FComplexCollision: " + ComplexPath + " is not a THMC file, ignoring"},
        {"more meshes than the bytes hold", FBakeBytesBuilder().Magic("THMC").Int(1000000000).Int(0).Bytes, {},
         "FComplexCollision: could not read " + ComplexPath +
             " (FBakeReadException: 1000000000 mesh(s) of at least 8 byte(s) each cannot fit in the 4 byte(s) left)."},
        {"more vertices than the bytes hold", FBakeBytesBuilder().Magic("THMC").Int(1).Int(2000000000).Int(0).Bytes, {},
         "FComplexCollision: could not read " + ComplexPath +
             " (FBakeReadException: 2000000000 vertex(s) of at least 12 byte(s) each cannot fit in the 4 byte(s) "
             "left)."},
        {"a negative index count", FBakeBytesBuilder().Magic("THMC").Int(1).Int(0).Int(-1).Int(0).Bytes, {},
         "FComplexCollision: could not read " + ComplexPath + " (FBakeReadException: vertex index count -1 is negative)."},
        {"a vertex index outside its mesh",
         FBakeBytesBuilder().Magic("THMC").Int(1).Int(1).Vector({}).Int(3).Int(0).Int(0).Int(1).Int(1).Int(0).Bytes, {},
         "FComplexCollision: could not read " + ComplexPath + " (FBakeReadException: vertex index 1 of a mesh with 1 "
         "vertices)."},
        {"a file ending in its instance map", FBakeBytesBuilder().Magic("THMC").Int(0).Int(1).Bytes, {},
         "FComplexCollision: could not read " + ComplexPath},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        std::filesystem::remove(ComplexPath);
        if (Case.Bytes) Folder.Write("TerrainHeightMap.complex.bin", *Case.Bytes);
        FLogCapture Log;
        const auto State = LoadWritten(Case.Settings);
        EXPECT_TRUE(Log.Text().starts_with(Case.Line)) << Log.Text();
        EXPECT_EQ(Log.CountOf("FComplexCollision:"), 1u);
        EXPECT_FALSE(State->InEffect());
        EXPECT_FALSE(State->Covers(0));
        EXPECT_EQ(SweepX(*State, 70, 70).Time, FSweepHit::NoHitTime);
    }
}

TEST_F(FComplexFixture, TheNamedBakeComesFirstAndTheDerivedOneStandsIn)
{
    Hulls.Place(Box, {0, 0, 0});
    WriteHulls();
    FComplexBakeBuilder Bake;
    Bake.InstanceMesh = {Bake.Shell({-100, -100, -100}, {100, 100, 100})};
    Folder.Write("TerrainHeightMap.complex.bin", Bake.Bytes());
    FComplexBakeBuilder None;
    None.Shell({-100, -100, -100}, {100, 100, 100});
    None.InstanceMesh = {-1};
    const std::string Named = Folder.Write("named.complex.bin", None.Bytes());

    FLogCapture Log;
    EXPECT_FALSE(LoadWritten({{"TERRAIN_HEIGHTMAP_COMPLEX", Named}})->Covers(0));
    EXPECT_TRUE(Log.Contains("answering for 0 of 1 hull instance(s) from " + Named));
    EXPECT_TRUE(LoadWritten({{"TERRAIN_HEIGHTMAP_COMPLEX", Folder.In("missing.bin")}})->Covers(0));
    EXPECT_TRUE(Log.Contains("answering for 1 of 1 hull instance(s) from " + ComplexPath));
}

TEST_F(FComplexFixture, ASweepOverMoreThan40000CellsTestsOnlyTheUnindexedInstances)
{
    // A small shell near the line's start, and a floor far too wide for the grid.
    Hulls.Place(Box, {20480, 20377.6f, 400}).Place(Box, {0, 0, 0});
    WriteHulls();
    FComplexBakeBuilder Bake;
    const int32_t Small = Bake.Shell({-200, -200, -200}, {200, 200, 200});
    const int32_t Floor = Bake.Mesh({{-10000, -10000, 0}, {240000, -10000, 0}, {240000, 240000, 0}, {-10000, 240000, 0}},
                                    {0, 1, 2, 0, 2, 3});
    Bake.InstanceMesh = {Small, Floor};
    const auto State = Load(Bake);
    const struct
    {
        const char* What;
        float Share;
        bool bSmallHit;
    } Cases[] = {
        {"201 × 200 cells: the grid is not walked", 1.0f, false},
        {"101 × 100 cells: the small shell is met first", 0.5f, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // From (0.5, 0.5, 500) down to −500 over 200 × 199 cells (or half of that, down to 0).
        FSweepHit Hit;
        State->SweepSphere(nullptr, Hit, 0.5f, 0.5f, 500, 204800 * Case.Share, 203776 * Case.Share,
                           -1000 * Case.Share, 1);
        EXPECT_EQ(Hit.Name, "complex world collision");
        if (Case.bSmallHit)
        {
            EXPECT_NEAR(Hit.Location.X, 20480 - 200, 300);
        }
        else
        {
            EXPECT_NEAR(Hit.Time, 499.0f / 1000.0f, 1e-3f);
        }
    }
}

TEST_F(FComplexFixture, AZeroScaleComponentStillGivesAFiniteQueryBox)
{
    Hulls.Place(Box, {0, 0, 50}, {0, 0, 0, 1}, {1, 1, 0});
    WriteHulls();
    FComplexBakeBuilder Bake;
    Bake.InstanceMesh = {Bake.Mesh({{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}, {0, 1, 2, 0, 2, 3})};
    const auto State = Load(Bake);
    FSweepHit Hit;
    State->SweepSphere(nullptr, Hit, 10, 10, 200, 0, 0, -300, 0);
    EXPECT_EQ(Hit.Name, "complex world collision");
    EXPECT_NEAR(Hit.Time, 150.0f / 300.0f, 1e-4f);
}

TEST_F(FComplexFixture, AnInstanceListedInManyCellsIsSweptOnceAndAnswersAsItShould)
{
    // A wall 5000 long crosses five cells; the sweep box covers them all.
    Hulls.Place(Box, {0, 0, 0});
    WriteHulls();
    FComplexBakeBuilder Bake;
    Bake.InstanceMesh = {Bake.Mesh({{0, -2500, -100}, {0, 2500, -100}, {0, 2500, 100}, {0, -2500, 100}}, {0, 1, 2, 0, 2, 3})};
    const auto State = Load(Bake);
    for (int32_t Repeat = 0; Repeat < 3; ++Repeat)
    {
        FSweepHit Hit;
        State->SweepSphere(nullptr, Hit, -100, -2400, 0, 200, 4800, 0, 1);
        EXPECT_NEAR(Hit.Time, 99.0f / 200.0f, 1e-4f);
    }
}

} // namespace
} // namespace vorel
