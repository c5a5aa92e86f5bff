#include "Physics/CollisionSettings.h"
#include "Physics/CollisionTestKit.h"
#include "Physics/LandscapeCollisionState.h"
#include "Physics/TerrainHeightMap.h"
#include "Physics/TerrainHeightMapState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FHeightGridBuilder;
using test::FLandscapeBakeBuilder;

struct FHeightMapFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string GroundPath = Folder.In("TerrainHeightMap.bin");
    std::string MeshPath = Folder.In("TerrainHeightMap.meshes.bin");

    RErederIzuravi Options(std::string_view ReloadMs = "0", FSettingPairs Extra = {}) const
    {
        RErederIzuravi::FMap Map{{"TERRAIN_HEIGHTMAP", GroundPath},
                                 {"TERRAIN_HEIGHTMAP_MESHES", MeshPath},
                                 {"TERRAIN_RELOAD_CHECK_MS", std::string(ReloadMs)}};
        for (auto& [Key, Value] : Extra) Map.insert_or_assign(Key, Value);
        return RErederIzuravi(std::move(Map));
    }
    std::unique_ptr<FTerrainHeightMapState> Make(std::string_view ReloadMs = "0",
                                                 FLandscapeCollisionState* Exact = nullptr, FSettingPairs Extra = {})
    {
        return std::make_unique<FTerrainHeightMapState>(Options(ReloadMs, std::move(Extra)), Folder.Path, Exact);
    }
    void WriteGround(const FHeightGridBuilder& Grid) { Folder.Write("TerrainHeightMap.bin", Grid.Bytes()); }
    void WriteMeshes(const FHeightGridBuilder& Grid) { Folder.Write("TerrainHeightMap.meshes.bin", Grid.Bytes()); }
};

