#include "Physics/CollisionTestKit.h"
#include "Physics/TerrainWallsState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vorel
{
namespace
{

using test::FBakeBytesBuilder;
using test::FCollisionTempFolder;
using test::FWallBakeBuilder;

struct FWallsFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string MapPath = Folder.In("TerrainHeightMap.walls.bin");

    std::unique_ptr<FTerrainWallsState> Load(const FWallBakeBuilder& Bake, FSettingPairs Extra = {})
    {
        Folder.Write("TerrainHeightMap.walls.bin", Bake.Bytes());
        return LoadWritten(std::move(Extra));
    }
    std::unique_ptr<FTerrainWallsState> LoadWritten(FSettingPairs Extra = {})
    {
        RErederIzuravi::FMap Map{{"TERRAIN_HEIGHTMAP_WALLS", MapPath}};
        for (auto& [Key, Value] : Extra) Map.insert_or_assign(Key, Value);
        auto State = std::make_unique<FTerrainWallsState>(RErederIzuravi(std::move(Map)), Folder.Path);
        State->EnsureLoaded();
        return State;
    }
};

// Ten columns along X of cells of 100, one row; wall spans in columns 5 and 7.
FWallBakeBuilder TenColumns()
{
    FWallBakeBuilder Bake;
    Bake.Width = 10;
    Bake.Height = 2;
    Bake.Span(5, 0, 0, 300).Span(5, 0, 500, 800).Span(7, 0, -100, 100).Span(3, 1, 0, 100);
    return Bake;
}

TEST_F(FWallsFixture, APointIsSolidWithinASpanOfItsCellStretchedByTheMargin)
{
    FLogCapture Log;
    const auto State = Load(TenColumns());
    EXPECT_EQ(Log.Text(), "TerrainWalls: loaded 4 wall span(s) (100 units/cell) from " + MapPath + ".\n");
    EXPECT_EQ(State->SpanCount(), 4);
    EXPECT_TRUE(State->IsLoaded());
    const struct
    {
        const char* What;
        FVector Point;
        float Margin;
        bool bSolid;
    } Cases[] = {
        {"inside the lower span", {500, 0, 150}, 0, true},
        {"between the spans", {500, 0, 400}, 0, false},
        {"between the spans, within 100 of both", {500, 0, 400}, 100, true},
        {"20 above the upper span, margin 10", {500, 0, 820}, 10, false},
        {"20 above the upper span, margin 20", {500, 0, 820}, 20, true},
        {"on a span's top", {500, 0, 800}, 0, true},
        {"on a span's bottom", {500, 0, 500}, 0, true},
        {"the next column", {600, 0, 150}, 0, false},
        {"4.5 cells: column 4", {450, 0, 150}, 0, false},
        {"5.5 cells: column 6", {550, 0, 150}, 0, false},
        {"5.49 cells: column 5", {549, 0, 150}, 0, true},
        {"the second row", {300, 100, 50}, 0, true},
        {"half a cell before column 0 is column 0", {-50, 0, 0}, 0, false},
        {"outside the map", {-51, 0, 0}, 1000, false},
        {"the horizontal is the cell alone, whatever the margin", {640, 0, 150}, 1000, false},
    };
    for (const auto& Case : Cases) EXPECT_EQ(State->IsSolid(Case.Point, Case.Margin), Case.bSolid) << Case.What;
}

TEST_F(FWallsFixture, ARecordNamingACellOutsideTheMapIsNeverSolid)
{
    FWallBakeBuilder Bake;
    Bake.Width = 2;
    Bake.Height = 1;
    // Cell 2 would be column 0 of row 1, which the map does not have.
    Bake.Span(0, 1, 0, 100);
    const auto State = Load(Bake);
    EXPECT_EQ(State->SpanCount(), 1);
    EXPECT_FALSE(State->IsSolid({0, 100, 50}, 0));
    EXPECT_FALSE(State->IsSolid({200, 0, 50}, 0));
}

TEST_F(FWallsFixture, ASweepStopsAtItsFirstSolidSampleWithTheAxisItCrossed)
{
    const auto State = Load(TenColumns());
    const struct
    {
        const char* What;
        FVector From, To;
        bool bHit;
        // Not compared where the samples fall between whole numbers.
        std::optional<FVector> LastFree;
        int32_t Axis;
    } Cases[] = {
        {"along +X into column 5", {0, 0, 150}, {1000, 0, 150}, true, FVector{450, 0, 150}, 0},
        // 550 is 5.5 cells: column 6.
        {"along −X into column 5", {900, 0, 150}, {0, 0, 150}, true, FVector{550, 0, 150}, 0},
        {"along +Y into column 3 of row 1", {300, -40, 50}, {300, 140, 50}, true, FVector{300, 50, 50}, 1},
        {"straight down onto a span", {500, 0, 1000}, {500, 0, 0}, true, FVector{500, 0, 850}, 0},
        {"down onto a span, steeper along Y than X", {500, -10, 1000}, {501, 10, 0}, true, std::nullopt, 1},
        {"down onto a span, steeper along X than Y", {490, 0, 1000}, {510, 1, 0}, true, std::nullopt, 0},
        {"a diagonal of equal |dx| and |dy| changing column and row", {400, 0, 50}, {200, 200, 50}, true, std::nullopt,
         0},
        {"straight up from between the spans into the upper one", {500, 0, 400}, {500, 0, 1000}, true,
         FVector{500, 0, 450}, 0},
        {"straight down through an open column beside walls", {600, 0, 1000}, {600, 0, -1000}, false, FVector{}, 0},
        {"straight down 5.49 cells along: column 5", {549, 0, 1000}, {549, 0, 0}, true, FVector{549, 0, 850}, 0},
        {"straight down 5.5 cells along: column 6", {550, 0, 1000}, {550, 0, 0}, false, FVector{}, 0},
        {"straight down outside the map", {-51, 0, 1000}, {-51, 0, -1000}, false, FVector{}, 0},
        {"straight down in the second row", {300, 100, 1000}, {300, 100, -1000}, true, FVector{300, 100, 150}, 0},
        {"over the walls", {0, 0, 900}, {1000, 0, 900}, false, FVector{}, 0},
        {"starting inside a wall: the start is the last free point", {500, 0, 150}, {500, 0, 250}, true,
         FVector{500, 0, 150}, 0},
        {"shorter than 0.0001, inside a wall", {500, 0, 150}, {500, 0, 150.00005f}, false, FVector{}, 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const TerrainWalls::FSweep Result = State->Sweep(Case.From, Case.To, 0);
        EXPECT_EQ(Result.bHit, Case.bHit);
        EXPECT_EQ(Result.Axis, Case.Axis);
        if (Case.LastFree)
        {
            EXPECT_EQ(Result.LastFree, *Case.LastFree);
        }
    }
}

TEST_F(FWallsFixture, ASweepTestsOneSampleEveryHalfCellAndNeverItsStart)
{
    FWallBakeBuilder Bake;
    Bake.Span(0, 0, 49, 51).Span(0, 0, 1024, 1026);
    const auto State = Load(Bake);
    // 1000 units in cells of 100: 20 samples, 50 apart.
    EXPECT_EQ(State->Sweep({0, 0, 0}, {0, 0, 1000}, 0), (TerrainWalls::FSweep{true, {0, 0, 0}, 0}));
    // A sample every 25 would reach 1024 to 1026; one every 50 does not.
    EXPECT_FALSE(State->Sweep({0, 0, 1000}, {0, 0, 1045}, 0).bHit);
    // 30 units: only the end point, above the span.
    EXPECT_FALSE(State->Sweep({0, 0, 30}, {0, 0, 60}, 0).bHit);
    EXPECT_TRUE(State->Sweep({0, 0, 30}, {0, 0, 50}, 0).bHit);
    // The start point itself is not tested.
    EXPECT_FALSE(State->Sweep({0, 0, 50}, {0, 0, 80}, 0).bHit);
}

TEST_F(FWallsFixture, ATinyCellCannotMakeASweepEndless)
{
    FWallBakeBuilder Bake;
    Bake.CellSize = 1.0e-30f;
    Bake.Width = 1;
    Bake.Span(0, 0, 0, 100);
    const auto State = Load(Bake);
    const auto Started = std::chrono::steady_clock::now();
    const TerrainWalls::FSweep Result = State->Sweep({0, 0, 500}, {0, 0, -500}, 0);
    // An endless sweep never returns; the bound only has to stay above what
    // a loaded machine adds to a short one.
    EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(10));
    EXPECT_TRUE(Result.bHit);
    EXPECT_GE(Result.LastFree.Z, 100.0f);
    EXPECT_LT(Result.LastFree.Z, 100.1f);
}

TEST_F(FWallsFixture, SwitchedOffEmptyOrBrokenMapsBlockNothingWithOneLine)
{
    FWallBakeBuilder Empty;
    Empty.Width = 4;
    FWallBakeBuilder Invalid = TenColumns();
    Invalid.CellSize = -1;
    const struct
    {
        const char* What;
        std::optional<std::vector<uint8_t>> Bytes;
        FSettingPairs Settings;
        std::string Line;
        bool bLoaded;
    } Cases[] = {
        {"switched off", TenColumns().Bytes(), {{"WORLD_WALL_COLLISION", "0"}},
         "TerrainWalls: WORLD_WALL_COLLISION=0 - the map's walls are not loaded, so projectiles pass through them.",
         false},
        {"no spans", Empty.Bytes(), {}, "TerrainWalls: loaded 0 wall span(s) (100 units/cell) from " + MapPath + ".",
         true},
        {"no file", std::nullopt, {},
         "TerrainWalls: no baked wall map found - looked in [" + MapPath +
             "]. Projectiles will pass through the map's walls (player builds are unaffected - those have their own "
             "collision). Bake one with TerrainHeightMapBaker --meshes --walls.",
         false},
        {"another magic", FBakeBytesBuilder().Magic("THM1").Int(0).Bytes, {},
         "TerrainWalls: " + MapPath + " does not start with the 'THMW' magic, ignoring", false},
        {"an invalid header", Invalid.Bytes(), {}, "TerrainWalls: " + MapPath + " has an invalid header, ignoring", false},
        {"more spans than the bytes hold",
         FBakeBytesBuilder().Magic("THMW").Float(0).Float(0).Float(100).Int(1).Int(1).Int(1000000000).Int(0).Int16(0)
             .Int16(100).Bytes,
         {},
         "TerrainWalls: could not read " + MapPath +
             " (FBakeReadException: 1000000000 wall span(s) of 8 bytes each cannot fit in the 8 byte(s) left).",
         false},
        {"a file ending in its header", FBakeBytesBuilder().Magic("THMW").Float(0).Float(0).Bytes, {},
         "TerrainWalls: could not read " + MapPath, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        std::filesystem::remove(MapPath);
        if (Case.Bytes) Folder.Write("TerrainHeightMap.walls.bin", *Case.Bytes);
        FLogCapture Log;
        const auto State = LoadWritten(Case.Settings);
        EXPECT_EQ(State->SpanCount(), 0);
        EXPECT_EQ(State->IsLoaded(), Case.bLoaded);
        EXPECT_FALSE(State->IsSolid({500, 0, 150}, 1000));
        EXPECT_FALSE(State->Sweep({0, 0, 150}, {1000, 0, 150}, 1000).bHit);
        EXPECT_TRUE(Log.Text().starts_with(Case.Line)) << Log.Text();
        EXPECT_EQ(Log.CountOf("TerrainWalls:"), 1u);
    }
}

TEST(TerrainWallsPaths, TheMapIsLookedForBesideTheProgramThenInTheWorkingFolder)
{
    EXPECT_EQ(FTerrainWallsState(RErederIzuravi{}, "/opt/server/").Paths(),
              (std::vector<std::string>{"/opt/server/TerrainHeightMap.walls.bin", "TerrainHeightMap.walls.bin"}));
    EXPECT_EQ(FTerrainWallsState(RErederIzuravi{{"TERRAIN_HEIGHTMAP_WALLS", "/x/w.bin"}}, "/opt/server").Paths(),
              (std::vector<std::string>{"/x/w.bin"}));
}

} // namespace
} // namespace vorel
