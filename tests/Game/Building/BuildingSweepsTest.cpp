// Sweeps and overlaps against player builds: one world of pieces, one table
// of questions, and the boxes the answers rest on.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Core/SubtractiveRandom.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Physics/SweepHit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vorel::BuildingSweepsTests
{
namespace
{

using S = BuildingStructuralSupportSystem;

class BuildingSweeps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        World = test::MakeWorldForTest();
        Support = &World->GetSubsystem<S>();
        // A floor without a hull set: its coarse box, X -256..256, Y 0..512, Z -24..24.
        BoxFloor = test::PlacePiece(*World, test::PiecePath("W", 4, "Floor"), {0, 0, 0});
        HullWall = test::PlacePiece(*World, test::PiecePath("W", 1, "Solid"), {5000, 0, 0});
        ShutDoor = Place("DoorC", {10000, 0, 0});
        OpenDoor = Place("DoorC", {15000, 0, 0});
        static_cast<ABuildingWall*>(OpenDoor)->bDoorOpen = true;
        Destroyed = Place("Solid", {20000, 0, 0});
        Destroyed->bDestroyed = true;
        // Two coarse walls in one spot: every segment meets both at once.
        TieFirst = test::PlacePiece(*World, test::PiecePath("W", 4, "Solid"), {25000, 0, 0});
        TieSecond = test::PlacePiece(*World, test::PiecePath("W", 4, "Solid"), {25000, 0, 0});
        // Five cells beyond the start of a 3,000-unit segment, across it.
        FarWall = Place("Solid", {32500, 0, 0}, 90.0f);
    }
    void TearDown() override { Log::SetSilenced(false); }

    ABuildingActor* Place(std::string_view Shape, const FVector& Pivot, float Yaw = 0.0f)
    {
        return test::PlacePiece(*World, test::PiecePath("W", 1, Shape), Pivot, Yaw);
    }

    std::unique_ptr<UWorld> World;
    S* Support = nullptr;
    ABuildingActor* BoxFloor = nullptr;
    ABuildingActor* HullWall = nullptr;
    ABuildingActor* ShutDoor = nullptr;
    ABuildingActor* OpenDoor = nullptr;
    ABuildingActor* Destroyed = nullptr;
    ABuildingActor* TieFirst = nullptr;
    ABuildingActor* TieSecond = nullptr;
    ABuildingActor* FarWall = nullptr;
};