TEST_F(FHeightMapFixture, APointReadsItsNearestCellWithHalvesToTheEvenOne)
{
    FHeightGridBuilder Grid = FHeightGridBuilder::Filled(6, 2, 0);
    for (int32_t Column = 0; Column < 6; ++Column) Grid.At(Column, 0) = int16_t(Column * 10);
    Grid.At(5, 0) = FHeightGridBuilder::NoData;
    Grid.At(4, 1) = -32767;
    WriteGround(Grid);
    const auto State = Make();
    const struct
    {
        const char* What;
        float X, Y;
        std::optional<float> Height;
    } Cases[] = {
        {"2.5 cells reads column 2", 250, 0, 20.0f},
        {"3.5 cells reads column 4", 350, 0, 40.0f},
        {"2.6 cells reads column 3", 260, 0, 30.0f},
        {"half a cell before the first reads it", -50, 0, 0.0f},
        {"more than half a cell before: nothing", -50.01f, 0, std::nullopt},
        {"a row beyond the last: nothing", 100, 150, std::nullopt},
        {"no data: nothing", 500, 0, std::nullopt},
        {"-32767 is a height", 400, 100, -32767.0f},
        {"far outside: nothing", 3.0e38f, -3.0e38f, std::nullopt},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(State->Landscape.Height(Case.X, Case.Y), Case.Height) << Case.What;
}

TEST_F(FHeightMapFixture, TheExtentRunsBetweenTheCentresOfTheOutermostCells)
{
    const auto State = Make();
    float MinX = 1, MinY = 1, MaxX = 1, MaxY = 1;
    EXPECT_FALSE(State->Landscape.Extent(MinX, MinY, MaxX, MaxY));
    EXPECT_EQ((std::array{MinX, MinY, MaxX, MaxY}), (std::array{0.0f, 0.0f, 0.0f, 0.0f}));

    FHeightGridBuilder One = FHeightGridBuilder::Filled(1, 1, 5);
    One.OriginX = -120;
    One.OriginY = 40;
    WriteGround(One);
    EXPECT_TRUE(State->Landscape.Extent(MinX, MinY, MaxX, MaxY));
    EXPECT_EQ((std::array{MinX, MinY, MaxX, MaxY}), (std::array{-120.0f, 40.0f, -120.0f, 40.0f}));

    FHeightGridBuilder Wide = FHeightGridBuilder::Filled(4, 3, 5, 50);
    WriteGround(Wide);
    EXPECT_TRUE(State->Landscape.Extent(MinX, MinY, MaxX, MaxY));
    EXPECT_EQ((std::array{MinX, MinY, MaxX, MaxY}), (std::array{0.0f, 0.0f, 150.0f, 100.0f}));
}

TEST_F(FHeightMapFixture, HighestSamplesOncePerCellOverTheFootprint)
{
    // Cells of 50 around (500, 500): only the cell 100 off on both axes holds a height.
    FHeightGridBuilder Grid = FHeightGridBuilder::Filled(21, 21, FHeightGridBuilder::NoData, 50);
    Grid.At(12, 12) = 70;
    WriteMeshes(Grid);
    const auto State = Make();
    EXPECT_EQ(State->Highest(State->PlacedMeshes, 500, 500, 100, 1000), 70.0f);
    // Offsets −99.9, −49.9, 0.1 and 50.1 never reach it.
    EXPECT_EQ(State->Highest(State->PlacedMeshes, 500, 500, 99.9f, 1000), std::nullopt);
    EXPECT_EQ(State->Highest(State->PlacedMeshes, 600, 600, 0, 1000), 70.0f);
    EXPECT_EQ(State->Highest(State->PlacedMeshes, 600, 600, -1, 1000), std::nullopt);

    // Cells of 0.5: the step is 1, so the cells half a unit off are passed over.
    FHeightGridBuilder Fine = FHeightGridBuilder::Filled(9, 9, FHeightGridBuilder::NoData, 0.5f);
    Fine.At(5, 4) = 11; // offset (0.5, 0) from the centre cell (4, 4)
    WriteMeshes(Fine);
    EXPECT_EQ(State->Highest(State->PlacedMeshes, 2, 2, 1, 1000), std::nullopt);
    Fine.At(6, 4) = 12; // offset (1, 0)
    Fine.Cells.push_back(0); // a different length, so the change is seen
    WriteMeshes(Fine);
    EXPECT_EQ(State->Highest(State->PlacedMeshes, 2, 2, 1, 1000), 12.0f);
}

TEST_F(FHeightMapFixture, HighestIgnoresSamplesAboveTheLimit)
{
    FHeightGridBuilder Grid = FHeightGridBuilder::Filled(3, 1, 0);
    Grid.At(0, 0) = 10;
    Grid.At(1, 0) = 30;
    Grid.At(2, 0) = 20;
    WriteMeshes(Grid);
    const auto State = Make();
    const struct
    {
        float MaxZ;
        std::optional<float> Best;
    } Cases[] = {{25, 20.0f}, {30, 30.0f}, {1000, 30.0f}, {10, 10.0f}, {5, std::nullopt}};
    for (const auto& Case : Cases)
        EXPECT_EQ(State->Highest(State->PlacedMeshes, 100, 0, 100, Case.MaxZ), Case.Best) << Case.MaxZ;
}

TEST_F(FHeightMapFixture, TheSurfaceUnderIsTheHigherOfTheTwoGrids)
{
    const auto State = Make();
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, 1000, 128), std::nullopt);
    WriteMeshes(FHeightGridBuilder::Filled(2, 2, 300));
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, 1000, 128), 300.0f);
    WriteGround(FHeightGridBuilder::Filled(2, 2, 120));
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, 1000, 128), 300.0f);
    // A roof above z + margin is not under the point: the ground is.
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, 150, 128), 120.0f);
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, 172, 128), 300.0f);
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, -8, 128), 120.0f);
    EXPECT_EQ(State->GetSurfaceUnder(0, 0, 48, -8, 100), std::nullopt);
}

