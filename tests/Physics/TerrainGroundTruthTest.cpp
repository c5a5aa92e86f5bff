#include "Physics/CollisionTestKit.h"
#include "Physics/TerrainGroundTruthState.h"
#include "Physics/TerrainHeightMapState.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FHeightGridBuilder;

// A recorder over a file in a fresh folder, scored against a landscape grid
// of height 0 from −500 to 500 on both axes (no data beyond).
struct FRecorderFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string Recording = Folder.In("walked.txt");
    std::unique_ptr<FTerrainHeightMapState> Ground;
    std::unique_ptr<UWorld> World = test::MakeWorldForTest();

    void SetUp() override
    {
        FHeightGridBuilder Grid = FHeightGridBuilder::Filled(11, 11, 0);
        Grid.OriginX = Grid.OriginY = -500;
        const std::string GridPath = Folder.Write("TerrainHeightMap.bin", Grid.Bytes());
        Ground = std::make_unique<FTerrainHeightMapState>(
            RErederIzuravi{{"TERRAIN_HEIGHTMAP", GridPath}, {"TERRAIN_HEIGHTMAP_MESHES", Folder.In("none.bin")}},
            Folder.Path, nullptr);
    }

    std::unique_ptr<FTerrainGroundTruthState> Make(FSettingPairs Extra = {}, size_t MaxCells = TerrainGroundTruth::MaxCells)
    {
        RErederIzuravi::FMap Map{{"TERRAIN_GROUNDTRUTH", Recording}};
        for (auto& [Key, Value] : Extra) Map.insert_or_assign(Key, Value);
        return std::make_unique<FTerrainGroundTruthState>(RErederIzuravi(std::move(Map)), *Ground, MaxCells);
    }
    // A walking move whose feet stand at Feet (the pawn 96 above).
    void Walk(FTerrainGroundTruthState& State, float X, float Y, float Feet, uint8_t Mode = 1)
    {
        State.Record(*World, FVector{X, Y, Feet + 96.0f}, Mode);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> Out;
        std::ifstream In(Recording);
        for (std::string Line; std::getline(In, Line);) Out.push_back(Line);
        return Out;
    }
};

TEST_F(FRecorderFixture, WithoutAFileTheRecorderDoesNothing)
{
    for (const std::optional<std::string>& Setting : {std::optional<std::string>(), std::optional<std::string>("")})
    {
        RErederIzuravi Options = Setting ? RErederIzuravi{{"TERRAIN_GROUNDTRUTH", *Setting}} : RErederIzuravi{};
        FTerrainGroundTruthState State(Options, *Ground);
        FLogCapture Log;
        Walk(State, 0, 0, 10);
        EXPECT_EQ(State.Path(), nullptr);
        EXPECT_EQ(State.Summary(), TerrainGroundTruth::FSummary{});
        EXPECT_EQ(State.GetGroundHeight(0, 0, 100), std::nullopt);
        EXPECT_EQ(State.GetGroundHeightUnder(0, 0, 500, 100), std::nullopt);
        State.Tick(1000.0);
        EXPECT_TRUE(Log.Text().empty()) << Log.Text();
    }
    EXPECT_FALSE(std::filesystem::exists(Recording));
}

TEST_F(FRecorderFixture, CellsAreCentredOnWholeMultiplesWithHalvesToTheEvenOne)
{
    const auto State = Make();
    Walk(*State, 150, 0, 10);
    EXPECT_EQ(State->LevelsAt(250, 0), std::vector<float>{10});
    EXPECT_EQ(State->LevelsAt(251, 0), std::vector<float>{});
    EXPECT_EQ(State->LevelsAt(149.9f, 0), std::vector<float>{});
    Walk(*State, -49, 0, 20);
    EXPECT_EQ(State->LevelsAt(0, 0), std::vector<float>{20});
    EXPECT_EQ(State->LevelsAt(-51, 0), std::vector<float>{});
    // Another cell size.
    const auto Wide = Make({{"TERRAIN_GROUNDTRUTH_CELL", " 1,000 "}});
    EXPECT_EQ(Wide->CellSize(), 1000.0f);
    for (const char* Bad : {"0", "-5", "abc"})
        EXPECT_EQ(Make({{"TERRAIN_GROUNDTRUTH_CELL", Bad}, {"TERRAIN_GROUNDTRUTH_LEVEL", Bad}})->CellSize(), 100.0f);
    EXPECT_EQ(Make({{"TERRAIN_GROUNDTRUTH_LEVEL", "abc"}})->LevelSeparation(), 150.0f);
}

