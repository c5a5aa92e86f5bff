// The touch relation, the support recheck with its collapse waves, and the
// trust a client's placement gets when the server sees nothing holding it.
// The pieces stand far off the test map, where no terrain data answers and
// the lowest piece of its columns is what the world holds.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorel::BuildingSupportRecheckTests
{
namespace
{

const std::string WoodWall = test::PiecePath("W", 1, "Solid");
const std::string WoodFloor = test::PiecePath("W", 1, "Floor");

// A multiple of the cell size far beyond the small map.
constexpr float N = 1048576.0f;

class BuildingSupportRecheck : public ::testing::Test
{
protected:
    // Without the native slot test, so that the lowest piece of its columns
    // is held where no terrain data answers; the distance test unless asked.
    void Make(std::initializer_list<FSettingPair> Extra = {}, bool bDistanceTest = true)
    {
        RErederIzuravi::FMap Settings{{"STRUCTURAL_NATIVE_GROUND", "0"}};
        if (bDistanceTest) Settings["STRUCTURAL_CONNECTIVITY"] = "0";
        for (const auto& [Key, Value] : Extra) Settings[Key] = Value;
        World = test::MakeWorldForTest();
        World->Options = RErederIzuravi(std::move(Settings));
        Support = &World->GetSubsystem<BuildingStructuralSupportSystem>();
    }
    void SetUp() override { Make(); }

    ABuildingActor* Place(const std::string& Path, const FVector& Pivot, float Yaw = 0.0f)
    {
        return test::PlacePiece(*World, Path, Pivot, Yaw);
    }
    // Registered with the placement trust step, as a player's build is.
    ABuildingActor* Build(const std::string& Path, const FVector& Pivot, float Yaw = 0.0f)
    {
        ABuildingActor* Piece = test::SpawnPiece(*World, Path, Pivot, Yaw);
        Support->Register(*Piece, false, false);
        return Piece;
    }
    // A removal that touches nothing, so that the next tick rechecks.
    void Disturb()
    {
        Place(WoodWall, {N - 100000.0f, N, 0.0f})->Destroy();
    }
    bool IsPending(const ABuildingActor* Piece) const
    {
        return std::any_of(Support->PendingCollapses.begin(), Support->PendingCollapses.end(),
                           [Piece](const FBuildingPieceTimer& Entry) { return Entry.Piece.Get() == Piece; });
    }
    float DueOf(const ABuildingActor* Piece) const
    {
        for (const FBuildingPieceTimer& Entry : Support->PendingCollapses)
            if (Entry.Piece.Get() == Piece) return Entry.DueTime;
        return -1.0f;
    }

    test::FQuietLog Quiet;
    std::unique_ptr<UWorld> World;
    BuildingStructuralSupportSystem* Support = nullptr;
};

TEST_F(BuildingSupportRecheck, WithoutConnectivityPiecesTouchWithin512OnEveryAxis)
{
    ABuildingActor* A = Place(WoodWall, {N, N, 0.0f});
    struct FCase
    {
        FVector Offset;
        bool bTouching;
    };
    const FCase Cases[] = {
        {{512.0f, 512.0f, 512.0f}, true},
        {{-512.0f, -512.0f, -512.0f}, true},
        {{512.5f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, 512.5f}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Offset.ToString());
        ABuildingActor* B = Place(WoodWall, {N + Case.Offset.X, N + Case.Offset.Y, Case.Offset.Z});
        EXPECT_EQ(Support->AreTouching(*A, *B), Case.bTouching);
        EXPECT_EQ(Support->AreTouching(*B, *A), Case.bTouching);
        B->Destroy();
    }
}

TEST_F(BuildingSupportRecheck, AKnownAnswerIsFinalButATrustLinkEitherWayJoinsThePieces)
{
    Make({}, false);
    ABuildingActor* A = Place(WoodWall, {N, N, 0.0f});
    // Parallel walls 300 apart: close enough for the distance test, which is never asked.
    ABuildingActor* B = Place(WoodWall, {N, N + 300.0f, 0.0f});
    const FConnectivityAnswer Answer = Support->ConnectivitySays(*A, *B);
    ASSERT_TRUE(Answer.Known);
    ASSERT_FALSE(Answer.Connected);
    EXPECT_FALSE(Support->AreTouching(*A, *B));

    Support->TrustLinks[A] = {B};
    EXPECT_TRUE(Support->AreTouching(*A, *B));
    EXPECT_TRUE(Support->AreTouching(*B, *A));
    Support->TrustLinks.clear();
    Support->TrustLinks[B] = {A};
    EXPECT_TRUE(Support->AreTouching(*A, *B));
    EXPECT_TRUE(Support->AreTouching(*B, *A));
}

TEST_F(BuildingSupportRecheck, OwnPlacementLooksAtTwentySevenCellsAndNativeAtSeventyFive)
{
    for (const bool bNative : {true, false})
    {
        SCOPED_TRACE(bNative);
        Make({{"CONNECTIVITY_NATIVE", bNative ? "1" : "0"}});
        ABuildingActor* Centre = Place(WoodWall, {N, N, 0.0f});
        Place(WoodWall, {N + 512.0f, N, 0.0f});
        // Two registry cells over: inside the 75 cells only.
        Place(WoodWall, {N + 1024.0f, N, 0.0f});
        Support->NeighbourTests = 0;
        std::vector<ABuildingActor*> Touching;
        Support->NeighborsOf(*Centre, Touching);
        EXPECT_EQ(Support->NeighbourTests, bNative ? 2 : 1);
        EXPECT_EQ(Touching.size(), 1u);
    }
}

// W holds F1 a structural cell above it; F1 holds F2 a cell beside it,
// which does not touch W.
struct FWallAndTwoFloors
{
    ABuildingActor* W;
    ABuildingActor* F1;
    ABuildingActor* F2;
};

TEST_F(BuildingSupportRecheck, TheWaveSpreadsFromTheBreakOneNeighbourAtATime)
{
    FLogCapture Log;
    ABuildingActor* W = Place(WoodWall, {N, N, 0.0f});
    ABuildingActor* F1 = Place(WoodFloor, {N + 100.0f, N, 384.0f});
    ABuildingActor* F2 = Place(WoodFloor, {N + 600.0f, N, 384.0f});
    ASSERT_FALSE(Support->AreTouching(*W, *F2));
    Support->Tick(1.0f);

    Support->ApplyDamage(*W, 1000000);
    EXPECT_TRUE(W->bDestroyed);
    EXPECT_FALSE(Support->Registered.Contains(W));
    EXPECT_TRUE(Log.Contains(" (Wood:0) destroyed"));

    Support->Tick(1.1f);
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem: cascade - 2 piece(s) lost support"));
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem:   wave - 1 break(s), 1 piece(s) go next (0.35s@384), "
                             "1 wait their turn"));
    EXPECT_EQ(DueOf(F1), 1.1f + 0.35f);
    EXPECT_FALSE(IsPending(F2));

    Support->Tick(1.44f);
    EXPECT_FALSE(F1->bDestroyed);
    // F1 breaks, and the recheck of that same tick schedules F2.
    Support->Tick(1.45f);
    EXPECT_TRUE(F1->bDestroyed);
    EXPECT_TRUE(F1->bInstantDeath);
    EXPECT_FALSE(Support->Registered.Contains(F1));
    EXPECT_EQ(DueOf(F2), 1.45f + 0.35f);

    Support->Tick(1.81f);
    EXPECT_TRUE(F2->bDestroyed);
    EXPECT_TRUE(F2->bInstantDeath);
    EXPECT_TRUE(Support->Registered.IsEmpty());
    EXPECT_TRUE(Support->PendingCollapses.empty());
    EXPECT_TRUE(Support->Collapsing.empty());
}

