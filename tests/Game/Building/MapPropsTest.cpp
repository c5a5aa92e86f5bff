#include "Core/Log.h"
#include "Game/Building/MapProps.h"
#include "Net/IpConnection.h"
#include "Physics/CollisionTestKit.h"
#include "fixtures/MapBakeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace vorel
{
namespace
{
using test::FPropBakeFixture;
using test::FPropFixtureRecord;
using FMapProp = ZorvMapProps::FMapProp;

class MapPropsLoad : public ::testing::Test
{
protected:
    // A state over one written bake, loaded with its log captured.
    std::unique_ptr<FMapPropsState> Load(const std::vector<uint8_t>& Bytes)
    {
        Path = Folder.Write("TerrainHeightMap.props.bin", Bytes);
        auto State = std::make_unique<FMapPropsState>(std::vector<std::string>{Path});
        State->Load();
        return State;
    }

    test::FCollisionTempFolder Folder;
    std::string Path;
    FLogCapture Log;
};

FPropFixtureRecord Record(std::string Name, const FVector& Location, uint8_t Kind = 0, uint8_t Flags = 0)
{
    FPropFixtureRecord R;
    R.Name = std::move(Name);
    R.Location = Location;
    R.Kind = Kind;
    R.Flags = Flags;
    return R;
}

TEST_F(MapPropsLoad, AVersion3BakeHasNoPieceKinds)
{
    FPropBakeFixture Bake;
    Bake.Version = 3;
    Bake.Records = {Record("Wall_12", {100, 200, 300})};
    const auto State = Load(Bake.Bytes());
    ASSERT_EQ(State->All().size(), 1u);
    const FMapProp& P = State->All()[0];
    EXPECT_EQ(P.Kind, EMapPieceKind::Other);
    EXPECT_EQ(P.Yaw, 0.0f);
    EXPECT_FALSE(P.DestroyOnPlayerBuildingPlacement || P.NoHarvest || P.UseCentroidForBlockBuildingsCheck);
    EXPECT_FALSE(P.Pattern);
    EXPECT_FALSE(P.Instance);
    EXPECT_EQ(P.CentroidOffset, FVector());
    EXPECT_FALSE(State->HasPieceKinds());
    EXPECT_TRUE(Log.Contains("ZorvMapProps: loaded 1 destructible map actor(s) in 1 package(s) from " + Path +
                             " (largest radius 50, version 3 - no piece kinds: map structures will not collapse, "
                             "re-bake for v4)"));
}

// Every version reads its own fields and defaults the others.
TEST_F(MapPropsLoad, EachVersionReadsItsFields)
{
    struct FCase
    {
        int32_t Version;
        float Yaw;
        EMapPieceKind Kind;
        bool bFlag;
        FVector Centroid;
        bool bPattern;
    };
    const FCase Cases[] = {
        {4, 90, EMapPieceKind::Floor, true, {}, false},
        {5, 90, EMapPieceKind::Floor, true, {1, 2, 3}, false},
        {6, 90, EMapPieceKind::Floor, true, {1, 2, 3}, true},
        {7, 90, EMapPieceKind::Floor, true, {1, 2, 3}, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Version);
        FPropBakeFixture Bake;
        Bake.Version = Case.Version;
        Bake.Patterns = {"EMP_Map_FloorFull"};
        FPropFixtureRecord R = Record("Floor_1", {0, 0, 0}, 2, 0x01 | 0x10);
        R.Yaw = 90;
        R.CentroidOffset = {1, 2, 3};
        R.Pattern = 0;
        Bake.Records = {R, Record("Next", {5, 5, 5})};
        const auto State = Load(Bake.Bytes());
        ASSERT_EQ(State->All().size(), 2u);
        const FMapProp& P = State->All()[0];
        EXPECT_EQ(P.Yaw, Case.Yaw);
        EXPECT_EQ(P.Kind, Case.Kind);
        EXPECT_EQ(P.DestroyOnPlayerBuildingPlacement, Case.bFlag);
        EXPECT_EQ(P.NoHarvest, Case.bFlag);
        EXPECT_EQ(P.CentroidOffset, Case.Centroid);
        EXPECT_EQ(P.Pattern.has_value(), Case.bPattern);
        EXPECT_EQ(State->All()[1].Name, "Next");
        EXPECT_TRUE(State->HasPieceKinds());
        EXPECT_TRUE(Log.Contains(", version " + std::to_string(Case.Version) +
                                 ", 1 structure piece(s), 1 cleared by a player build)"));
    }
}

TEST_F(MapPropsLoad, Version7InstancesAndTheRowsThatAreNoProps)
{
    FPropBakeFixture Bake;
    FPropFixtureRecord A = Record("Wall_12", {0, 0, 0}, 1);
    A.HasInstance = 1;
    A.InstanceId = 42;
    FPropFixtureRecord B = Record("Rock_3", {0, 0, 0}, 0, 0x20);
    B.InstanceId = 7; // carried although HasInstance is 0
    FPropFixtureRecord C = Record("Crate_1", {10, 0, 0});
    C.RadiusXY = 120;
    Bake.Records = {A, B, C};
    const auto State = Load(Bake.Bytes());
    ASSERT_EQ(State->All().size(), 2u);
    EXPECT_EQ(State->All()[0].Instance, "/Temp/Game/A/Town_0000002a");
    EXPECT_EQ(State->All()[1].Name, "Crate_1");
    EXPECT_EQ(State->All()[1].Index, 1);
    EXPECT_FALSE(State->All()[1].Instance);
    EXPECT_TRUE(State->IsNotBuildingActor("/Game/A/Town.town:PersistentLevel.ROCK_3"));
    EXPECT_FALSE(State->IsNotBuildingActor("PersistentLevel.Rock_3"));
    EXPECT_FALSE(State->IsNotBuildingActor("/Game/A/Town.Town:PersistentLevel.Crate_1"));
    // The row that is no prop does not count towards the largest radius either.
    EXPECT_TRUE(Log.Contains("(largest radius 120, version 7, 1 structure piece(s), 0 cleared by a player build)"));
}

TEST_F(MapPropsLoad, PatternIndicesOutsideTheTableGiveNoPattern)
{
    FPropBakeFixture Bake;
    Bake.Patterns = {"EMP_Map_WallFull"};
    for (const int32_t Index : {-1, 0, 1})
    {
        FPropFixtureRecord R = Record("W" + std::to_string(Index + 1), {0, 0, 0}, 1);
        R.Pattern = Index;
        Bake.Records.push_back(R);
    }
    const auto State = Load(Bake.Bytes());
    ASSERT_EQ(State->All().size(), 3u);
    EXPECT_FALSE(State->All()[0].Pattern);
    EXPECT_EQ(State->All()[1].Pattern, "EMP_Map_WallFull");
    EXPECT_FALSE(State->All()[2].Pattern);
}

// Damaged bakes log their line and publish nothing.
TEST_F(MapPropsLoad, DamagedBakesPublishNothing)
{
    FPropBakeFixture Good;
    Good.Records = {Record("A", {0, 0, 0}), Record("B", {1, 0, 0})};
    const std::vector<uint8_t> Whole = Good.Bytes();

    FPropBakeFixture BadIndex = Good;
    BadIndex.Records[1].Package = 1;
    std::vector<uint8_t> Truncated(Whole.begin(), Whole.end() - 3);
    std::vector<uint8_t> HugeCount = Good.Header(std::numeric_limits<int32_t>::max()).Bytes;
    test::FBakeFixtureBytes LongName = Good.Header(1);
    LongName.Int(0).Vector({}).Float(1).Float(0).Float(1).Float(0).Byte(0).Byte(0).Vector({}).Int(-1).Int(1000000);
    test::FBakeFixtureBytes NegativePackages;
    NegativePackages.Raw("THMP").Int(7).Int(-1);
    // Every other count and length of the file, each beyond what is left.
    test::FBakeFixtureBytes HugePackages;
    HugePackages.Raw("THMP").Int(7).Int(std::numeric_limits<int32_t>::max()).Int(0).Int(0);
    test::FBakeFixtureBytes LongPackage;
    LongPackage.Raw("THMP").Int(7).Int(1).Int(1000000).Raw("/Game");
    test::FBakeFixtureBytes HugePatterns;
    HugePatterns.Raw("THMP").Int(7).Int(1).String("/Game/A/Town").Int(std::numeric_limits<int32_t>::max()).Int(0);
    test::FBakeFixtureBytes LongPattern;
    LongPattern.Raw("THMP").Int(6).Int(1).String("/Game/A/Town").Int(1).Int(std::numeric_limits<int32_t>::max());

    for (const std::vector<uint8_t>& Bytes :
         {BadIndex.Bytes(), Truncated, HugeCount, LongName.Bytes, NegativePackages.Bytes, HugePackages.Bytes,
          LongPackage.Bytes, HugePatterns.Bytes, LongPattern.Bytes})
    {
        FLogCapture Lines;
        const auto State = Load(Bytes);
        EXPECT_TRUE(Lines.Contains("ZorvMapProps: could not read '" + Path + "' - ")) << Lines.Text();
        EXPECT_TRUE(Lines.Contains(". Player builds are unaffected."));
        EXPECT_TRUE(State->All().empty());
        EXPECT_FALSE(State->HasPieceKinds());
    }
}

TEST_F(MapPropsLoad, BadMagicVersionAndMissingFile)
{
    {
        FLogCapture Lines;
        const auto State = Load({'T', 'H', 'M', 'X', 7, 0, 0, 0});
        EXPECT_TRUE(Lines.Contains("ZorvMapProps: '" + Path + "' is not a prop bake (bad magic) - ignoring it."));
    }
    for (const int32_t Version : {2, 8})
    {
        FPropBakeFixture Bake;
        Bake.Version = Version;
        FLogCapture Lines;
        const auto State = Load(Bake.Bytes());
        EXPECT_TRUE(Lines.Contains("ZorvMapProps: '" + Path + "' is version " + std::to_string(Version) +
                                   ", this build reads 3 to 7 - re-bake it with Tools/MapProps/gen_map_props. Map "
                                   "props are off."));
    }
    FLogCapture Lines;
    const std::string Missing = Folder.In("nowhere/TerrainHeightMap.props.bin");
    FMapPropsState State(FMapPropsState::CandidatesFor(&Missing, "/opt/vorel"));
    State.Load();
    EXPECT_TRUE(Lines.Contains("ZorvMapProps: no TerrainHeightMap.props.bin (looked in " + Missing +
                               ") - the server can still destroy PLAYER builds, but nothing on the map. Bake it with "
                               "Tools/MapProps/gen_map_props."));
    EXPECT_EQ(FMapPropsState::CandidatesFor(nullptr, "/opt/vorel"),
              (std::vector<std::string>{"/opt/vorel/TerrainHeightMap.props.bin", "TerrainHeightMap.props.bin"}));
    // The load runs once: a file written later is not read.
    Folder.Write("nowhere/TerrainHeightMap.props.bin", FPropBakeFixture{}.Bytes());
    State.Load();
    EXPECT_TRUE(State.All().empty());
}

TEST(MapPropRecord, PathsCentroidAndText)
{
    FMapProp P;
    P.Package = "/Game/A/Town";
    P.Name = "Wall_12";
    EXPECT_EQ(P.CookedPath(), "/Game/A/Town.Town:PersistentLevel.Wall_12");
    EXPECT_EQ(P.Build("/Temp/Game/A/Town_0000002a"), "/Temp/Game/A/Town_0000002a.Town:PersistentLevel.Wall_12");
    P.Package = "Town";
    EXPECT_EQ(P.CookedPath(), "Town.Town:PersistentLevel.Wall_12");
    P.Location = {100, 0, 0};
    P.Yaw = 90;
    P.CentroidOffset = {10, 0, 5};
    const FVector C = P.Centroid();
    EXPECT_NEAR(C.X, 100, 1e-4);
    EXPECT_NEAR(C.Y, 10, 1e-4);
    EXPECT_EQ(C.Z, 5);
    for (int Kind = 0; Kind < 256; ++Kind)
    {
        P.Kind = EMapPieceKind(Kind);
        EXPECT_EQ(P.IsStructural(), Kind >= 1 && Kind <= 5) << Kind;
    }
    FMapProp A;
    FMapProp B;
    A.RadiusXY = B.RadiusXY = std::nanf("");
    EXPECT_EQ(A, B);
    B.Index = 1;
    EXPECT_NE(A, B);
    EXPECT_TRUE(A.ToString().starts_with("FMapProp { Package = , Name = , Location = (0.00, 0.00, 0.00)"));
}

TEST(MapPropQueries, DistanceAndSlabTest)
{
    EXPECT_FLOAT_EQ(ZorvMapProps::DistanceToSegment({3, 4, 0}, {0, 0, 0}, {0, 0, 0}), 5.0f);
    EXPECT_FLOAT_EQ(ZorvMapProps::DistanceToSegment({5, 3, 0}, {0, 0, 0}, {10, 0, 0}), 3.0f);
    EXPECT_FLOAT_EQ(ZorvMapProps::DistanceToSegment({-4, 3, 0}, {0, 0, 0}, {10, 0, 0}), 5.0f);
    FMapProp P;
    P.Location = {0, 0, 0};
    P.RadiusXY = 50;
    P.HalfZ = 50;
    // Along a face of the box and lying on it.
    EXPECT_TRUE(ZorvMapProps::Touches(P, {-100, 50, 0}, {100, 50, 0}, 0));
    EXPECT_FALSE(ZorvMapProps::Touches(P, {-100, 50.5f, 0}, {100, 50.5f, 0}, 0));
    EXPECT_TRUE(ZorvMapProps::Touches(P, {-100, 50.5f, 0}, {100, 50.5f, 0}, 1));
    EXPECT_FALSE(ZorvMapProps::Touches(P, {-200, 0, 0}, {-100, 0, 0}, 0));
    EXPECT_TRUE(ZorvMapProps::Touches(P, {10, 10, 10}, {10, 10, 10}, 0));
    EXPECT_EQ(FMapPropsState::CellOf(-0.5f), -1);
    EXPECT_EQ(FMapPropsState::CellOf(2047.9f), 0);
    EXPECT_EQ(FMapPropsState::CellOf(2048.0f), 1);
}

TEST_F(MapPropsLoad, AlongAndPivotsNear)
{
    FPropBakeFixture Bake;
    // Seven props along X, two of them at the same spot (same cell, file order).
    for (int I = 0; I < 7; ++I) Bake.Records.push_back(Record("P" + std::to_string(I), {float(I) * 300.0f, 0, 0}));
    Bake.Records.push_back(Record("Twin", {0, 0, 0}));
    Bake.Records.push_back(Record("West", {-0.5f, 3000, 0}));
    const auto State = Load(Bake.Bytes());
    std::vector<ZorvMapProps::FPropHit> Near;
    const auto Hits = State->Along({0, 0, 0}, {0, 0, 0}, Near, 10);
    ASSERT_EQ(Hits.size(), 2u);
    EXPECT_EQ(Hits[0]->Name, "P0");
    EXPECT_EQ(Hits[1]->Name, "Twin");
    ASSERT_EQ(Near.size(), 5u);
    EXPECT_EQ(Near[0].Prop->Name, "P1");
    EXPECT_FLOAT_EQ(Near[0].Distance, 300);
    EXPECT_EQ(Near[4].Prop->Name, "P5");

    const auto Segment = State->Along({250, 0, 0}, {650, 0, 0}, Near, 0);
    ASSERT_EQ(Segment.size(), 2u);
    EXPECT_EQ(Segment[0]->Name, "P1");
    EXPECT_EQ(Segment[1]->Name, "P2");

    std::vector<std::string> Found;
    for (const FMapProp& P : ZorvMapProps::FPivotsNear(*State, {0, 0, 0}, 600)) Found.push_back(P.Name);
    EXPECT_EQ(Found, (std::vector<std::string>{"P0", "P1", "P2", "Twin"}));
    Found.clear();
    for (const FMapProp& P : ZorvMapProps::FPivotsNear(*State, {-10, 3000, 0}, 10)) Found.push_back(P.Name);
    EXPECT_EQ(Found, (std::vector<std::string>{"West"}));

    FMapPropsState Empty({Folder.In("none.bin")});
    Near = {{nullptr, 1}};
    EXPECT_TRUE(Empty.Along({0, 0, 0}, {0, 0, 0}, Near, 1000).empty());
    EXPECT_TRUE(Near.empty());
    EXPECT_EQ(ZorvMapProps::FPivotsNear(Empty, {0, 0, 0}, 1e6f).begin(), std::default_sentinel);
}

TEST(MapPropPaths, PathForFollowsTheClientsLevelRecords)
{
    FMapProp P;
    P.Package = "/Game/A/Town";
    P.Name = "Wall_1";
    P.Location = {0, 0, 0};
    UIpConnection C;
    EXPECT_FALSE(P.PathFor(&C));
    EXPECT_FALSE(P.PathFor(nullptr));
    C.VisibleLevelNames.insert("/game/a/town");
    EXPECT_EQ(P.PathFor(&C), "/Game/A/Town.Town:PersistentLevel.Wall_1");
    C.LatestLevelInstanceByFile["/Game/A/Town"] = "/Temp/Game/A/Town_00000003";
    EXPECT_EQ(P.PathFor(&C), "/Temp/Game/A/Town_00000003.Town:PersistentLevel.Wall_1");
    // Held twice: only a learned entry near the prop names the copy.
    C.LevelInstancesByFile["/Game/A/Town"] = {"/Temp/Game/A/Town_00000003", "/Temp/Game/A/Town_00000004"};
    EXPECT_FALSE(P.PathFor(&C));
    C.LearnLevelInstance("/Game/A/Town", "/Temp/Game/A/Town_00000004", {6001, 0, 0});
    EXPECT_FALSE(P.PathFor(&C));
    C.LearnLevelInstance("/Game/A/Town", "/Temp/Game/A/Town_00000003", {100, 0, 0});
    EXPECT_EQ(P.PathFor(&C), "/Temp/Game/A/Town_00000003.Town:PersistentLevel.Wall_1");
    // Of two entries equally near, the later learned names the copy.
    C.LearnLevelInstance("/Game/A/Town", "/Temp/Game/A/Town_00000004", {-100, 0, 0});
    EXPECT_EQ(P.PathFor(&C), "/Temp/Game/A/Town_00000004.Town:PersistentLevel.Wall_1");
    C.LearnLevelInstance("/Game/A/Town", "/Temp/Game/A/Town_00000003", {0, 100, 0});
    EXPECT_EQ(P.PathFor(&C), "/Temp/Game/A/Town_00000003.Town:PersistentLevel.Wall_1");
    // An entry within 6000 for a copy the client no longer holds names nothing.
    C.LevelInstancesByFile["/Game/A/Town"] = {"/Temp/Game/A/Town_00000004", "/Temp/Game/A/Town_00000005"};
    C.LearnedLevelInstances.clear();
    C.LearnLevelInstance("/Game/A/Town", "/Temp/Game/A/Town_00000003", {0, 0, 0});
    EXPECT_FALSE(P.PathFor(&C));
    C.LearnLevelInstance("/Game/A/Town", "/Temp/Game/A/Town_00000005", {6000, 0, 0});
    EXPECT_EQ(P.PathFor(&C), "/Temp/Game/A/Town_00000005.Town:PersistentLevel.Wall_1");
    // Its own instance, when the client has it, comes first.
    P.Instance = "/Temp/Game/A/Town_00000004";
    EXPECT_EQ(P.PathFor(&C), "/Temp/Game/A/Town_00000004.Town:PersistentLevel.Wall_1");
}

} // namespace
} // namespace vorel