TEST_F(FRecorderFixture, ASampleJoinsTheLowestLevelWithinTheSeparationOrAddsOne)
{
    const auto State = Make();
    FLogCapture Log;
    Walk(*State, 0, 0, 0);
    ASSERT_EQ(Lines(), std::vector<std::string>{"0 0 0"});
    EXPECT_TRUE(Log.Contains("TerrainGroundTruth: recording walked surfaces to " + Recording +
                             " (100-unit cells, 150-unit level separation)."));
    const struct
    {
        const char* What;
        float Feet;
        std::vector<float> Levels;
        size_t LinesAfter;
    } Cases[] = {
        {"100 above a level: known, nothing written", 100, {0}, 1},
        {"150 above: still known", 150, {0}, 1},
        {"20 below: replaces it", -20, {-20}, 2},
        {"200 above: a second level", 200, {-20, 200}, 3},
        {"between the two, nearer the upper one but within the lower's separation", 100, {-20, 200}, 3},
        {"151 below the lower one: a third level", -171.5f, {-171.5f, -20, 200}, 4},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Walk(*State, 10, 10, Case.Feet);
        EXPECT_EQ(State->LevelsAt(0, 0), Case.Levels);
        EXPECT_EQ(Lines().size(), Case.LinesAfter);
    }
    EXPECT_EQ(Lines().back(), "10 10 -172");
    EXPECT_EQ(Log.CountOf("recording walked surfaces"), 1u);
}