TEST_F(BuildingSupportRecheck, WhenNothingTouchesABreakTheLowestStoreyGoesFirst)
{
    FLogCapture Log;
    Place(WoodWall, {N, N + 512.0f, 0.0f});
    ABuildingActor* Low = Place(WoodFloor, {N, N + 1024.0f, 768.0f});
    ABuildingActor* High = Place(WoodFloor, {N, N + 1024.0f, 1152.0f});
    Disturb();
    Support->Tick(1.0f);
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem:   wave - 1 break(s), 1 piece(s) go next (0.25s@768), "
                             "1 wait their turn"));
    EXPECT_EQ(DueOf(Low), 1.25f);
    EXPECT_FALSE(IsPending(High));
    // While a wave is pending a break that touches nothing schedules nothing more.
    Disturb();
    Support->Tick(1.1f);
    EXPECT_FALSE(IsPending(High));
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem:   wave - 1 break(s), 0 piece(s) go next (), "
                             "2 wait their turn"));
}

TEST_F(BuildingSupportRecheck, TheWaveDelaysFollowTheirSettings)
{
    struct FCase
    {
        const char* Step;
        const char* Delay;
        float Expected;
        const char* Entry;
    };
    const FCase Cases[] = {
        {nullptr, nullptr, 0.35f, "0.35s@384"},
        // A negative step counts as unset; a negative delay is used.
        {"-1", "-0.2", -0.1f, "-0.10s@384"},
        {"abc", "0.25x", 0.35f, "0.35s@384"},
        {"0.5", "1", 1.5f, "1.50s@384"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Entry);
        RErederIzuravi::FMap Settings{{"STRUCTURAL_NATIVE_GROUND", "0"}, {"STRUCTURAL_CONNECTIVITY", "0"}};
        if (Case.Step) Settings["STRUCTURAL_CASCADE_STEP"] = Case.Step;
        if (Case.Delay) Settings["STRUCTURAL_COLLAPSE_DELAY"] = Case.Delay;
        Make();
        World->Options = RErederIzuravi(std::move(Settings));
        FLogCapture Log;
        ABuildingActor* W = Place(WoodWall, {N, N, 0.0f});
        ABuildingActor* F1 = Place(WoodFloor, {N + 100.0f, N, 384.0f});
        W->Destroy();
        Support->Tick(2.0f);
        EXPECT_EQ(DueOf(F1), 2.0f + Case.Expected);
        EXPECT_TRUE(Log.Contains(std::string("go next (") + Case.Entry + ")")) << Log.Text();
    }
}