TEST_F(BuildingSweeps, Questions)
{
    enum class EAsk
    {
        FirstHit,
        IsSolid,
        Sphere,
        Capsule
    };
    struct FCase
    {
        const char* What;
        EAsk Ask;
        FVector Start;
        FVector End;
        // The piece hit (null: a miss), or for IsSolid and Capsule the answer.
        ABuildingActor* const* Piece;
        bool bAnswer = false;
        float Fraction = 0.0f;
        int32_t Axis = 0;
        bool bOnHull = false;
        const ABuildingActor* const* Ignore = nullptr;
    };
    ABuildingActor* const None = nullptr;
    const FCase Cases[] = {
        // Pieces without a hull set are solid boxes.
        {"inside a box piece", EAsk::IsSolid, {0, 256, 0}, {}, nullptr, true},
        {"the box's face is inside", EAsk::IsSolid, {256, 256, 24}, {}, nullptr, true},
        {"just off the box", EAsk::IsSolid, {256.5f, 256, 0}, {}, nullptr, false},
        {"into a box across X", EAsk::FirstHit, {-500, 256, 0}, {0, 256, 0}, &BoxFloor, false, 244.0f / 500.0f, 0},
        {"down onto a box", EAsk::FirstHit, {0, 256, 100}, {0, 256, 0}, &BoxFloor, false, 76.0f / 100.0f, 2},
        {"starting inside a box", EAsk::FirstHit, {0, 256, 0}, {500, 256, 0}, &None},
        {"starting on the entry face", EAsk::FirstHit, {-256, 256, 0}, {0, 256, 0}, &None},
        // Hull sets.
        {"inside a hull", EAsk::IsSolid, {5000, 0, 100}, {}, nullptr, true},
        {"just off a hull", EAsk::IsSolid, {5000, 8.5f, 100}, {}, nullptr, false},
        {"starting inside a hull", EAsk::FirstHit, {5000, 0, 100}, {5000, 500, 100}, &HullWall, false, 0.0f, 0, true},
        {"into a hull across Y", EAsk::FirstHit, {5000, -100, 100}, {5000, 100, 100}, &HullWall, false, 0.46f, 1, true},
        {"leaving the wall out", EAsk::FirstHit, {5000, -100, 100}, {5000, 100, 100}, &None, false, 0, 0, false,
         &HullWall},
        // Doors: the open one's doorway is a hole, its frame is not.
        {"a shut doorway", EAsk::FirstHit, {10000, -100, 100}, {10000, 100, 100}, &ShutDoor, false, 0.46f, 1, true},
        {"inside a shut door", EAsk::IsSolid, {10000, 0, 100}, {}, nullptr, true},
        {"through an open doorway", EAsk::FirstHit, {15000, -100, 100}, {15000, 100, 100}, &None},
        {"inside an open doorway", EAsk::IsSolid, {15000, 0, 100}, {}, nullptr, false},
        {"an open door's frame", EAsk::FirstHit, {14820, -100, 100}, {14820, 100, 100}, &OpenDoor, false, 0.46f, 1,
         true},
        {"a destroyed piece", EAsk::FirstHit, {20000, -100, 100}, {20000, 100, 100}, &None},
        {"inside a destroyed piece", EAsk::IsSolid, {20000, 0, 100}, {}, nullptr, false},
        // Equal fractions: the piece examined first.
        {"a tie", EAsk::FirstHit, {25000, -100, 100}, {25000, 100, 100}, &TieFirst, false, 68.0f / 200.0f, 1},
        // A long segment finds a piece five cells along it.
        {"3,000 units to a far wall", EAsk::FirstHit, {30100, 0, 200}, {33100, 0, 200}, &FarWall, false,
         2392.0f / 3000.0f, 0, true},
        // Sphere sweeps.
        {"a sphere into a hull", EAsk::Sphere, {5000, -100, 100}, {5000, 100, 100}, &HullWall, false, 0.41f},
        {"a sphere onto a box", EAsk::Sphere, {0, 256, 200}, {0, 256, 0}, &BoxFloor, false, 0.83f},
        {"a sphere through an open doorway", EAsk::Sphere, {15000, -100, 100}, {15000, 100, 100}, &None},
        {"a sphere leaving the wall out", EAsk::Sphere, {5000, -100, 100}, {5000, 100, 100}, &None, false, 0, 0, false,
         &HullWall},
        {"a sphere 3,000 units to a far wall", EAsk::Sphere, {30100, 0, 200}, {33100, 0, 200}, &FarWall, false,
         2382.0f / 3000.0f},
        // The swept capsule's grown box (radius 80, half height 150).
        {"a capsule point inside the grown box", EAsk::Capsule, {5000, 87, 100}, {5000, 87, 100}, nullptr, true},
        {"a capsule point outside it", EAsk::Capsule, {5000, 89, 100}, {5000, 89, 100}, nullptr, false},
        {"a capsule starting inside", EAsk::Capsule, {5000, 0, 100}, {9000, 0, 100}, nullptr, true},
        {"a capsule passing over", EAsk::Capsule, {4000, 0, 700}, {6000, 0, 700}, nullptr, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const ABuildingActor* Ignore = Case.Ignore != nullptr ? *Case.Ignore : nullptr;
        switch (Case.Ask)
        {
        case EAsk::IsSolid: EXPECT_EQ(Support->IsSolid(Case.Start, nullptr), Case.bAnswer); break;
        case EAsk::Capsule:
            EXPECT_EQ(S::SweptCapsuleTouches(*HullWall, Case.Start, Case.End, 80.0f, 150.0f), Case.bAnswer);
            break;
        case EAsk::FirstHit:
        {
            const FBuildingFirstHit Hit = Support->FirstHit(Case.Start, Case.End, Ignore);
            if (*Case.Piece == nullptr)
            {
                EXPECT_EQ(Hit, FBuildingFirstHit{});
                break;
            }
            EXPECT_TRUE(Hit.Hit);
            EXPECT_EQ(Hit.Piece, *Case.Piece);
            EXPECT_EQ(Hit.Axis, Case.Axis);
            EXPECT_EQ(Hit.OnHull, Case.bOnHull);
            if (!Case.bOnHull || Case.Fraction == 0.0f)
            {
                EXPECT_EQ(Hit.Normal, FVector{});
            }
            const FVector D{Case.End.X - Case.Start.X, Case.End.Y - Case.Start.Y, Case.End.Z - Case.Start.Z};
            EXPECT_NEAR(Hit.Location.X, Case.Start.X + D.X * Case.Fraction, 0.01f);
            EXPECT_NEAR(Hit.Location.Y, Case.Start.Y + D.Y * Case.Fraction, 0.01f);
            EXPECT_NEAR(Hit.Location.Z, Case.Start.Z + D.Z * Case.Fraction, 0.01f);
            break;
        }
        case EAsk::Sphere:
        {
            FSweepHit Hit;
            const FVector D{Case.End.X - Case.Start.X, Case.End.Y - Case.Start.Y, Case.End.Z - Case.Start.Z};
            Support->SweepSphere(Ignore, Hit, Case.Start, D, 10.0f);
            if (*Case.Piece == nullptr)
            {
                EXPECT_EQ(Hit, FSweepHit{});
                break;
            }
            EXPECT_EQ(Hit.Name, "a build");
            EXPECT_EQ(Hit.Actor, *Case.Piece);
            EXPECT_NEAR(Hit.Time, Case.Fraction, 1e-4f);
            break;
        }
        }
    }
}

TEST_F(BuildingSweeps, ALongSegmentFindsTheSamePieceHoweverManyCellsHavePieces)
{
    // Enough buckets elsewhere that the cells along the segment are looked up
    // one by one instead of every bucket being tested.
    for (int Index = 0; Index < 200; ++Index)
        test::PlacePiece(*World, test::PiecePath("W", 1, "Floor"), {float(Index) * 600.0f, 90000.0f, 0.0f});
    const FBuildingFirstHit Hit = Support->FirstHit({30100, 0, 200}, {33100, 0, 200}, nullptr);
    EXPECT_EQ(Hit.Piece, FarWall);
    EXPECT_NEAR(Hit.Location.X, 32492.0f, 0.01f);
    FSweepHit Sphere;
    Support->SweepSphere(nullptr, Sphere, {30100, 0, 200}, {3000, 0, 0}, 10.0f);
    EXPECT_EQ(Sphere.Actor, FarWall);
    // The nearer of two far pieces wins, wherever the walk found them.
    ABuildingActor* Nearer = Place("Solid", {31500, 0, 0}, 90.0f);
    EXPECT_EQ(Support->FirstHit({30100, 0, 200}, {33100, 0, 200}, nullptr).Piece, Nearer);
}

TEST_F(BuildingSweeps, AnEarlierContactKeepsItsLabel)
{
    FSweepHit Hit;
    Hit.Name = "the world";
    Hit.Time = 0.1f;
    Support->SweepSphere(nullptr, Hit, {5000, -100, 100}, {0, 200, 0}, 10.0f);
    EXPECT_EQ(Hit.Name, "the world");
    EXPECT_EQ(Hit.Actor, nullptr);
    EXPECT_EQ(Hit.Time, 0.1f);
    // SweepToBuild and SweepToBuildSurface copy FirstHit.
    EXPECT_EQ(Support->SweepToBuild({-500, 256, 0}, {0, 256, 0}),
              (FBuildingSweepHit{true, {-256, 256, 0}, 0}));
    EXPECT_EQ(Support->SweepToBuildSurface({5000, -100, 100}, {5000, 100, 100}),
              (FBuildingSurfaceHit{true, {5000, -8, 100}, {0, -1, 0}, HullWall, true, 1}));
    EXPECT_EQ(Support->SweepToBuild({0, 0, 5000}, {0, 0, 6000}), FBuildingSweepHit{});
}

TEST_F(BuildingSweeps, PiecesWithinCountsTheBoundary)
{
    // Pivots 5,000 away on either side, the destroyed piece left out.
    EXPECT_EQ(Support->PiecesWithin({5000, 0, 0}, 5000.0f), 3);
    EXPECT_EQ(Support->PiecesWithin({5000, 0, 0}, 4999.9f), 1);
    EXPECT_EQ(Support->PiecesWithin({20000, 0, 0}, 1.0f), 0);
}

TEST(BuildingBoxes, HullBoxesAndCoarseBoxes)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    const auto Hulled = [&](std::string_view Shape, float Yaw, bool bMirrored) {
        const ABuildingActor* Piece = test::SpawnPiece(*World, test::PiecePath("W", 1, Shape), {100, 200, 300}, Yaw, bMirrored);
        return S::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
    };
    struct FCase
    {
        const char* What;
        FBuildingBox Box;
        FBuildingBox Expected;
    };
    const FCase Cases[] = {
        {"a wall's coarse box", S::BoxOf({0, 0, 0}, 0, 0.0f), {{-256, -32, 0}, {256, 32, 384}}},
        {"at 45 it is the yaw-0 box", S::BoxOf({0, 0, 0}, 0, 45.0f), {{-256, -32, 0}, {256, 32, 384}}},
        {"at 135 too (1.5 goes to 2)", S::BoxOf({0, 0, 0}, 0, 135.0f), {{-256, -32, 0}, {256, 32, 384}}},
        {"at -90 the yaw-90 box", S::BoxOf({0, 0, 0}, 0, -90.0f), {{-32, -256, 0}, {32, 256, 384}}},
        {"a floor's coarse box", S::BoxOf({0, 0, 0}, 1, 0.0f), {{-256, 0, -24}, {256, 512, 24}}},
        {"a stair's coarse box at 90", S::BoxOf({0, 0, 0}, 5, 90.0f), {{-512, -256, 0}, {0, 256, 384}}},
        {"a hull box", Hulled("FloorHalf", 0.0f, false), {{100, 200, 292}, {356, 712, 308}}},
        {"mirrored: reflected in local X", Hulled("FloorHalf", 0.0f, true), {{-156, 200, 292}, {100, 712, 308}}},
        {"a piece without hulls: its coarse box",
         S::BoxOf(*test::SpawnPiece(*World, test::PiecePath("W", 4, "Solid"), {0, 0, 0}), {0, 0, 0}, 90.0f),
         {{-32, -256, 0}, {32, 256, 384}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_NEAR(Case.Box.Min.X, Case.Expected.Min.X, 1e-3f);
        EXPECT_NEAR(Case.Box.Min.Y, Case.Expected.Min.Y, 1e-3f);
        EXPECT_NEAR(Case.Box.Min.Z, Case.Expected.Min.Z, 1e-3f);
        EXPECT_NEAR(Case.Box.Max.X, Case.Expected.Max.X, 1e-3f);
        EXPECT_NEAR(Case.Box.Max.Y, Case.Expected.Max.Y, 1e-3f);
        EXPECT_NEAR(Case.Box.Max.Z, Case.Expected.Max.Z, 1e-3f);
    }
    const FBuildingBox Turned = Hulled("Solid", 90.0f, false);
    EXPECT_NEAR(Turned.Min.X, 92.0f, 1e-3f);
    EXPECT_NEAR(Turned.Max.Y, 456.0f, 1e-3f);
    Log::SetSilenced(false);
}

// The swept capsule answers as the grown box of the piece against the
// segment, whatever shortcut it takes for pieces far from the line: pieces
// turned, mirrored, far from the origin, with segments grazing, crossing and
// missing their boxes, zero-length and axis-parallel ones among them.
TEST(BuildingBoxes, TheSweptCapsuleIsTheGrownBoxAgainstTheSegment)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    struct FPiece
    {
        int Level;
        std::string_view Shape;
        FVector Pivot;
        float Yaw;
        bool bMirrored;
    };
    // Level 4 pieces have no hull set: their coarse boxes.
    const FPiece Pieces[] = {
        {1, "Floor", {0, 0, 0}, 0.0f, false},
        {1, "FloorHalf", {100, 200, 300}, 37.0f, true},
        {1, "Solid", {-25000, 31000, 800}, 90.0f, false},
        {1, "Floor", {60000, -48000, -300}, 223.5f, false},
        {1, "FloorHalf", {-7000, -7000, 0}, -135.0f, false},
        {1, "Solid", {4000, 0, 0}, 12.0f, true},
        {4, "Solid", {900, -900, 0}, 270.0f, false},
        {4, "Floor", {-3000, 5000, 400}, 180.0f, false},
    };
    uint32_t Seed = 12345u;
    const auto Next = [&](float Low, float High) {
        Seed = Seed * 1664525u + 1013904223u;
        return Low + (High - Low) * float(Seed >> 8) / float(1u << 24);
    };
    int32_t Touches = 0;
    int32_t Misses = 0;
    for (const FPiece& Each : Pieces)
    {
        const ABuildingActor* Piece =
            test::SpawnPiece(*World, test::PiecePath("W", Each.Level, Each.Shape), Each.Pivot, Each.Yaw, Each.bMirrored);
        const FBuildingBox Box = S::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
        const FVector Min{Box.Min.X - 80.0f, Box.Min.Y - 80.0f, Box.Min.Z - 150.0f};
        const FVector Max{Box.Max.X + 80.0f, Box.Max.Y + 80.0f, Box.Max.Z + 150.0f};
        for (int32_t Index = 0; Index < 3000; ++Index)
        {
            const FVector& P = Each.Pivot;
            const FVector Start{P.X + Next(-1500, 1500), P.Y + Next(-1500, 1500), P.Z + Next(-900, 1300)};
            FVector End{Start.X + Next(-1600, 1600), Start.Y + Next(-1600, 1600), Start.Z + Next(-700, 700)};
            if (Index % 7 == 0) End = Start;
            if (Index % 11 == 0) End = FVector{Start.X, Start.Y, Start.Z + Next(-2000, 2000)};
            if (Index % 13 == 0) End = FVector{Start.X + Next(-3000, 3000), Start.Y, Start.Z};
            const FVector Delta{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
            const bool bExpected = ZorvBuildingHulls::SegmentEntry(Start, Delta, Min, Max).has_value();
            ASSERT_EQ(S::SweptCapsuleTouches(*Piece, Start, End, 80.0f, 150.0f), bExpected)
                << Each.Shape << " at " << P.ToString() << " from " << Start.ToString() << " to " << End.ToString();
            (bExpected ? Touches : Misses) += 1;
        }
    }
    // Both answers were asked for often.
    EXPECT_GT(Touches, 400);
    EXPECT_GT(Misses, 2000);
}


// ---- Pieces turned off the quarter turns ----------------------------------------------------

// What a search over every registered piece answers, for the cell searches
// to be held against: the first pieces a segment meets (more than one when
// they are met at the same fraction, which the order of the search decides
// between), each piece's own sphere contact, whether a point is inside one.
struct FWalkedHit
{
    std::vector<const ABuildingActor*> Pieces;
    float Fraction = 0.0f;
};

FWalkedHit FirstHitWalkingEveryPiece(const S& Support, const FVector& Start, const FVector& End)
{
    FWalkedHit Best;
    for (const ABuildingActor* Piece : Support.Registered)
    {
        if (Piece->bDestroyed) continue;
        const FHullHit Hit = ZorvBuildingHulls::Sweep(*Piece, Start, End, S::DoorLeavesBlock(*Piece));
        if (!Hit.Hit || (!Best.Pieces.empty() && Hit.Fraction > Best.Fraction)) continue;
        if (!Best.Pieces.empty() && Hit.Fraction < Best.Fraction) Best.Pieces.clear();
        Best.Pieces.push_back(Piece);
        Best.Fraction = Hit.Fraction;
    }
    return Best;
}

// The contacts that a record keeps over every other, each as its piece's own
// sweep gives it: a start overlap over any contact, the deeper overlap, the
// earlier contact.
std::vector<FSweepHit> SphereWalkingEveryPiece(const S& Support, const FVector& Start, const FVector& Delta,
                                               float Radius)
{
    const auto Rank = [](const FSweepHit& H) {
        return H.bStartPenetrating ? std::pair{0, -H.PenetrationDepth} : std::pair{1, H.Time};
    };
    std::vector<FSweepHit> Best;
    for (ABuildingActor* Piece : Support.Registered)
    {
        FSweepHit Own;
        if (Piece->bDestroyed ||
            !ZorvBuildingHulls::SweepSphere(*Piece, S::DoorLeavesBlock(*Piece), Own, Start, Delta, Radius))
            continue;
        Own.Name = S::BuildHitName;
        Own.Actor = Piece;
        if (!Best.empty() && Rank(Own) > Rank(Best.front())) continue;
        if (!Best.empty() && Rank(Own) < Rank(Best.front())) Best.clear();
        Best.push_back(Own);
    }
    return Best;
}

bool SolidWalkingEveryPiece(const S& Support, const FVector& Point)
{
    for (const ABuildingActor* Piece : Support.Registered)
        if (!Piece->bDestroyed && S::ContainsPoint(*Piece, Point)) return true;
    return false;
}

// FirstHit and SweepSphere against the walks; the piece the walk found
// first, or null. A sphere's contact beyond the segment's end is no answer
// (every cast records one, the callers compare its time with 1).
const ABuildingActor* ExpectTheWalksAnswers(const S& Support, const FVector& Start, const FVector& End, float Radius)
{
    const std::string Segment = Start.ToString() + " to " + End.ToString();
    const FWalkedHit Walked = FirstHitWalkingEveryPiece(Support, Start, End);
    const FBuildingFirstHit Hit = Support.FirstHit(Start, End, nullptr);
    const FVector D{End.X - Start.X, End.Y - Start.Y, End.Z - Start.Z};
    if (Walked.Pieces.empty())
    {
        EXPECT_EQ(Hit, FBuildingFirstHit{}) << "FirstHit from " << Segment;
    }
    else
    {
        EXPECT_NE(std::find(Walked.Pieces.begin(), Walked.Pieces.end(), Hit.Piece), Walked.Pieces.end())
            << "FirstHit from " << Segment << ": " << Hit.ToString() << ", walked "
            << Walked.Pieces.front()->Name.ToString();
        EXPECT_EQ(Hit.Location, (FVector{Start.X + D.X * Walked.Fraction, Start.Y + D.Y * Walked.Fraction,
                                         Start.Z + D.Z * Walked.Fraction}));
    }

    const std::vector<FSweepHit> WalkedSphere = SphereWalkingEveryPiece(Support, Start, D, Radius);
    FSweepHit Sphere;
    Support.SweepSphere(nullptr, Sphere, Start, D, Radius);
    const auto Answers = [](const FSweepHit& H) { return H.bStartPenetrating || H.Time <= 1.0f; };
    const std::string Walk = WalkedSphere.empty() ? "nothing" : WalkedSphere.front().ToString();
    if (WalkedSphere.empty() || !Answers(WalkedSphere.front()))
    {
        EXPECT_FALSE(Answers(Sphere)) << "a sphere of radius " << Radius << " from " << Segment << ": "
                                      << Sphere.ToString() << ", walked " << Walk;
    }
    else
    {
        EXPECT_NE(std::find(WalkedSphere.begin(), WalkedSphere.end(), Sphere), WalkedSphere.end())
            << "a sphere of radius " << Radius << " from " << Segment << ": " << Sphere.ToString() << ", walked "
            << Walk;
    }
    return Walked.Pieces.empty() ? nullptr : Walked.Pieces.front();
}

// Where a point of a piece's own frame (unturned, unmirrored) lies in the
// world, turned as its box is.
FVector WorldPointAt(const FVector& Pivot, float Yaw, bool bMirrored, const FVector& Local)
{
    const float A = Yaw * 3.1415927f / 180.0f;
    const float C = std::cos(A);
    const float Sn = std::sin(A);
    const float X = bMirrored ? -Local.X : Local.X;
    return FVector{X * C - Local.Y * Sn + Pivot.X, Pivot.Y + (X * Sn + Local.Y * C), Pivot.Z + Local.Z};
}

FVector WorldPointOf(const ABuildingActor& Piece, const FVector& Local)
{
    return WorldPointAt(Piece.Location, Piece.Rotation.Yaw, Piece.bMirrored, Local);
}

// A piece turned off the quarter turns reaches past the cells next to its
// registry cell (a floor's far corner up to 572 units from its pivot, a cell
// 512 across): a segment, a sphere or a point at such a corner meets it all
// the same, whether the segment starts far from it or close by, with few
// buckets in the registry or many.
TEST(BuildingSweepsTurned, APieceIsMetWhereverItsTurnedBoxReaches)
{
    Log::SetSilenced(true);
    struct FCase
    {
        const char* Shape;
        float Yaw;
        bool bMirrored;
        // A point just inside the piece near the corner that reaches out.
        FVector Local;
        // Whether that point lies past the cells next to the pivot's.
        bool bBeyond;
    };
    const FCase Cases[] = {
        {"Floor", 45.0f, false, {-250, 506, 0}, true},
        {"Floor", 30.0f, false, {250, 506, 0}, true},
        {"Floor", 60.0f, false, {-250, 506, 0}, true},
        {"Floor", 45.0f, true, {-250, 506, 0}, true},
        {"RoofC", 210.0f, false, {250, 506, 0}, true},
        {"CornerWall", 30.0f, false, {250, 506, 200}, true},
        {"CornerWall", 45.0f, false, {250, 506, 200}, true},
        {"CornerWall", 120.0f, false, {250, 506, 200}, true},
        // Within the cells next to their own: a straight wall at 45, a floor
        // on a quarter turn.
        {"Solid", 45.0f, false, {250, 0, 200}, false},
        {"Floor", 90.0f, false, {-250, 506, 0}, false},
    };
    for (const int32_t Fillers : {0, 600})
    {
        auto World = test::MakeWorldForTest();
        S& Support = World->GetSubsystem<S>();
        // Pieces in cells of their own far above: with this many buckets the
        // cells along a segment are looked up one by one.
        for (int32_t Index = 0; Index < Fillers; ++Index)
            test::PlacePiece(*World, test::PiecePath("W", 1, "Floor"),
                             {float(Index % 25) * 1024.0f, float(Index / 25) * 1024.0f, 60000.0f});
        for (size_t Index = 0; Index < std::size(Cases); ++Index)
        {
            const FCase& Case = Cases[Index];
            SCOPED_TRACE(testing::Message() << Case.Shape << " at yaw " << Case.Yaw << (Case.bMirrored ? ", mirrored" : "")
                                            << ", " << Fillers << " other pieces");
            // The pivot 2 units inside its cell on the side the corner reaches out to.
            const FVector Reach = WorldPointAt({}, Case.Yaw, Case.bMirrored, Case.Local);
            const bool bAlongX = std::fabs(Reach.X) >= std::fabs(Reach.Y);
            const float Out = (bAlongX ? Reach.X : Reach.Y) < 0.0f ? 2.0f : 510.0f;
            const FVector CellOrigin{20480.0f + float(Index) * 8192.0f, -30720.0f, 1536.0f};
            ABuildingActor* Piece = test::PlacePiece(
                *World, test::PiecePath("W", 1, Case.Shape),
                {CellOrigin.X + (bAlongX ? Out : 256.0f), CellOrigin.Y + (bAlongX ? 256.0f : Out), CellOrigin.Z + 100.0f},
                Case.Yaw, Case.bMirrored);
            ASSERT_TRUE(Piece->HullSet().Found);
            const FVector Point = WorldPointOf(*Piece, Case.Local);
            ASSERT_EQ(!FBuildingSupportCellIndex::RegistryCellOf(Point).IsNeighborOf(Piece->SupportCell), Case.bBeyond)
                << Point.ToString();

            EXPECT_TRUE(Support.IsSolid(Point, nullptr)) << Point.ToString();
            EXPECT_TRUE(SolidWalkingEveryPiece(Support, Point));
            const FBuildingBox Box = S::BoxOf(*Piece, Piece->Location, Piece->Rotation.Yaw);
            // Across the axis the corner reaches out along.
            const FVector Across = bAlongX ? FVector{0, 1500, 0} : FVector{1500, 0, 0};
            const FVector Outward = bAlongX ? FVector{Out < 256.0f ? -15.0f : 15.0f, 0, 0}
                                            : FVector{0, Out < 256.0f ? -15.0f : 15.0f, 0};
            const struct
            {
                const char* What;
                FVector Start;
                FVector End;
                float Radius;
            } Segments[] = {
                {"down from far above", {Point.X, Point.Y, Point.Z + 1500}, {Point.X, Point.Y, Point.Z - 1500}, 10.0f},
                {"down from just above", {Point.X, Point.Y, Box.Max.Z + 40}, {Point.X, Point.Y, Box.Min.Z - 40}, 10.0f},
                {"across from far off", {Point.X - Across.X, Point.Y - Across.Y, Point.Z},
                 {Point.X + Across.X, Point.Y + Across.Y, Point.Z}, 10.0f},
                {"a sphere down beside the corner",
                 {Point.X + Outward.X, Point.Y + Outward.Y, Point.Z + 1500},
                 {Point.X + Outward.X, Point.Y + Outward.Y, Point.Z - 1500}, 20.0f},
            };
            for (const auto& Segment : Segments)
            {
                SCOPED_TRACE(Segment.What);
                const ABuildingActor* Walked = ExpectTheWalksAnswers(Support, Segment.Start, Segment.End, Segment.Radius);
                // The sphere beside the corner passes it by as a segment.
                if (Segment.Radius <= 10.0f)
                {
                    EXPECT_EQ(Walked, Piece);
                }
                FSweepHit Sphere;
                Support.SweepSphere(nullptr, Sphere, Segment.Start,
                                    {Segment.End.X - Segment.Start.X, Segment.End.Y - Segment.Start.Y,
                                     Segment.End.Z - Segment.Start.Z},
                                    Segment.Radius);
                EXPECT_EQ(Sphere.Actor, Piece);
            }
        }
    }
    Log::SetSilenced(false);
}

// Pieces of every reach at any yaw and spot, many of them near a cell's
// edge: segments through random points of them, spheres along those and
// points inside them answer as the walks over every piece do.
TEST(BuildingSweepsTurned, TheCellSearchesAnswerAsAWalkOverEveryPiece)
{
    Log::SetSilenced(true);
    auto World = test::MakeWorldForTest();
    const S& Support = World->GetSubsystem<S>();
    FSubtractiveRandom Random(41);
    const auto Uniform = [&](double Low, double High) { return float(Low + (High - Low) * Random.NextDouble()); };
    const char* const Shapes[] = {"Floor", "StairW", "RoofC", "CornerWall", "Solid", "FloorHalf", "RoofS"};
    std::vector<ABuildingActor*> Pieces;
    for (int32_t Index = 0; Index < 280; ++Index)
    {
        // Half the pivots within 64 of a cell's edge, where a turned corner
        // reaches out of the cells next to its own.
        const auto Coordinate = [&] {
            const float Cell = std::floor(Uniform(-6, 6)) * 512.0f;
            if (Random.NextInt(2) == 0) return Cell + Uniform(0, 512);
            return Cell + (Random.NextInt(2) == 0 ? Uniform(0, 64) : Uniform(448, 512));
        };
        const FVector Pivot{Coordinate(), Coordinate(), Uniform(0, 1500)};
        Pieces.push_back(test::PlacePiece(*World, test::PiecePath("W", 1, Shapes[Random.NextInt(int32_t(std::size(Shapes)))]),
                                          Pivot, Uniform(0, 360), Random.NextInt(4) == 0));
    }
    // A point of a random piece: anywhere in its own box, or near a corner of it.
    const auto PointOfAPiece = [&] {
        const ABuildingActor& Piece = *Pieces[size_t(Random.NextInt(int32_t(Pieces.size())))];
        const FBuildingHullSet& Set = Piece.HullSet();
        const auto Along = [&](float Low, float High) {
            if (Random.NextInt(2) == 0) return Uniform(Low, High);
            return Random.NextInt(2) == 0 ? Uniform(Low, Low + 24) : Uniform(High - 24, High);
        };
        return WorldPointOf(Piece, {Along(Set.Min.X, Set.Max.X), Along(Set.Min.Y, Set.Max.Y),
                                    Uniform(Set.Min.Z, Set.Max.Z)});
    };
    int32_t Hits = 0;
    int32_t Solid = 0;
    for (int32_t Index = 0; Index < 4000; ++Index)
    {
        const FVector Point = PointOfAPiece();
        // Down through it as the probe did, or in any direction; some long.
        FVector Direction{0, 0, -1};
        if (Index % 2 == 1)
        {
            Direction = {Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
            const float Norm = std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y + Direction.Z * Direction.Z);
            if (Norm < 1e-3f) continue;
            Direction = {Direction.X / Norm, Direction.Y / Norm, Direction.Z / Norm};
        }
        const float Before = Index % 7 == 0 ? Uniform(2000, 6000) : Uniform(20, 1200);
        const float After = Uniform(20, 1200);
        const FVector Start{Point.X - Direction.X * Before, Point.Y - Direction.Y * Before, Point.Z - Direction.Z * Before};
        const FVector End{Point.X + Direction.X * After, Point.Y + Direction.Y * After, Point.Z + Direction.Z * After};
        const float Radius = Index % 3 == 0 ? 0.0f : (Index % 3 == 1 ? 10.0f : 40.0f);
        SCOPED_TRACE(Index);
        Hits += ExpectTheWalksAnswers(Support, Start, End, Radius) != nullptr;
        const bool bSolid = SolidWalkingEveryPiece(Support, Point);
        EXPECT_EQ(Support.IsSolid(Point, nullptr), bSolid) << Point.ToString();
        Solid += bSolid;
    }
    // Most segments pass through a piece (a random point of a box may lie
    // outside its hulls), and most points lie inside one.
    EXPECT_GT(Hits, 2500);
    EXPECT_GT(Solid, 2000);
    Log::SetSilenced(false);
}

} // namespace
} // namespace vorel::BuildingSweepsTests
