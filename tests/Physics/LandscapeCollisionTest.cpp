#include "Physics/CollisionTestKit.h"
#include "Physics/LandscapeCollisionState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorel
{
namespace
{

using test::FBakeBytesBuilder;
using test::FCollisionTempFolder;
using test::FLandscapeBakeBuilder;

struct FLandscapeFixture : ::testing::Test
{
    FCollisionTempFolder Folder;
    std::string MapPath = Folder.In("TerrainHeightMap.landscape.bin");

    std::unique_ptr<FLandscapeCollisionState> Load(const FLandscapeBakeBuilder& Bake)
    {
        Folder.Write("TerrainHeightMap.landscape.bin", Bake.Bytes());
        return LoadWritten();
    }
    std::unique_ptr<FLandscapeCollisionState> LoadWritten()
    {
        auto State = std::make_unique<FLandscapeCollisionState>(
            RErederIzuravi{{"TERRAIN_HEIGHTMAP_LANDSCAPE", MapPath}}, Folder.Path);
        State->EnsureLoaded();
        return State;
    }
};

// Raw height for a local height in whole 1/128 steps.
uint16_t Raw(float Height) { return uint16_t(32768.0f + Height * 128.0f); }

TEST(LandscapeHeights, RawHeightsCountFrom32768InStepsOfOneHundredTwentyEighth)
{
    const struct
    {
        uint16_t Raw;
        float Height;
    } Cases[] = {{32768, 0.0f}, {32896, 1.0f}, {0, -256.0f}, {65535, 255.9921875f}, {32767, -0.0078125f}};
    for (const auto& Case : Cases) EXPECT_EQ(FLandscapeCollision::LocalHeight(Case.Raw), Case.Height) << Case.Raw;
}

TEST_F(FLandscapeFixture, AFlatComponentAnswersItsHeightFromAbove)
{
    FLogCapture Log;
    const auto State = Load(FLandscapeBakeBuilder().Flat({0, 0, 0}, 3));
    EXPECT_TRUE(Log.Contains("FLandscapeCollision: 1 landscape heightfield component(s) from " + MapPath +
                             " (quad size 100)."));
    const struct
    {
        const char* What;
        float X, Y, Z;
        std::optional<float> Height;
    } Cases[] = {
        {"from far above", 150, 150, 10000, 0.0f},
        {"from just above", 10, 190, 1, 0.0f},
        {"from below the surface", 150, 150, -10, std::nullopt},
        {"beside the component", 250, 150, 100, std::nullopt},
        {"more than the probe's depth above", 150, 150, 2000001, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const std::optional<float> Height = State->HeightAt(Case.X, Case.Y, Case.Z);
        ASSERT_EQ(Height.has_value(), Case.Height.has_value());
        if (Height)
        {
            EXPECT_NEAR(*Height, *Case.Height, 0.01f);
        }
    }
    FSweepHit Hit;
    State->SweepSphere(Hit, 150, 150, 100, 0, 0, -200, 10);
    EXPECT_EQ(Hit.Name, "the landscape");
    EXPECT_EQ(Hit.Actor, nullptr);
    EXPECT_NEAR(Hit.Time, 0.45f, 1e-5f);
    EXPECT_NEAR(Hit.Normal.Z, 1.0f, 1e-5f);
}

TEST_F(FLandscapeFixture, VerticesFollowTheRotationTheScaleAndTheLocation)
{
    FLandscapeBakeBuilder Bake;
    // A quarter turn about Z maps +X to +Y: the component covers x from −200 to 0.
    const float Half = std::sqrt(0.5f);
    Bake.Component({{1000, 0, 40}, {0, 0, Half, Half}, {100, 100, 2}, 3, std::vector<uint16_t>(9, Raw(5))});
    const auto State = Load(Bake);
    const FLandscapeCollision::FField& Field = *State->Components().at(0);
    EXPECT_NEAR(Field.BoundsMin.X, 800.0f, 1e-3f);
    EXPECT_NEAR(Field.BoundsMax.X, 1000.0f, 1e-3f);
    EXPECT_NEAR(Field.BoundsMin.Y, 0.0f, 1e-3f);
    EXPECT_NEAR(Field.BoundsMax.Y, 200.0f, 1e-3f);
    EXPECT_NEAR(Field.BoundsMin.Z, 50.0f, 1e-4f);
    EXPECT_NEAR(Field.Vertex(1, 0).Y, 100.0f, 1e-3f);
    EXPECT_NEAR(Field.InverseRotation.Z, -Half, 1e-6f);
    const std::optional<float> Height = State->HeightAt(850, 50, 1000);
    ASSERT_TRUE(Height.has_value());
    EXPECT_NEAR(*Height, 50.0f, 0.01f);
    EXPECT_FALSE(State->HeightAt(1050, 50, 1000).has_value());
}

TEST(LandscapeBounds, ABoxTouchingTheBoundsOverlapsThemAndOneBesideThemDoesNot)
{
    FLandscapeCollision::FField Field;
    Field.Size = 3;
    Field.Scale = {100, 100, 1};
    Field.Heights.assign(9, 0.0f);
    Field.Finish();
    // Bounds: x and y 0 to 200, z 0.
    const struct
    {
        const char* What;
        FVector Min, Max;
        bool bOverlaps;
    } Cases[] = {
        {"inside", {50, 50, -5}, {60, 60, 5}, true},
        {"touching +X", {200, 50, -5}, {260, 60, 5}, true},
        {"beside +X", {200.01f, 50, -5}, {260, 60, 5}, false},
        {"touching −Y", {50, -60, -5}, {60, 0, 5}, true},
        {"beside −Y", {50, -60, -5}, {60, -0.01f, 5}, false},
        {"touching the top", {50, 50, 0}, {60, 60, 5}, true},
        {"above", {50, 50, 0.01f}, {60, 60, 5}, false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(FLandscapeCollisionState::Overlaps(Field, Case.Min, Case.Max), Case.bOverlaps) << Case.What;
}

TEST(LandscapeQuads, TheFootprintIsClippedToTheComponentsQuads)
{
    FLandscapeCollision::FField Field;
    Field.Size = 5; // quads 0 to 3 each way
    Field.Scale = {100, 100, 1};
    Field.Heights.assign(25, 0.0f);
    Field.Finish();
    const struct
    {
        const char* What;
        float MinX, MaxX;
        std::optional<std::pair<int32_t, int32_t>> Columns;
    } Cases[] = {
        {"grid x −3.5 to 0.2: column 0 only", -350, 20, std::pair{0, 0}},
        {"grid x 2.5 to 9: clipped to the last quad", 250, 900, std::pair{2, 3}},
        {"grid x 1 to 2 exactly", 100, 200, std::pair{1, 2}},
        {"wholly before the component", -350, -10, std::nullopt},
        {"wholly beyond the last quad", 400.5f, 500, std::nullopt},
        {"the far edge itself", 400, 400, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const auto Range = FLandscapeCollisionState::QuadsUnder(Field, {Case.MinX, 150, 0}, {Case.MaxX, 150, 0});
        ASSERT_EQ(Range.has_value(), Case.Columns.has_value());
        if (!Range) continue;
        EXPECT_EQ(Range->FirstColumn, Case.Columns->first);
        EXPECT_EQ(Range->LastColumn, Case.Columns->second);
        EXPECT_EQ(Range->FirstRow, 1);
        EXPECT_EQ(Range->LastRow, 1);
    }
}

TEST_F(FLandscapeFixture, ASweepOverMoreThanTwoHundredThousandQuadsOfAComponentSkipsIt)
{
    // 500 × 500 quads of one unit, flat at 0.
    const auto State = Load(FLandscapeBakeBuilder().Flat({0, 0, 0}, 501, 1.0f));
    const FLandscapeCollision::FField& Field = *State->Components().at(0);
    const struct
    {
        float DeltaX, DeltaY;
        int64_t Quads;
        bool bHit;
    } Cases[] = {{499, 399, 200000, true}, {488, 408, 200001, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Quads);
        const FVector Start{0.5f, 0.5f, 10};
        const FVector End{Start.X + Case.DeltaX, Start.Y + Case.DeltaY, -10};
        const auto Range = FLandscapeCollisionState::QuadsUnder(Field, Start, {End.X, End.Y, 10});
        ASSERT_TRUE(Range.has_value());
        EXPECT_EQ(Range->Count(), Case.Quads);
        FSweepHit Hit;
        State->SweepSphere(Hit, Start.X, Start.Y, Start.Z, Case.DeltaX, Case.DeltaY, -20, 0);
        EXPECT_EQ(Hit.Time != FSweepHit::NoHitTime, Case.bHit);
        if (Case.bHit)
        {
            EXPECT_NEAR(Hit.Time, 0.5f, 1e-4f);
        }
    }
}

TEST_F(FLandscapeFixture, OfTwoComponentsUnderAProbeTheNearerSurfaceWins)
{
    for (const bool bHigherFirst : {false, true})
    {
        SCOPED_TRACE(bHigherFirst);
        FLandscapeBakeBuilder Bake;
        if (bHigherFirst) Bake.Flat({0, 0, 0}, 3, 100, 50);
        Bake.Flat({-100, -100, 0}, 5, 100, 0);
        if (!bHigherFirst) Bake.Flat({0, 0, 0}, 3, 100, 50);
        const auto State = Load(Bake);
        FSweepHit Hit;
        State->SweepSphere(Hit, 150, 150, 1000, 0, 0, -2000, 0);
        EXPECT_EQ(Hit.Name, "the landscape");
        EXPECT_NEAR(Hit.Time, 950.0f / 2000.0f, 1e-5f);
        ASSERT_TRUE(State->HeightAt(150, 150, 1000).has_value());
        EXPECT_NEAR(*State->HeightAt(150, 150, 1000), 50.0f, 0.01f);
        // Between the two, only the lower one is under the probe.
        EXPECT_NEAR(*State->HeightAt(150, 150, 20), 0.0f, 0.01f);
    }
}

TEST_F(FLandscapeFixture, IslandSetsAreAddedReplacedAndRemovedByKey)
{
    const auto State = Load(FLandscapeBakeBuilder().Flat({0, 0, 0}, 3));
    const std::string Island = Folder.Write("island.landscape.bin", FLandscapeBakeBuilder().Flat({0, 0, 0}, 3).Bytes());
    const std::string Raised =
        Folder.Write("raised.landscape.bin", FLandscapeBakeBuilder().Flat({0, 0, 0}, 3, 100, 10).Flat({0, 0, 0}, 2).Bytes());
    const std::string Broken =
        Folder.Write("broken.landscape.bin", FBakeBytesBuilder().Magic("THLC").Int(1).Int(0).Bytes);
    const std::string NotOne = Folder.WriteText("other.bin", "THMHxxxx");
    const auto Heights = [&] { return State->HeightAt(10150, 150, 1000); };
    FLogCapture Log;

    EXPECT_TRUE(State->SetDynamic("plot 1", Island, 10000, 0, 30));
    EXPECT_EQ(State->ComponentCount(), 2);
    ASSERT_TRUE(Heights().has_value());
    EXPECT_NEAR(*Heights(), 30.0f, 0.01f);

    // The same key again replaces the set.
    EXPECT_TRUE(State->SetDynamic("plot 1", Raised, 10000, 0, 30));
    EXPECT_EQ(State->ComponentCount(), 3);
    EXPECT_NEAR(Heights().value_or(-1), 40.0f, 0.01f);

    // A broken bake leaves the sets in force as they were.
    const auto Before = State->Components();
    EXPECT_FALSE(State->SetDynamic("plot 1", Broken, 0, 0, 0));
    EXPECT_EQ(State->Components(), Before);

    // Removing a key that is not there changes nothing.
    EXPECT_TRUE(State->SetDynamic("plot 2", std::nullopt, 0, 0, 0));
    EXPECT_EQ(State->Components(), Before);

    // No path, a missing file or another kind of bake removes the key.
    for (const std::optional<std::string>& Path :
         {std::optional<std::string>(), std::optional<std::string>(Folder.In("missing.bin")),
          std::optional<std::string>(NotOne)})
    {
        EXPECT_TRUE(State->SetDynamic("plot 1", Raised, 10000, 0, 30));
        EXPECT_TRUE(State->SetDynamic("plot 1", Path, 0, 0, 0));
        EXPECT_EQ(State->ComponentCount(), 1);
        EXPECT_FALSE(Heights().has_value());
    }
    EXPECT_TRUE(Log.Text().empty()) << Log.Text();
}

TEST_F(FLandscapeFixture, TheHubsBakeBesideTheMapsAddsItsComponentsAndALine)
{
    const struct
    {
        const char* What;
        std::optional<std::vector<uint8_t>> Hub;
        int32_t Components;
        bool bLine;
    } Cases[] = {
        {"no hub bake", std::nullopt, 1, false},
        {"a hub bake", FLandscapeBakeBuilder().Flat({5000, 0, 0}, 2, 200).Flat({6000, 0, 0}, 2, 200).Bytes(), 3, true},
        {"another kind of bake", FBakeBytesBuilder().Magic("THMH").Int(0).Bytes, 1, false},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const std::string HubPath = Folder.In("CreativeHub.landscape.bin");
        std::filesystem::remove(HubPath);
        if (Case.Hub) Folder.Write("CreativeHub.landscape.bin", *Case.Hub);
        FLogCapture Log;
        const auto State = Load(FLandscapeBakeBuilder().Flat({0, 0, 0}, 3));
        EXPECT_EQ(State->ComponentCount(), Case.Components);
        EXPECT_EQ(Log.Contains("FLandscapeCollision: 2 creative hub component(s) from " + HubPath + "."), Case.bLine);
        EXPECT_TRUE(Log.Contains("FLandscapeCollision: " + std::to_string(Case.Components) +
                                 " landscape heightfield component(s) from " + MapPath +
                                 (Case.bLine ? " (quad size 100/200)." : " (quad size 100).")));
    }
}

TEST_F(FLandscapeFixture, AMissingForeignOrBrokenBakeLeavesTheLandscapeEmptyWithOneLine)
{
    const struct
    {
        const char* What;
        std::optional<std::vector<uint8_t>> Bytes;
        std::string Line;
    } Cases[] = {
        {"no bake", std::nullopt,
         "FLandscapeCollision: no landscape heightfield bake in [" + MapPath +
             "] - the terrain blocks nothing in the exact physics. Bake with TerrainHeightMapBaker."},
        {"another magic", FBakeBytesBuilder().Magic("THLX").Int(0).Bytes,
         "FLandscapeCollision: " + MapPath + " is not a THLC file, ignoring"},
        {"more components than the bytes can hold", FBakeBytesBuilder().Magic("THLC").Int(1000000).Int(0).Bytes,
         "FLandscapeCollision: could not read " + MapPath +
             " (FBakeReadException: 1000000 component(s) of at least 44 byte(s) each cannot fit in the 4 byte(s) "
             "left)."},
        {"a size whose heights the bytes cannot hold",
         FBakeBytesBuilder().Magic("THLC").Int(1).Vector({}).Floats(std::array<float, 4>{0, 0, 0, 1}).Vector({1, 1, 1})
             .Int(100000).Int(0).Bytes,
         "FLandscapeCollision: could not read " + MapPath +
             " (FBakeReadException: component 0 of size 100000 needs 20000000000 byte(s) of heights, 4 left)."},
        {"a negative size",
         FBakeBytesBuilder().Magic("THLC").Int(1).Vector({}).Floats(std::array<float, 4>{0, 0, 0, 1}).Vector({1, 1, 1})
             .Int(-3).Bytes,
         "FLandscapeCollision: could not read " + MapPath + " (FBakeReadException: component 0 has the negative size -3)."},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        std::filesystem::remove(MapPath);
        if (Case.Bytes) Folder.Write("TerrainHeightMap.landscape.bin", *Case.Bytes);
        FLogCapture Log;
        const auto State = LoadWritten();
        EXPECT_EQ(Log.Text(), Case.Line + "\n");
        EXPECT_EQ(State->ComponentCount(), 0);
        EXPECT_FALSE(State->HeightAt(0, 0, 100).has_value());
        // A failed load is not tried again.
        State->EnsureLoaded();
        EXPECT_EQ(Log.Text(), Case.Line + "\n");
    }
}

TEST_F(FLandscapeFixture, AComponentOfFewerThanTwoVerticesIsNeverHit)
{
    FLandscapeBakeBuilder Bake;
    Bake.Flat({0, 0, 0}, 1).Flat({0, 0, 0}, 0);
    const auto State = Load(Bake);
    EXPECT_EQ(State->ComponentCount(), 2);
    EXPECT_FALSE(State->HeightAt(0, 0, 100).has_value());
}

} // namespace
} // namespace vorel