TEST_F(BuildingSupportRecheck, ARecheckOfAnEmptyRegistryOnlyClearsItsInputs)
{
    ABuildingActor* Gone = Place(WoodWall, {N, N, 0.0f});
    Gone->Destroy();
    ASSERT_EQ(Support->RemovedSinceRecheck.size(), 1u);
    Support->NeighbourTests = 7;
    Support->LastSeeds = 3;
    Support->LastVisited = 5;
    FLogCapture Log;
    Support->RecheckSupport();
    EXPECT_EQ(Log.Text(), "");
    EXPECT_TRUE(Support->RemovedSinceRecheck.empty());
    EXPECT_EQ(Support->NeighbourTests, 0);
    EXPECT_EQ(Support->LastSeeds, 0);
    EXPECT_EQ(Support->LastVisited, 0);
}

TEST_F(BuildingSupportRecheck, TheSeedAndDetailLogsStopAtEightAndFourLines)
{
    // Ten lowest pieces, far apart, and six floors in the air over them.
    for (int32_t I = 0; I < 10; ++I) Place(WoodWall, {N + 4096.0f * float(I), N, 0.0f});
    for (int32_t I = 0; I < 6; ++I) Place(WoodFloor, {N + 4096.0f * float(I), N, 2000.0f});
    FLogCapture Log;
    Support->RecheckSupport();
    EXPECT_EQ(Support->LastSeeds, 10);
    EXPECT_EQ(Log.CountOf(" is held by the world: lowest piece in its column (no terrain data)"), 8u);
    EXPECT_TRUE(Log.Contains("cascade - 6 piece(s) lost support"));
    EXPECT_EQ(Log.CountOf(" - landscape none, surface none, walked none, neighbours 0, storey 384"), 4u);
}

// ---- Placement trust --------------------------------------------------------------------------------

class BuildingSupportTrust : public BuildingSupportRecheck
{
protected:
    // The native slot test and the patterns, as a live match has them.
    void SetUp() override
    {
        World = test::MakeWorldForTest();
        Support = &World->GetSubsystem<BuildingStructuralSupportSystem>();
    }
};