TEST_F(FRecorderFixture, ASeventhLevelRemovesTheHighestOfTheSeven)
{
    const auto State = Make();
    for (const float Feet : {0.0f, 200.0f, 400.0f, 600.0f, 800.0f, 1000.0f}) Walk(*State, 0, 0, Feet);
    EXPECT_EQ(State->LevelsAt(0, 0), (std::vector<float>{0, 200, 400, 600, 800, 1000}));
    // The new level is itself the highest: it goes, yet it was information.
    Walk(*State, 0, 0, 1200);
    EXPECT_EQ(State->LevelsAt(0, 0), (std::vector<float>{0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(Lines().size(), 7u);
    Walk(*State, 0, 0, -500);
    EXPECT_EQ(State->LevelsAt(0, 0), (std::vector<float>{-500, 0, 200, 400, 600, 800}));
    EXPECT_EQ(Lines().size(), 8u);
}

TEST_F(FRecorderFixture, OnlyWalkingMovesRecordAndEveryMoveCounts)
{
    const auto State = Make();
    Walk(*State, 0, 0, 0, 3);
    Walk(*State, 0, 0, 0, 0);
    Walk(*State, 300, 0, 0, 2);
    Walk(*State, 0, 0, 0, 1);
    const TerrainGroundTruth::FSummary Summary = State->Summary();
    EXPECT_EQ(Summary.Moves, 4);
    EXPECT_EQ(Summary.Grounded, 2);
    EXPECT_EQ(Summary.SkippedOnBuilds, 0);
    EXPECT_EQ(Summary.Cells, 2);
    EXPECT_EQ(State->LevelsAt(0, 0), std::vector<float>{0});
}

TEST_F(FRecorderFixture, EveryNewLowestLevelIsScoredAgainstTheLandscape)
{
    const auto State = Make();
    Walk(*State, 0, 0, 30);       // within 64 of 0
    Walk(*State, 100, 0, 0);      // within
    Walk(*State, 200, 0, -100);   // 100 off: the worst so far, +100
    Walk(*State, 300, 0, 180);    // 180 off, −180
    Walk(*State, 300, 0, 200);    // known: not scored
    Walk(*State, 300, 0, 500);    // a higher level: not the lowest, not scored
    Walk(*State, 400, 0, 64);     // exactly 64: within
    Walk(*State, 5000, 0, 0);     // no grid there
    Walk(*State, 0, 0, 10);       // replaces 30 as the lowest: scored again
    const TerrainGroundTruth::FSummary Summary = State->Summary();
    EXPECT_EQ(Summary.Within, 4);
    EXPECT_EQ(Summary.OffByMore, 2);
    EXPECT_EQ(Summary.NoData, 1);
    EXPECT_EQ(Summary.Worst, -180.0f);
    EXPECT_EQ(Summary.MultiLevelCells, 1);
}

TEST_F(FRecorderFixture, TheGroundUnderAPointIsItsCellsBestLevelOrItsNeighbours)
{
    const auto State = Make();
    Walk(*State, 0, 0, 0);
    Walk(*State, 0, 0, 300);
    Walk(*State, 1000, 0, 500);
    Walk(*State, 1100, 100, 700);
    Walk(*State, 1100, 0, 100);
    const struct
    {
        const char* What;
        float X, Y, Z;
        std::optional<float> Ground;
    } Cases[] = {
        {"300 is above 250 + 32", 0, 0, 250, 0.0f},
        {"300 is within 270 + 32", 0, 0, 270, 300.0f},
        {"below every level", 0, 0, -40, std::nullopt},
        {"an unrecorded cell beside a recorded one", 100, 100, 1000, 300.0f},
        {"an unrecorded cell beside two: the higher", 1000, 100, 1000, 700.0f},
        {"an unrecorded cell beside two, one too high", 1000, 100, 600, 500.0f},
        {"a recorded cell whose levels are too high: its neighbour is not asked", 1000, 0, 400, std::nullopt},
        {"two cells away", 200, 0, 1000, std::nullopt},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(State->GetGroundHeight(Case.X, Case.Y, Case.Z), Case.Ground) << Case.What;
}

TEST_F(FRecorderFixture, TheGroundUnderAFootprintIsTheHighestOfTheCellsWithinItsRadius)
{
    const auto State = Make();
    Walk(*State, 0, 0, 0);
    Walk(*State, 200, -200, 100);  // two cells off on both axes
    Walk(*State, -300, 0, 200);    // three cells off
    const struct
    {
        float Radius, Z;
        std::optional<float> Ground;
    } Cases[] = {
        {0, 1000, 0.0f},      // the point's cell only
        {100, 1000, 0.0f},    // 3 × 3
        {101, 1000, 100.0f},  // 5 × 5
        {201, 1000, 200.0f},  // 7 × 7
        {201, 150, 100.0f},   // 200 is above 150 + 32
        {-1, 1000, std::nullopt},
        {1.0e30f, 1000, 200.0f},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(State->GetGroundHeightUnder(0, 0, Case.Radius, Case.Z), Case.Ground) << Case.Radius;
}

TEST(TerrainGroundTruthSummary, TheLineReadsAsDocumented)
{
    TerrainGroundTruth::FSummary Summary;
    Summary.Cells = 812;
    Summary.MultiLevelCells = 40;
    Summary.Grounded = 12345;
    Summary.Moves = 20000;
    Summary.SkippedOnBuilds = 310;
    Summary.Within = 700;
    Summary.OffByMore = 12;
    Summary.Worst = -180.0f;
    Summary.NoData = 100;
    EXPECT_EQ(TerrainGroundTruth::SummaryLine(Summary),
              "TerrainGroundTruth: 812 cell(s) walked (40 with more than one surface) from 12,345 grounded move(s) of "
              "20,000, 310 skipped on player builds; against the baked map: 700 within 64 units, 12 off by more "
              "(worst -180 units), 100 with no data (12% uncovered).");
    Summary.Worst = 0.0f;
    EXPECT_NE(TerrainGroundTruth::SummaryLine(Summary).find("(worst +0 units)"), std::string::npos);
    Summary.Worst = 63.4f;
    EXPECT_NE(TerrainGroundTruth::SummaryLine(Summary).find("(worst +63 units)"), std::string::npos);
}

TEST_F(FRecorderFixture, TheSummaryComesEveryThirtySecondsOnceASampleWasScored)
{
    std::ofstream(Recording) << "0 0 0\n";
    const auto State = Make();
    FLogCapture Log;
    // A loaded map has cells, but nothing was scored yet.
    State->Tick(0.0);
    EXPECT_EQ(Log.CountOf("cell(s) walked"), 0u);
    Walk(*State, 300, 0, 0);
    State->Tick(29.9);
    EXPECT_EQ(Log.CountOf("cell(s) walked"), 0u);
    State->Tick(30.0);
    EXPECT_EQ(Log.CountOf("TerrainGroundTruth: 2 cell(s) walked (0 with more than one surface) from 1 grounded move(s) "
                          "of 1, 0 skipped on player builds; against the baked map: 1 within 64 units, 0 off by more "
                          "(worst +0 units), 0 with no data (0% uncovered)."),
              1u);
    State->Tick(59.9);
    EXPECT_EQ(Log.CountOf("cell(s) walked"), 1u);
    State->Tick(60.0);
    EXPECT_EQ(Log.CountOf("cell(s) walked"), 2u);
}

TEST_F(FRecorderFixture, TheFileIsReadBackAtStartSkippingWhatIsNotASample)
{
    std::ofstream(Recording) << "100 200\n"
                                "a b c\n"
                                "0  0   50 extra\n"
                                "1,000 0 7 8\n"
                                "\n"
                                "300 0 x\n"
                                "  -345   1200 816  \n";
    const auto State = Make();
    FLogCapture Log;
    ASSERT_NE(State->Path(), nullptr);
    EXPECT_EQ(Log.Text(), "TerrainGroundTruth: 3 sample(s) loaded from " + Recording + " into 3 cell(s).\n");
    EXPECT_EQ(State->LevelsAt(0, 0), std::vector<float>{50});
    EXPECT_EQ(State->LevelsAt(1000, 0), std::vector<float>{7});
    EXPECT_EQ(State->LevelsAt(-345, 1200), std::vector<float>{816});
    // Loading writes and scores nothing.
    EXPECT_EQ(State->Summary().Within + State->Summary().NoData, 0);
    // New samples are appended after the old lines.
    Walk(*State, 1200.4f, -345, 816);
    const std::vector<std::string> After = Lines();
    ASSERT_EQ(After.size(), 8u);
    EXPECT_EQ(After.back(), "1200 -345 816");
}

TEST_F(FRecorderFixture, AFileThatCannotBeWrittenTurnsRecordingOff)
{
    Recording = Folder.In("missing-folder") + "/sub/walked.txt";
    const auto State = Make();
    FLogCapture Log;
    Walk(*State, 0, 0, 0);
    EXPECT_TRUE(Log.Contains("TerrainGroundTruth: cannot write " + Recording + " ("));
    EXPECT_TRUE(Log.Contains(") - sampling disabled."));
    EXPECT_EQ(State->Path(), nullptr);
    EXPECT_EQ(State->GetGroundHeight(0, 0, 100), std::nullopt);
    Walk(*State, 300, 0, 0);
    EXPECT_EQ(Log.CountOf("TerrainGroundTruth:"), 1u);
}

TEST_F(FRecorderFixture, AtItsCapTheRecorderKeepsNoNewCellAndAppendsNothingMore)
{
    const auto State = Make({}, 3);
    FLogCapture Log;
    for (int32_t Cell = 0; Cell < 3; ++Cell) Walk(*State, float(Cell) * 100, 0, 0);
    EXPECT_EQ(Lines().size(), 3u);
    Walk(*State, 300, 0, 0);
    Walk(*State, 400, 0, 0);
    EXPECT_EQ(State->Summary().Cells, 3);
    EXPECT_EQ(Log.CountOf("TerrainGroundTruth: 3 cell(s) recorded, the most it keeps - new cells are no longer "
                          "recorded and nothing more is written to " + Recording + "."),
              1u);
    // Known cells still learn lower levels, but the file grows no more.
    Walk(*State, 0, 0, -40);
    EXPECT_EQ(State->LevelsAt(0, 0), std::vector<float>{-40});
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(State->GetGroundHeight(0, 0, 0), -40.0f);
}

} // namespace
} // namespace vorel