TEST_F(FHeightMapFixture, TheExactLandscapeAnswersFirstUnlessSwitchedOff)
{
    const std::string LandscapePath =
        Folder.Write("TerrainHeightMap.landscape.bin", FLandscapeBakeBuilder().Flat({0, 0, 0}, 3, 100, 7).Bytes());
    FLandscapeCollisionState Exact(RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", LandscapePath}}, Folder.Path);
    FLandscapeCollisionState Empty(RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", Folder.In("none.bin")}},
                                   Folder.Path);
    WriteGround(FHeightGridBuilder::Filled(10, 10, 55));
    const struct
    {
        const char* What;
        std::optional<std::string> Setting;
        FLandscapeCollisionState* Landscape;
        float X;
        float Expected;
    } Cases[] = {
        {"unset: the exact landscape", std::nullopt, &Exact, 100, 7.0f},
        {"\"1\": the exact landscape", "1", &Exact, 100, 7.0f},
        {"\"false\": the exact landscape", "false", &Exact, 100, 7.0f},
        {"\"0\": the grid", "0", &Exact, 100, 55.0f},
        {"where the exact landscape finds nothing: the grid", std::nullopt, &Exact, 500, 55.0f},
        {"no exact landscape loaded: the grid", std::nullopt, &Empty, 100, 55.0f},
    };
    FLogCapture Log;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FSettingPairs Extra;
        if (Case.Setting) Extra.emplace_back("TERRAIN_LANDSCAPE_EXACT", *Case.Setting);
        const auto State = Make("0", Case.Landscape, Extra);
        const std::optional<float> Ground = State->LandscapeAt(Case.X, 100);
        ASSERT_TRUE(Ground.has_value());
        EXPECT_NEAR(*Ground, Case.Expected, 0.01f);
        // The landscape grid's footprint samples go the same way.
        EXPECT_NEAR(State->Highest(State->Landscape, Case.X, 100, 0, 1000).value_or(-1), Case.Expected, 0.01f);
    }
}