TEST_F(BuildingSupportTrust, ALonePieceInTheAirAttestsItsCellForTheNextPiece)
{
    FLogCapture Log;
    ABuildingActor* Lone = Build(WoodFloor, {N, N, 5000.0f});
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem: PBWA_W1_Floor_C at (1048576.00, 1048576.00, 5000.00) "
                             "has no ground in our bakes and nothing of ours near - the client placed it on the world: "
                             "cell FBuildingSupportCellIndex { X = 2048, Y = 2048, Z = 13 } attested"))
        << Log.Text();
    EXPECT_EQ(Support->WorldSupportOf(*Lone), "client-attested ground");
    Lone->Destroy();
    ABuildingActor* Next = Build(WoodWall, {N + 100.0f, N, 5000.0f});
    EXPECT_EQ(Support->WorldSupportOf(*Next), "client-attested ground");
    EXPECT_EQ(Log.CountOf("} attested"), 1u);
}

TEST_F(BuildingSupportTrust, AttestedGroundStopsAtItsCapWithOneLine)
{
    World->Options = RErederIzuravi({{"STRUCTURAL_ATTESTED_CELLS_MAX", "2"}});
    FLogCapture Log;
    for (int32_t I = 0; I < 4; ++I) Build(WoodFloor, {N + 8192.0f * float(I), N, 5000.0f});
    EXPECT_EQ(Support->AttestedCells.size(), 2u);
    EXPECT_EQ(Log.CountOf("} attested"), 2u);
    EXPECT_EQ(Log.CountOf("cells are attested already (STRUCTURAL_ATTESTED_CELLS_MAX) - no more lone pieces are "
                          "taken as ground in this match"),
              1u);
    // A cell already attested still is ground.
    EXPECT_EQ(Support->WorldSupportOf(*Build(WoodWall, {N + 100.0f, N, 5000.0f})), "client-attested ground");
}

TEST_F(BuildingSupportTrust, APieceThePatternsDoNotJoinIsLinkedAndTheRecheckHonoursTheLink)
{
    ABuildingActor* Held = Place(WoodWall, {N, N, 0.0f});
    Held->bPlacedByTool = true;
    FLogCapture Log;
    ABuildingActor* Hung = Build(WoodWall, {N, N + 300.0f, 0.0f});
    ASSERT_FALSE(Support->ConnectivitySays(*Held, *Hung).Connected);
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem: PBWA_W1_Solid_C at (1048576.00, 1048876.00, 0.00) yaw 0 "
                             "joins NOTHING by the connectivity patterns - trusting the client's placement: linked to "
                             "PBWA_W1_Solid_C@0"))
        << Log.Text();
    ASSERT_TRUE(Support->TrustLinks.contains(Hung));
    Support->RecheckSupport();
    EXPECT_EQ(Support->LastSeeds, 1);
    EXPECT_EQ(Support->LastVisited, 2);
    EXPECT_TRUE(Support->PendingCollapses.empty());

    Support->TrustLinks.clear();
    Support->RecheckSupport();
    EXPECT_TRUE(IsPending(Hung));
}

TEST_F(BuildingSupportTrust, WithoutConnectivityNothingIsTrusted)
{
    World->Options = RErederIzuravi({{"STRUCTURAL_CONNECTIVITY", "0"}});
    Build(WoodFloor, {N, N, 5000.0f});
    ABuildingActor* Held = Place(WoodWall, {N + 8192.0f, N, 0.0f});
    Held->bPlacedByTool = true;
    Build(WoodWall, {N + 8192.0f, N + 300.0f, 0.0f});
    EXPECT_TRUE(Support->AttestedCells.empty());
    EXPECT_TRUE(Support->TrustLinks.empty());
}

