// Map structures over fixture prop bakes, far from any landscape or shape,
// each read by a fresh copy of the test binary (the process loads its one
// prop bake once): the size at which a falling structure is held as too
// large to fall at once (a chain of 3,000 unsupported pillars falls when the
// one it hangs on goes, a chain of 3,001 stands), the break times of a wave
// by the cells between the pieces, and the line a piece placed over ten
// flagged props logs (the first eight names) and which flagged props it
// clears by their block flags.

#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/MatchTestKit.h"
#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/Support/BuildingSupportCellIndex.h"
#include "Game/Loot/Hydrants.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "World/PlayerController.h"
#include "Physics/CollisionTestKit.h"
#include "World/World.h"
#include "fixtures/ChildPropBake.h"
#include "fixtures/MapBakeFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace vorel
{
namespace
{

using FMapProp = ZorvMapProps::FMapProp;

// The pillar that goes, then Count pillars in a row along X, each touching
// the next: 48 wide, 40 apart.
std::vector<uint8_t> PillarChain(int32_t Count)
{
    test::FPropBakeFixture Bake;
    for (int32_t I = 0; I <= Count; ++I)
    {
        test::FPropFixtureRecord R;
        R.Name = "Pillar_" + std::to_string(I);
        R.Location = FVector{900000.0f + 40.0f * float(I), 900000.0f, 50000.0f};
        R.RadiusXY = 24.0f;
        R.CenterZ = 192.0f;
        R.HalfZ = 192.0f;
        R.Kind = 5;
        Bake.Records.push_back(R);
    }
    return Bake.Bytes();
}

// In the child: the first pillar goes; how many pieces are scheduled to fall.
[[noreturn]] void CollapseTheChain()
{
    test::FQuietLog Quiet;
    const auto All = ZorvMapProps::All();
    size_t Scheduled = 0;
    if (!All.empty())
    {
        auto World = test::MakeWorldForTest();
        ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        State.Destroyed.insert(All[0].Index);
        const std::string Package = All[0].Package;
        State.Collapse(All[0], &Package, nullptr);
        Scheduled = State.PendingBreaks.size();
    }
    std::fprintf(stderr, "PROPS %zu SCHEDULED %zu\n", All.size(), Scheduled);
    std::_Exit(0);
}

using test::FChildPropBake;

TEST(MapStructureCap, AChainOf3000PiecesFallsAndOneOf3001Stands)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        int32_t Count;
        const char* Expected;
    } Cases[] = {{3000, "PROPS 3001 SCHEDULED 3000"}, {3001, "PROPS 3002 SCHEDULED 0"}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Count);
        const FChildPropBake Bake(PillarChain(Case.Count));
        EXPECT_EXIT(CollapseTheChain(), ::testing::ExitedWithCode(0), Case.Expected);
    }
}

// A pillar, a floor whose edge rests on it and a wall on the floor's far
// edge, each box centred on its pivot: the floor's centre lies 256 from the
// pillar's in X and 192 in Z (half a cell each way, rounded to none, counted
// as one), the wall's 512 from the floor's in X and 384 in Z (two cells).
std::vector<uint8_t> PillarFloorAndWall()
{
    test::FPropBakeFixture Bake;
    const auto Add = [&](std::string Name, uint8_t Kind, const FVector& Centre, float Radius, float Half) {
        test::FPropFixtureRecord R;
        R.Name = std::move(Name);
        R.Kind = Kind;
        R.Location = Centre;
        R.RadiusXY = Radius;
        R.HalfZ = Half;
        Bake.Records.push_back(R);
    };
    Add("Pillar_1", 5, {900000.0f - 256.0f, 900000.0f, 50000.0f - 192.0f}, 10.0f, 10.0f);
    Add("Floor_1", 2, {900000.0f, 900000.0f, 50000.0f}, 256.0f, 192.0f);
    Add("Wall_1", 1, {900000.0f + 512.0f, 900000.0f, 50000.0f + 384.0f}, 256.0f, 192.0f);
    return Bake.Bytes();
}

// In the child: the pillar's map actor is destroyed at 10 s; each break
// scheduled, with its delay after the destruction.
[[noreturn]] void DestroyThePillar()
{
    test::FQuietLog Quiet;
    std::string Said = "no props";
    const auto All = ZorvMapProps::All();
    if (All.size() == 3)
    {
        auto World = test::MakeWorldForTest();
        ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        State.Tick(10.0f);
        ZorvMapStructures::OnLevelActorDestroyed(*World, *ZorvHydrants::StandInFor(*World, All[0].CookedPath()),
                                                 All[0].Location, nullptr);
        Said.clear();
        for (const ZorvMapStructures::FPendingBreak& Break : State.PendingBreaks)
        {
            char Due[32];
            std::snprintf(Due, sizeof(Due), " %.2f", double(Break.Due - 10.0f));
            Said += (Said.empty() ? "" : ", ") + All[size_t(Break.Index)].Name + Due;
        }
    }
    std::fprintf(stderr, "DUE [%s]\n", Said.c_str());
    std::_Exit(0);
}

