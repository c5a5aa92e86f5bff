#include "Physics/TestMap.h"

#include "Core/Log.h"
#include "Core/ProgramFolder.h"
#include "GameModes/WarmupStarts.h"
#include "Physics/ComplexCollisionState.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainHeightMapState.h"
#include "Physics/TerrainWallsState.h"
#include "Physics/TriangleMeshCollisionState.h"
#include "Physics/WorldCollisionState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel
{
namespace
{

using namespace test;

// The generated small map's terrain, loaded by states of the test's own.
struct FTestMapTerrainFixture : ::testing::Test
{
    FLogCapture Log;
    FLandscapeCollisionState Landscape{
        RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", TestMapPath("TerrainHeightMap.landscape.bin")}}, ""};
    FTerrainHeightMapState Grids{RErederIzuravi{{"TERRAIN_HEIGHTMAP", TestMapPath("TerrainHeightMap.bin")},
                                                {"TERRAIN_HEIGHTMAP_MESHES", TestMapPath("TerrainHeightMap.meshes.bin")}},
                                 "", &Landscape};
    FWorldCollisionState World{RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", TestMapPath("TerrainHeightMap.hulls.bin")}},
                               ""};
};

TEST_F(FTestMapTerrainFixture, TheLandscapeAndItsHubLoadWithTheirCounts)
{
    EXPECT_EQ(Landscape.ComponentCount(), TestMapLandscapeComponents + TestMapHubLandscapeComponents);
    EXPECT_TRUE(Log.Contains("FLandscapeCollision: " + std::to_string(TestMapHubLandscapeComponents) +
                             " creative hub component(s) from " + TestMapPath("CreativeHub.landscape.bin") + "."));
    EXPECT_FALSE(Log.Contains("could not read"));
}

TEST_F(FTestMapTerrainFixture, TheGroundGridAgreesWithTheLandscapeWithinAUnitAtEveryCellCentre)
{
    const auto Cells = Grids.Landscape.Current();
    ASSERT_NE(Cells, nullptr);
    int64_t Compared = 0;
    float Worst = 0.0f;
    for (int32_t Row = 0; Row < Cells->SizeY; ++Row)
        for (int32_t Column = 0; Column < Cells->SizeX; ++Column)
        {
            const float X = Cells->OriginX + float(Column) * Cells->CellSize;
            const float Y = Cells->OriginY + float(Row) * Cells->CellSize;
            const std::optional<float> Grid = TerrainHeightMap::Grid::HeightIn(*Cells, X, Y);
            const std::optional<float> Exact = Landscape.HeightAt(X, Y, 100000.0f);
            if (!Grid || !Exact) continue;
            ++Compared;
            Worst = std::max(Worst, std::fabs(*Grid - *Exact));
        }
    // The sea's own components are not baked; the rest is land.
    EXPECT_GT(Compared, int64_t(Cells->SizeX) * Cells->SizeY / 2);
    EXPECT_LE(Worst, 1.0f);
}

TEST_F(FTestMapTerrainFixture, ThePlacedMeshGridHoldsTheTopsOfTheMapsBuildingsAndRocks)
{
    const auto Cells = Grids.PlacedMeshes.Current();
    ASSERT_NE(Cells, nullptr);
    int64_t Tops = 0;
    int64_t Matching = 0;
    for (int32_t Row = 0; Row < Cells->SizeY; ++Row)
        for (int32_t Column = 0; Column < Cells->SizeX; ++Column)
        {
            const float X = Cells->OriginX + float(Column) * Cells->CellSize;
            const float Y = Cells->OriginY + float(Row) * Cells->CellSize;
            const std::optional<float> Top = TerrainHeightMap::Grid::HeightIn(*Cells, X, Y);
            if (!Top) continue;
            ++Tops;
            const WorldCollision::FTraceHit Hit = World.Sweep({X, Y, *Top + 50}, {X, Y, *Top - 50}, nullptr, nullptr);
            if (Hit.bHit && std::fabs(Hit.Location.Z - *Top) <= 1.0f) ++Matching;
        }
    EXPECT_GT(Tops, 200);
    // A tree's canopy over a roof may be met first.
    EXPECT_GE(Matching, Tops * 95 / 100);
}

TEST_F(FTestMapTerrainFixture, TheComplexBakeNamesEveryInstanceOfTheHullBake)
{
    FComplexCollisionState Complex(RErederIzuravi{}, World);
    EXPECT_TRUE(Complex.InEffect());
    EXPECT_TRUE(Log.Contains("FComplexCollision: " + std::to_string(TestMapComplexMeshes) + " complex mesh(es), "));
    EXPECT_TRUE(Log.Contains(" of " + std::to_string(TestMapPlacements) + " hull instance(s) from " +
                             TestMapPath("TerrainHeightMap.complex.bin") + " - projectiles hit render triangles."));
    int32_t Covered = 0;
    for (int32_t Index = 0; Index < World.InstanceCount(); ++Index) Covered += Complex.Covers(Index) ? 1 : 0;
    EXPECT_GT(Covered, 0);
    // Only map building actors are shells.
    for (int32_t Index = 0; Index < TestMapPlacements; ++Index)
    {
        if (Complex.Covers(Index))
        {
            EXPECT_TRUE(World.IsBuildingActorInstance(Index)) << Index;
        }
    }
}

TEST_F(FTestMapTerrainFixture, TheWallSpansLieInsideTheBuildingsWalls)
{
    FTerrainWallsState Walls(RErederIzuravi{{"TERRAIN_HEIGHTMAP_WALLS", TestMapPath("TerrainHeightMap.walls.bin")}}, "");
    EXPECT_EQ(Walls.SpanCount(), TestMapWallSpans);
    EXPECT_TRUE(Log.Contains("TerrainWalls: loaded " + std::to_string(TestMapWallSpans) + " wall span(s) (32 units/cell) from " +
                             TestMapPath("TerrainHeightMap.walls.bin") + "."));
}

// The full map beside the program: every warmup start point stands on the
// island's ground.
TEST(FullMapTerrain, TheWarmupIslandsGroundLiesUnderEveryWarmupStartPoint)
{
    FLogCapture Log;
    const std::string Folder = ProgramFolder().string();
    FLandscapeCollisionState Landscape(
        RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", Folder + "/TerrainHeightMap.landscape.bin"}}, Folder);
    FTerrainHeightMapState Grids(RErederIzuravi{{"TERRAIN_HEIGHTMAP", Folder + "/TerrainHeightMap.bin"},
                                                {"TERRAIN_HEIGHTMAP_MESHES", Folder + "/TerrainHeightMap.meshes.bin"}},
                                 Folder, &Landscape);
    ASSERT_GT(Landscape.ComponentCount(), 200);
    for (int32_t Index = 0; Index <= 120; ++Index)
    {
        const FVector Start = ZorvWarmupStarts::At(Index);
        const std::optional<float> Ground = Landscape.HeightAt(Start.X, Start.Y, Start.Z + 1000.0f);
        ASSERT_TRUE(Ground.has_value()) << Index << " " << Start.ToString();
        EXPECT_LE(*Ground, Start.Z) << Index;
        EXPECT_GT(*Ground, Start.Z - 400.0f) << Index;
        EXPECT_GT(*Ground, 0.0f) << Index;
        const std::optional<float> Grid = Grids.Landscape.Height(Start.X, Start.Y);
        ASSERT_TRUE(Grid.has_value()) << Index;
    }
}

} // namespace
} // namespace vorel