TEST_F(FHeightMapFixture, AChangedFileIsReadAtTheFirstCheckAfterTheIntervalAndNotBefore)
{
    // An interval long enough that a loaded machine's stall between two
    // checks a moment apart does not reach it ("not before" holds).
    WriteGround(FHeightGridBuilder::Filled(2, 2, 10));
    const auto State = Make("1000");
    EXPECT_EQ(State->Landscape.Height(0, 0), 10.0f);
    WriteGround(FHeightGridBuilder::Filled(3, 3, 20));
    EXPECT_EQ(State->Landscape.Height(0, 0), 10.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(State->Landscape.Height(0, 0), 20.0f);
    std::filesystem::remove(GroundPath);
    EXPECT_EQ(State->Landscape.Height(0, 0), 20.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_EQ(State->Landscape.Height(0, 0), std::nullopt);
    EXPECT_FALSE(State->Landscape.IsLoaded());
}

TEST_F(FHeightMapFixture, TheMissingLandscapeGridIsReportedOncePerDisappearance)
{
    const auto State = Make();
    const std::string Line = "TerrainHeightMap: no baked landscape heightmap found - looked in [" + GroundPath +
                             "]. IsSupportedByWorld falls back to treating the lowest piece ever placed in each "
                             "column as ground until one exists.";
    FLogCapture Log;
    EXPECT_EQ(State->Landscape.Height(0, 0), std::nullopt);
    EXPECT_EQ(State->Landscape.Height(0, 0), std::nullopt);
    EXPECT_EQ(Log.CountOf(Line), 1u);
    WriteGround(FHeightGridBuilder::Filled(2, 2, 10));
    EXPECT_EQ(State->Landscape.Height(0, 0), 10.0f);
    std::filesystem::remove(GroundPath);
    EXPECT_EQ(State->Landscape.Height(0, 0), std::nullopt);
    EXPECT_EQ(State->Landscape.Height(0, 0), std::nullopt);
    EXPECT_EQ(Log.CountOf(Line), 2u);
    // The placed-mesh grid is silent.
    EXPECT_EQ(State->PlacedMeshes.Height(0, 0), std::nullopt);
    EXPECT_EQ(Log.CountOf("placed-mesh"), 0u);
}

TEST(TerrainHeightMapPaths, EachGridSearchesBesideTheProgramThenTheWorkingFolder)
{
    FTerrainHeightMapState State(RErederIzuravi{}, "/opt/server", nullptr);
    EXPECT_EQ(State.Landscape.Paths(),
              (std::vector<std::string>{"/opt/server/TerrainHeightMap.bin", "TerrainHeightMap.bin"}));
    EXPECT_EQ(State.PlacedMeshes.Paths(),
              (std::vector<std::string>{"/opt/server/TerrainHeightMap.meshes.bin", "TerrainHeightMap.meshes.bin"}));
    EXPECT_EQ(State.Landscape.Label(), "landscape heightmap");
    EXPECT_EQ(State.PlacedMeshes.Label(), "placed-mesh");
}

TEST_F(FHeightMapFixture, ALoadedGridSaysWhatItRead)
{
    FHeightGridBuilder Grid = FHeightGridBuilder::Filled(4, 3, 1, 150);
    Grid.OriginX = -1000.4f;
    Grid.OriginY = 2500.6f;
    WriteGround(Grid);
    FLogCapture Log;
    const auto State = Make();
    EXPECT_TRUE(State->Landscape.Height(-1000, 2500).has_value());
    EXPECT_EQ(Log.Text(), "TerrainHeightMap: loaded 4x3 landscape heightmap cells (150 units/cell, origin=(-1000,2501)) "
                          "from " + GroundPath + "\n");
}

TEST_F(FHeightMapFixture, ABadFileIsReportedAndAFileBeingWrittenIsWaitedFor)
{
    const auto Write = [&](std::vector<uint8_t> Bytes) { Folder.Write("TerrainHeightMap.bin", Bytes); };
    const std::vector<uint8_t> Good = FHeightGridBuilder::Filled(2, 2, 10).Bytes();
    const std::vector<uint8_t> Bigger = FHeightGridBuilder::Filled(8, 8, 30).Bytes();
    // Of a length no case has: its write time may equal the case's.
    const std::vector<uint8_t> Whole = FHeightGridBuilder::Filled(9, 9, 30).Bytes();
    const struct
    {
        const char* What;
        std::vector<uint8_t> Bytes;
        std::optional<float> Height;
        std::string Line;
    } Cases[] = {
        {"another magic: the old grid stays", [&] { auto B = Bigger; B[3] = '2'; return B; }(), 10.0f,
         "TerrainHeightMap: " + GroundPath + " does not start with the 'THM1' magic, ignoring\n"},
        {"a zero cell size: the grid is dropped",
         [] { auto G = FHeightGridBuilder::Filled(3, 3, 10); G.CellSize = 0; return G.Bytes(); }(), std::nullopt,
         "TerrainHeightMap: " + GroundPath + " has an invalid header (CellSize=0 Width=3 Height=3), ignoring\n"},
        {"a negative width: the grid is dropped",
         [] { auto G = FHeightGridBuilder::Filled(1, 2, 10); G.Width = -1; return G.Bytes(); }(), std::nullopt,
         "TerrainHeightMap: " + GroundPath + " has an invalid header (CellSize=100 Width=-1 Height=2), ignoring\n"},
        {"a file ending in its magic: the old grid stays, silently", std::vector<uint8_t>{'T', 'H'}, 10.0f, ""},
        {"a file ending in its header: the old grid stays, silently",
         std::vector<uint8_t>(Bigger.begin(), Bigger.begin() + 20), 10.0f, ""},
        {"a file ending in its cells: the old grid stays, silently",
         std::vector<uint8_t>(Bigger.begin(), Bigger.end() - 1), 10.0f, ""},
        {"a header of more cells than any file holds: the old grid stays, silently",
         [] { auto G = FHeightGridBuilder::Filled(1, 1, 10); G.Width = 2000000000; G.Height = 2000000000; return G.Bytes(); }(),
         10.0f, ""},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Write(Good);
        const auto State = Make();
        ASSERT_EQ(State->Landscape.Height(0, 0), 10.0f);
        // The same length as the good file would hide behind the same write time.
        Write(Case.Bytes);
        FLogCapture Log;
        EXPECT_EQ(State->Landscape.Height(0, 0), Case.Height);
        EXPECT_EQ(Log.Text(), Case.Line);
        // A file whose load failed is tried again at the next check; once it
        // is whole, it loads.
        Write(Whole);
        EXPECT_EQ(State->Landscape.Height(0, 0), 30.0f);
    }
}

TEST(TerrainHeightMapInterval, TheIntervalIsAWholeNumberOfMilliseconds)
{
    const struct
    {
        std::optional<std::string> Text;
        int64_t Ms;
    } Cases[] = {{std::nullopt, 2000}, {"0", 0},       {" 150 ", 150},   {"+7", 7},        {"-1", 2000},
                 {"-0", 0},            {"1.5", 2000}, {"abc", 2000},    {"", 2000},       {"9000000000", 9000000000}};
    for (const auto& Case : Cases)
    {
        const RErederIzuravi Options =
            Case.Text ? RErederIzuravi{{"TERRAIN_RELOAD_CHECK_MS", *Case.Text}} : RErederIzuravi{};
        EXPECT_EQ(Options[CollisionSettings::ReloadCheckMs], Case.Ms) << Case.Text.value_or("(unset)");
    }
}

} // namespace
} // namespace vorel