// With the default timing keys, 0.25 s a step and 0.1 s a cell, at least one
// cell a step: the floor 0.35 s after the pillar, the wall 0.45 s after the
// floor.
TEST(MapStructureWaves, ABreakWaitsACellStepForEveryCellFromThePieceItHangsOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FChildPropBake Bake(PillarFloorAndWall());
    EXPECT_EXIT(DestroyThePillar(), ::testing::ExitedWithCode(0), "DUE \\[Floor_1 0.35, Wall_1 0.80\\]");
}

// In the child, over a version-3 bake (no piece kinds, so map structures
// record nothing): whether a sweep across the one tree leaves its shapes out
// before its live actor is destroyed, after, and for a client that does not
// hold the tree's level.
[[noreturn]] void SweepAcrossABrokenTree()
{
    test::FQuietLog Quiet;
    std::string Said = "no tree";
    const auto All = ZorvMapProps::All();
    if (All.size() == 1 && !ZorvMapProps::HasPieceKinds())
    {
        std::unique_ptr<UWorld> World = test::MakeMatchTestWorld();
        UNetConnection* Connection = test::AddMatchPlayer(*World, 0)->NetConnection;
        Connection->VisibleLevelNames.insert(All[0].Package);
        const FVector Start = All[0].Location;
        const FVector End{Start.X + 100.0f, Start.Y, Start.Z};
        const auto Filtered = [&] {
            return ZorvMapProps::DestroyedShapeFilter(*World, Start, End, ZorvMapProps::PropMargin()).has_value();
        };
        const bool bBefore = Filtered();
        World->MapActorRegistry.GetOrCreate<ABuildingActor>(All[0].CookedPath())->MarkDestroyed();
        const bool bAfter = Filtered();
        Connection->VisibleLevelNames.clear();
        const bool bUnloaded = Filtered();
        Said = "before " + std::to_string(bBefore) + " after " + std::to_string(bAfter) + " unloaded " +
               std::to_string(bUnloaded) + " recorded " +
               std::to_string(World->GetSubsystem<ZorvMapStructures>().Destroyed.size());
    }
    std::fprintf(stderr, "FILTER [%s]\n", Said.c_str());
    std::_Exit(0);
}

// A bake without piece kinds still has props the server destroys (trees,
// crates): a sweep leaves a destroyed one's shapes out, as the client no
// longer has them.
TEST(MapPropFilterVersion3, ADestroyedPropsShapesAreLeftOutThoughNothingRecordsIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::FPropBakeFixture Bake;
    Bake.Version = 3;
    test::FPropFixtureRecord Tree;
    Tree.Name = "Tree_1";
    Tree.Location = FVector{900000.0f, 900000.0f, 50000.0f};
    Bake.Records.push_back(Tree);
    const FChildPropBake Child(Bake.Bytes());
    EXPECT_EXIT(SweepAcrossABrokenTree(), ::testing::ExitedWithCode(0),
                "FILTER \\[before 0 after 1 unloaded 0 recorded 0\\]");
}

// In the child: a floor placed over ten flagged crates, for a client that
// has their level loaded; the line it logs and how many went.
[[noreturn]] void PlaceAFloorOverTheCrates()
{
    test::FQuietLog Quiet;
    std::string Said = "no crates";
    const auto All = ZorvMapProps::All();
    if (!All.empty())
    {
        std::unique_ptr<UWorld> World = test::MakeMatchTestWorld();
        UNetConnection* Connection = test::AddMatchPlayer(*World, 0)->NetConnection;
        Connection->VisibleLevelNames.insert(All[0].Package);
        const FVector Offset = FBuildingSupportCellIndex::CentroidOf(FVector{0, 0, 0}, 1, 0.0f);
        const FVector At{900000.0f, 900000.0f, 50000.0f};
        ABuildingActor* Piece = test::PlacePiece(*World, test::PiecePath("W", 1, "Floor"),
                                                 FVector{At.X - Offset.X, At.Y - Offset.Y, At.Z - 30.0f});
        FLogCapture Log;
        World->GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, Connection);
        const std::string Text = Log.Text();
        const size_t From = Text.find("was placed over");
        Said = From == std::string::npos ? Text : Text.substr(From, Text.find('\n', From) - From);
        size_t Cleared = 0;
        for (const FMapProp& Crate : All) Cleared += World->GetSubsystem<ZorvMapStructures>().Destroyed.contains(Crate.Index);
        Said += " | destroyed " + std::to_string(Cleared);
    }
    std::fprintf(stderr, "SAID [%s]\n", Said.c_str());
    std::_Exit(0);
}