TEST_F(BuildingSupportTrust, TrustIsTakenFromAnEditedPieceAndGrantedToItsReplacement)
{
    ABuildingActor* Old = Place(WoodWall, {N, N, 0.0f});
    const FBuildingTrust None = Support->TakeTrust(*Old);
    EXPECT_EQ(None.Links, std::nullopt);
    EXPECT_TRUE(None.Trusters.empty());

    ABuildingActor* Kept = Place(WoodWall, {N + 512.0f, N, 0.0f});
    ABuildingActor* Dead = Place(WoodWall, {N - 512.0f, N, 0.0f});
    ABuildingActor* Truster = Place(WoodWall, {N, N + 512.0f, 0.0f});
    ABuildingActor* Replacement = Place(WoodWall, {N, N, 0.0f});
    Support->TrustLinks[Old] = {Kept, Dead, Replacement};
    Support->TrustLinks[Truster] = {Old};
    const FBuildingTrust Taken = Support->TakeTrust(*Old);
    ASSERT_TRUE(Taken.Links);
    EXPECT_EQ(Taken.Links->size(), 3u);
    ASSERT_EQ(Taken.Trusters.size(), 1u);
    EXPECT_EQ(Taken.Trusters[0].Get(), Truster);

    Dead->bDestroyed = true;
    Old->Destroy();
    // A truster that lost its set since gets nothing added.
    ABuildingActor* Unlinked = Place(WoodWall, {N, N - 512.0f, 0.0f});
    std::vector<TWeakObjectPtr<ABuildingActor>> Trusters = Taken.Trusters;
    Trusters.emplace_back(Unlinked);
    Support->GrantTrust(*Replacement, Taken.Links, Trusters);
    EXPECT_EQ(Support->TrustLinks[Replacement], (std::unordered_set<TWeakObjectPtr<ABuildingActor>>{Kept}));
    EXPECT_TRUE(Support->TrustLinks[Truster].contains(Replacement));
    EXPECT_FALSE(Support->TrustLinks.contains(Unlinked));
}

TEST_F(BuildingSupportTrust, ASlowTickIsReportedFromItsThresholdWithEveryFigure)
{
    Place(WoodWall, {N, N, 0.0f});
    Place(WoodWall, {N + 10.0f, N, 0.0f});
    FLogCapture Log;
    Support->ReportIfSlow(249.0, 2, 3, 4, true, 1.0, 3.0, 6.0);
    EXPECT_EQ(Log.Text(), "");
    Support->ReportIfSlow(250.0, 2, 3, 4, true, 1.0, 3.0, 6.0);
    Support->ReportIfSlow(250.0, 2, 3, 4, false, 1.0, 3.0, 6.0);
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem: SLOW TICK 250ms - construction 1ms over 2, damage 2ms "
                             "over 3, destroy 3ms over 4, recheck 244ms. Registry: 2 piece(s) in 1 cell(s) (2 bucket "
                             "entries, biggest cell 2). Flood: 0 seed(s), 0 visited, 0 neighbour test(s)."))
        << Log.Text();
    EXPECT_TRUE(Log.Contains("destroy 3ms over 4, recheck did not run. Registry"));

    struct FCase
    {
        const char* Text;
        float Threshold;
    };
    for (const FCase Case : {FCase{"100", 100.0f}, FCase{"0", 250.0f}, FCase{"-5", 250.0f}, FCase{"x", 250.0f}})
    {
        World->Options = RErederIzuravi({{"STRUCTURAL_SLOW_MS", Case.Text}});
        EXPECT_EQ(Support->SlowTickMs(), Case.Threshold) << Case.Text;
    }
}

TEST_F(BuildingSupportTrust, TheDebugDumpNamesEveryPieceAndWhatHoldsIt)
{
    World->Options = RErederIzuravi({{"STRUCTURAL_DEBUG", "1"}});
    ABuildingActor* Held = Place(WoodWall, {N, N, 0.0f});
    Held->bPlacedByTool = true;
    Place(WoodFloor, {N, N + 8192.0f, 3000.0f});
    FLogCapture Log;
    Support->RecheckSupport();
    EXPECT_TRUE(Log.Contains("BuildingStructuralSupportSystem: flood over 2 piece(s) using REAL CONNECTIVITY - 1 "
                             "ground-seeded, 1 supported"))
        << Log.Text();
    EXPECT_TRUE(Log.Contains("    PBWA_W1_Solid_C          (1048576, 1048576,     0) yaw    0 cell 2048,2048,0 ground "
                             "none occupies "))
        << Log.Text();
    EXPECT_TRUE(Log.Contains(" GROUND via []"));
    EXPECT_TRUE(Log.Contains(" UNSUPPORTED -> falls via []"));
}

} // namespace
} // namespace vorel::BuildingSupportRecheckTests