TEST(MapPropClearingLine, TenClearedPropsNameTheFirstEight)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::FPropBakeFixture Bake;
    // Five by two, apart enough that none hangs on another when it goes.
    for (int32_t I = 0; I < 10; ++I)
    {
        test::FPropFixtureRecord R;
        R.Name = "Crate_" + std::to_string(I);
        R.Location = FVector{900000.0f + 55.0f * float(I % 5 - 2), 900000.0f + 60.0f * float(I / 5) - 30.0f, 50000.0f};
        R.RadiusXY = 20.0f;
        R.HalfZ = 20.0f;
        R.Flags = 0x01;
        Bake.Records.push_back(R);
    }
    // A structure piece, so that the bake has piece kinds, away from the slot.
    test::FPropFixtureRecord Wall;
    Wall.Name = "Wall_1";
    Wall.Location = FVector{905000.0f, 900000.0f, 50000.0f};
    Wall.Kind = 1;
    Bake.Records.push_back(Wall);
    const FChildPropBake Child(Bake.Bytes());
    EXPECT_EXIT(PlaceAFloorOverTheCrates(), ::testing::ExitedWithCode(0),
                "SAID \\[was placed over 10 prop\\(s\\) - cleared: Crate_0, Crate_1, Crate_2, Crate_3, Crate_4, "
                "Crate_5, Crate_6, Crate_7 \\| destroyed 10\\]");
}

// In the child: a floor placed over the crates for a client that has their
// level loaded; the names of those it cleared.
[[noreturn]] void PlaceAFloorAndNameWhatWent()
{
    test::FQuietLog Quiet;
    std::string Said = "no crates";
    const auto All = ZorvMapProps::All();
    if (!All.empty())
    {
        std::unique_ptr<UWorld> World = test::MakeMatchTestWorld();
        UNetConnection* Connection = test::AddMatchPlayer(*World, 0)->NetConnection;
        Connection->VisibleLevelNames.insert(All[0].Package);
        const FVector Offset = FBuildingSupportCellIndex::CentroidOf(FVector{0, 0, 0}, 1, 0.0f);
        ABuildingActor* Piece = test::PlacePiece(*World, test::PiecePath("W", 1, "Floor"),
                                                 FVector{900000.0f - Offset.X, 900000.0f - Offset.Y, 50000.0f - 30.0f});
        World->GetSubsystem<ZorvMapStructures>().ClearPropsUnder(*Piece, Connection);
        Said.clear();
        for (const FMapProp& Crate : All)
            if (World->GetSubsystem<ZorvMapStructures>().Destroyed.contains(Crate.Index))
                Said += (Said.empty() ? "" : " ") + Crate.Name;
    }
    std::fprintf(stderr, "CLEARED [%s]\n", Said.c_str());
    std::_Exit(0);
}

// A prop that lets builds through is not cleared by one either, unless it is
// also forced to block: both flags together count as neither.
TEST(MapPropClearingFlags, BothBlockFlagsTogetherCountAsNeither)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::FPropBakeFixture Bake;
    const uint8_t Flags[] = {0x01, 0x01 | 0x02, 0x01 | 0x02 | 0x04, 0x01 | 0x04};
    for (int32_t I = 0; I < 4; ++I)
    {
        test::FPropFixtureRecord R;
        R.Name = "Crate_" + std::to_string(I);
        R.Location = FVector{900000.0f + 100.0f * float(I) - 150.0f, 900000.0f, 50000.0f};
        R.RadiusXY = 20.0f;
        R.HalfZ = 20.0f;
        R.Flags = Flags[I];
        Bake.Records.push_back(R);
    }
    test::FPropFixtureRecord Wall;
    Wall.Name = "Wall_1";
    Wall.Location = FVector{905000.0f, 900000.0f, 50000.0f};
    Wall.Kind = 1;
    Bake.Records.push_back(Wall);
    const FChildPropBake Child(Bake.Bytes());
    EXPECT_EXIT(PlaceAFloorAndNameWhatWent(), ::testing::ExitedWithCode(0), "CLEARED \\[Crate_0 Crate_2 Crate_3\\]");
}

} // namespace
} // namespace vorel
