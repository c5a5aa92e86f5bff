// Building collision hulls: the generated table's counts and telling rows,
// the segment clip, a placed (turned, mirrored) piece's sweeps, the sphere
// sweep and the doorway self-check.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Physics/BodyTransform.h"
#include "Physics/ConvexBody.h"
#include "Physics/SphereCast.h"
#include "Physics/SweepHit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <set>
#include <string>
#include <vector>

namespace vorel::BuildingHullsTests
{
namespace
{

std::vector<float> Box(float X0, float X1, float Y0, float Y1, float Z0, float Z1)
{
    return {1, 0, 0, X1, -1, 0, 0, -X0, 0, 1, 0, Y1, 0, -1, 0, -Y0, 0, 0, 1, Z1, 0, 0, -1, -Z0};
}

bool SameHull(FBuildingHull Hull, const std::vector<float>& Planes)
{
    return std::equal(Hull.begin(), Hull.end(), Planes.begin(), Planes.end());
}

TEST(BuildingHullTable, CountsAndShapesOfTheGeneratedRows)
{
    const std::span<const FBuildingHullRow> Rows = ZorvBuildingHulls::Table();
    ASSERT_EQ(Rows.size(), 299u);
    EXPECT_EQ(ZorvBuildingHulls::Lookup().size(), 299u) << "names differ ignoring case";
    size_t Walls = 0;
    size_t Leaves = 0;
    size_t SixPlanes = 0;
    size_t RowsWithLeaf = 0;
    std::vector<std::string_view> LeafOnly;
    for (const FBuildingHullRow& Row : Rows)
    {
        SCOPED_TRACE(Row.ClassName);
        EXPECT_LE(Row.WallHulls.size(), 11u);
        EXPECT_LE(Row.LeafHulls.size(), 1u);
        Walls += Row.WallHulls.size();
        Leaves += Row.LeafHulls.size();
        if (!Row.LeafHulls.empty()) ++RowsWithLeaf;
        if (!Row.LeafHulls.empty() && Row.WallHulls.empty()) LeafOnly.push_back(Row.ClassName);
        FVector Min{1e30f, 1e30f, 1e30f};
        FVector Max{-1e30f, -1e30f, -1e30f};
        for (const auto Hulls : {Row.WallHulls, Row.LeafHulls})
            for (const FBuildingHull& Hull : Hulls)
            {
                const size_t Planes = Hull.size() / 4;
                EXPECT_EQ(Hull.size() % 4, 0u);
                EXPECT_GE(Planes, 5u);
                EXPECT_LE(Planes, 14u);
                if (Planes == 6) ++SixPlanes;
                if (Planes == 14)
                {
                    EXPECT_TRUE(Row.ClassName.ends_with("_Pillar_C"));
                }
                const FConvexBody Body = FConvexBody::FromPlanes(Hull);
                EXPECT_GE(Body.Vertices.size(), 4u);
                for (const FVector& V : Body.Vertices)
                {
                    Min = FVector{std::min(Min.X, V.X), std::min(Min.Y, V.Y), std::min(Min.Z, V.Z)};
                    Max = FVector{std::max(Max.X, V.X), std::max(Max.Y, V.Y), std::max(Max.Z, V.Z)};
                }
            }
        if (Row.WallHulls.empty() && Row.LeafHulls.empty()) continue;
        // The box is the bounds of every corner.
        EXPECT_NEAR(Row.Min.X, Min.X, 0.05f);
        EXPECT_NEAR(Row.Min.Y, Min.Y, 0.05f);
        EXPECT_NEAR(Row.Min.Z, Min.Z, 0.05f);
        EXPECT_NEAR(Row.Max.X, Max.X, 0.05f);
        EXPECT_NEAR(Row.Max.Y, Max.Y, 0.05f);
        EXPECT_NEAR(Row.Max.Z, Max.Z, 0.05f);
    }
    EXPECT_EQ(Walls, 857u);
    EXPECT_EQ(Leaves, 46u);
    EXPECT_EQ(Walls + Leaves, 903u);
    EXPECT_EQ(SixPlanes, 741u);
    EXPECT_EQ(RowsWithLeaf, 46u);
    EXPECT_EQ(LeafOnly, (std::vector<std::string_view>{"PBWA_W1_OutdoorDoor_C"}));
}

TEST(BuildingHullTable, TellingRows)
{
    const FBuildingHullSet& Solid = ZorvBuildingHulls::For("PBWA_W1_Solid_C");
    ASSERT_TRUE(Solid.Found);
    ASSERT_EQ(Solid.WallHulls.size(), 1u);
    EXPECT_TRUE(SameHull(Solid.WallHulls[0], Box(-256, 256, -8, 8, 0, 384)));
    EXPECT_TRUE(Solid.LeafHulls.empty());
    EXPECT_EQ(Solid.Min, (FVector{-256, -8, 0}));
    EXPECT_EQ(Solid.Max, (FVector{256, 8, 384}));

    const FBuildingHullSet& Door = ZorvBuildingHulls::For("PBWA_W1_DoorC_C");
    ASSERT_TRUE(Door.Found);
    ASSERT_EQ(Door.WallHulls.size(), 3u);
    ASSERT_EQ(Door.LeafHulls.size(), 1u);
    EXPECT_TRUE(SameHull(Door.WallHulls[0], Box(-256, -72, -8, 8, 0, 384)));
    EXPECT_TRUE(SameHull(Door.WallHulls[1], Box(72, 256, -8, 8, 0, 384)));
    EXPECT_TRUE(SameHull(Door.WallHulls[2], Box(-72, 72, -8, 8, 216, 384)));
    EXPECT_TRUE(SameHull(Door.LeafHulls[0], Box(-72, 72, -8, 8, 0, 221.23294f)));
    EXPECT_EQ(Door.Min, (FVector{-256, -8, 0}));
    EXPECT_EQ(Door.Max, (FVector{256, 8, 384}));

    EXPECT_EQ(ZorvBuildingHulls::For("pbwa_w1_DOORC_c"), Door) << "names ignore case";
    EXPECT_FALSE(ZorvBuildingHulls::For("").Found);
    EXPECT_FALSE(ZorvBuildingHulls::For("PBWA_W4_Solid_C").Found);
}

TEST(BuildingHullTable, TheLookupLineCountsClassesAndHulls)
{
    FLogCapture Capture;
    ZorvBuildingHulls::BuildLookup();
    EXPECT_EQ(Capture.Text(), "ZorvBuildingHulls: 299 player-build class(es), 903 convex hull(s) - doorways and "
                              "windows are real holes now\n");
}

TEST(BuildingHulls, ClipSegmentAgainstOneHull)
{
    const std::vector<float> Cube = Box(0, 100, 0, 100, 0, 100);
    struct FCase
    {
        const char* What;
        FVector Start;
        FVector End;
        FHullHit Expected;
    };
    const FCase Cases[] = {
        {"a point inside", {50, 50, 50}, {50, 50, 50}, {true, {}, 0.0f}},
        {"a point on a face", {100, 50, 50}, {100, 50, 50}, {true, {}, 0.0f}},
        {"a point outside", {101, 50, 50}, {101, 50, 50}, {}},
        {"from inside, outwards", {50, 50, 50}, {500, 50, 50}, {true, {}, 0.0f}},
        {"entering through -X", {-100, 50, 50}, {100, 50, 50}, {true, {-1, 0, 0}, 0.5f}},
        {"ending exactly on the face", {-100, 50, 50}, {0, 50, 50}, {true, {-1, 0, 0}, 1.0f}},
        {"short of the face", {-100, 50, 50}, {-1, 50, 50}, {}},
        {"parallel, just outside", {-100, 100.01f, 50}, {200, 100.01f, 50}, {}},
        {"two planes entered at once: the first gives the normal", {-100, -100, 50}, {100, 100, 50},
         {true, {-1, 0, 0}, 0.5f}},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(ZorvBuildingHulls::ClipSegment(Cube, Case.Start, Case.End), Case.Expected) << Case.What;
}

TEST(BuildingHulls, SegmentEntryIntoABox)
{
    const FVector Min{100, -1, -1};
    const FVector Max{101, 1, 1};
    struct FCase
    {
        const char* What;
        FVector Start;
        FVector Delta;
        float Limit;
        std::optional<float> Expected;
    };
    const FCase Cases[] = {
        {"enters halfway", {0, 0, 0}, {200, 0, 0}, 1.0f, 0.5f},
        {"ends short of it", {0, 0, 0}, {50, 0, 0}, 1.0f, std::nullopt},
        {"reaches it beyond the end", {0, 0, 0}, {50, 0, 0}, 4.0f, 2.0f},
        {"starts inside", {100.5f, 0, 0}, {0, 0, 0}, 1.0f, 0.0f},
        {"touches the face", {0, 0, 0}, {100, 0, 0}, 1.0f, 1.0f},
        {"passes beside it", {0, 2, 0}, {200, 0, 0}, 1.0f, std::nullopt},
        // Moving under 1e-6 along X over the range: parallel, and outside.
        {"creeps within the segment", {0, 0, 0}, {1e-7f, 0, 0}, 1.0f, std::nullopt},
        // The same creep carried far enough along reaches the box.
        {"creeps into it far along", {0, 0, 0}, {1e-7f, 0, 0}, 1.5e9f, 1e9f},
    };
    for (const FCase& Case : Cases)
    {
        const std::optional<float> Got = ZorvBuildingHulls::SegmentEntry(Case.Start, Case.Delta, Min, Max, Case.Limit);
        ASSERT_EQ(Got.has_value(), Case.Expected.has_value()) << Case.What;
        if (Got)
        {
            EXPECT_NEAR(*Got, *Case.Expected, *Case.Expected * 1e-5f) << Case.What;
        }
    }
}

class BuildingHullPieces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        World = test::MakeWorldForTest();
    }
    void TearDown() override { Log::SetSilenced(false); }

    ABuildingActor* Piece(std::string_view Shape, const FVector& Pivot, float Yaw = 0.0f, bool bMirrored = false)
    {
        return test::SpawnPiece(*World, test::PiecePath("W", 1, Shape), Pivot, Yaw, bMirrored);
    }

    std::unique_ptr<UWorld> World;
};

TEST_F(BuildingHullPieces, TheDoorwayIsAHoleThatTheShutLeafCloses)
{
    const FVector Pivot{1000, 2000, 300};
    const ABuildingActor* Door = Piece("DoorC", Pivot);
    const auto At = [&](float X, float Y, float Z) { return FVector{Pivot.X + X, Pivot.Y + Y, Pivot.Z + Z}; };
    EXPECT_FALSE(ZorvBuildingHulls::Sweep(*Door, At(0, -100, 100), At(0, 100, 100), false).Hit);
    const FHullHit Shut = ZorvBuildingHulls::Sweep(*Door, At(0, -100, 100), At(0, 100, 100), true);
    EXPECT_TRUE(Shut.Hit);
    EXPECT_FLOAT_EQ(Shut.Fraction, 0.46f);
    EXPECT_EQ(Shut.Normal, (FVector{0, -1, 0}));
    for (const bool bLeaves : {false, true})
    {
        const FHullHit Post = ZorvBuildingHulls::Sweep(*Door, At(-180, -100, 100), At(-180, 100, 100), bLeaves);
        EXPECT_TRUE(Post.Hit);
        EXPECT_FLOAT_EQ(Post.Fraction, 0.46f);
    }
}

TEST_F(BuildingHullPieces, TurnedAndMirroredPiecesPlaceTheirHulls)
{
    // DoorS has its doorway at local X -200..-56; mirrored it lies at 56..200.
    const ABuildingActor* Plain = Piece("DoorS", {0, 0, 0});
    const ABuildingActor* Mirrored = Piece("DoorS", {0, 0, 0}, 0.0f, true);
    EXPECT_TRUE(ZorvBuildingHulls::Sweep(*Plain, {128, -50, 100}, {128, 50, 100}, false).Hit);
    EXPECT_FALSE(ZorvBuildingHulls::Sweep(*Mirrored, {128, -50, 100}, {128, 50, 100}, false).Hit);
    EXPECT_FALSE(ZorvBuildingHulls::Sweep(*Plain, {-128, -50, 100}, {-128, 50, 100}, false).Hit);
    EXPECT_TRUE(ZorvBuildingHulls::Sweep(*Mirrored, {-128, -50, 100}, {-128, 50, 100}, false).Hit);

    // At yaw 90 the wall runs along Y; entering its end face from +Y. The
    // mirrored piece's local normal is negated in X before the turn.
    const ABuildingActor* Turned = Piece("Solid", {0, 0, 0}, 90.0f);
    const FHullHit End = ZorvBuildingHulls::Sweep(*Turned, {0, 400, 100}, {0, 0, 100}, false);
    EXPECT_TRUE(End.Hit);
    EXPECT_NEAR(End.Fraction, 144.0f / 400.0f, 1e-5f);
    EXPECT_NEAR(End.Normal.X, 0.0f, 1e-6f);
    EXPECT_NEAR(End.Normal.Y, 1.0f, 1e-6f);
    const ABuildingActor* TurnedMirrored = Piece("Solid", {0, 0, 0}, 90.0f, true);
    const FHullHit MirroredEnd = ZorvBuildingHulls::Sweep(*TurnedMirrored, {0, 400, 100}, {0, 0, 100}, false);
    EXPECT_TRUE(MirroredEnd.Hit);
    EXPECT_NEAR(MirroredEnd.Normal.Y, 1.0f, 1e-6f) << "the face seen from outside still faces the segment";
}

TEST_F(BuildingHullPieces, SphereSweepsCastEveryHull)
{
    const ABuildingActor* Wall = Piece("Solid", {0, 0, 0});
    FSweepHit Hit;
    EXPECT_TRUE(ZorvBuildingHulls::SweepSphere(*Wall, true, Hit, {0, -100, 100}, {0, 200, 0}, 10.0f));
    EXPECT_NEAR(Hit.Time, 0.41f, 1e-4f);
    EXPECT_NEAR(Hit.Normal.Y, -1.0f, 1e-4f);
    EXPECT_TRUE(Hit.Name.IsEmpty()) << "the primitives leave the label to their caller";

    // An open doorway lets a small sphere through; the leaf stops it.
    const ABuildingActor* Door = Piece("DoorC", {0, 1000, 0});
    FSweepHit Open;
    EXPECT_FALSE(ZorvBuildingHulls::SweepSphere(*Door, false, Open, {0, 900, 100}, {0, 200, 0}, 20.0f));
    EXPECT_EQ(Open, FSweepHit{});
    FSweepHit Shut;
    EXPECT_TRUE(ZorvBuildingHulls::SweepSphere(*Door, true, Shut, {0, 900, 100}, {0, 200, 0}, 20.0f));
    EXPECT_NEAR(Shut.Time, 0.36f, 1e-4f);

    // A class without hulls leaves the record as it was.
    const ABuildingActor* Unknown = test::SpawnPiece(*World, test::PiecePath("W", 4, "Solid"), {0, 0, 0});
    FSweepHit Untouched;
    Untouched.Time = 0.5f;
    const FSweepHit Before = Untouched;
    EXPECT_FALSE(ZorvBuildingHulls::SweepSphere(*Unknown, true, Untouched, {0, -100, 100}, {0, 200, 0}, 10.0f));
    EXPECT_EQ(Untouched, Before);
    EXPECT_FALSE(ZorvBuildingHulls::Sweep(*Unknown, {0, -100, 100}, {0, 100, 100}, true).Hit);
}

// The sweep lets a hull go by only where the sphere cannot reach it: over
// every class, turned, mirrored and far from the origin, with and without a
// record already held, its answers are those of casting every hull.
TEST_F(BuildingHullPieces, SphereSweepsAnswerAsCastingEveryHull)
{
    struct FPlacement
    {
        FVector Pivot;
        float Yaw;
        bool bMirrored;
    };
    const FPlacement Placements[] = {{{0, 0, 0}, 0.0f, false},
                                     {{1000, -500, 300}, 90.0f, true},
                                     {{-3000, 2000, 0}, 37.5f, false},
                                     {{150000, -90000, 4000}, -135.0f, true}};
    const float Lengths[] = {0.0f, 0.001f, 60.0f, 500.0f, 3000.0f};
    const float Radii[] = {0.0f, 5.0f, 20.0f, 60.0f};
    std::mt19937 Random(29);
    std::uniform_real_distribution<float> Unit(-1.0f, 1.0f);
    const std::span<const FBuildingHullRow> Rows = ZorvBuildingHulls::Table();
    int64_t Compared = 0;
    int64_t Touched = 0;
    for (size_t RowIndex = 0; RowIndex < Rows.size(); RowIndex += 2)
    {
        const std::string Name(Rows[RowIndex].ClassName);
        const std::string Stem = Name.substr(0, Name.size() - 2);
        const FBuildingHullSet& Set = ZorvBuildingHulls::For(Name);
        ASSERT_TRUE(Set.Found) << Name;
        std::vector<FConvexBody> Walls;
        std::vector<FConvexBody> Leaves;
        for (const FBuildingHull& Hull : Set.WallHulls) Walls.push_back(FConvexBody::FromPlanes(Hull));
        for (const FBuildingHull& Hull : Set.LeafHulls) Leaves.push_back(FConvexBody::FromPlanes(Hull));
        const FPlacement& Place = Placements[RowIndex % std::size(Placements)];
        const ABuildingActor* Piece = test::SpawnPiece(*World, "/Game/Building/" + Stem + "." + Name, Place.Pivot,
                                                       Place.Yaw, Place.bMirrored);
        const float Angle = Place.Yaw * 3.1415927f / 180.0f;
        FBodyTransform Transform;
        Transform.Translation = Place.Pivot;
        Transform.Rotation = FBodyRotation{0.0f, 0.0f, std::sin(Angle / 2.0f), std::cos(Angle / 2.0f)};
        Transform.Scale = FVector{Place.bMirrored ? -1.0f : 1.0f, 1.0f, 1.0f};
        for (int Step = 0; Step < 40; ++Step)
        {
            const FVector Start{Place.Pivot.X + 700.0f * Unit(Random), Place.Pivot.Y + 700.0f * Unit(Random),
                                Place.Pivot.Z + 200.0f + 500.0f * Unit(Random)};
            const FVector Towards{Place.Pivot.X - Start.X + 300.0f * Unit(Random),
                                  Place.Pivot.Y - Start.Y + 300.0f * Unit(Random),
                                  Place.Pivot.Z + 200.0f - Start.Z + 300.0f * Unit(Random)};
            const float Norm = std::sqrt(Towards.X * Towards.X + Towards.Y * Towards.Y + Towards.Z * Towards.Z);
            const float Length = Lengths[size_t(Step) % std::size(Lengths)];
            const FVector Delta{Towards.X / Norm * Length, Towards.Y / Norm * Length, Towards.Z / Norm * Length};
            const float Radius = Radii[size_t(Step / 5) % std::size(Radii)];
            const bool bLeaves = Step % 3 != 0;
            FSweepHit Held;
            if (Step % 4 == 3) Held.Time = 0.5f;
            FSweepHit Expected = Held;
            bool bExpected = false;
            for (const FConvexBody& Body : Walls)
                bExpected |= FSphereCast::CastConvex(Body, Transform, Expected, Start, Delta, Radius);
            if (bLeaves)
                for (const FConvexBody& Body : Leaves)
                    bExpected |= FSphereCast::CastConvex(Body, Transform, Expected, Start, Delta, Radius);
            FSweepHit Got = Held;
            const bool bGot = ZorvBuildingHulls::SweepSphere(*Piece, bLeaves, Got, Start, Delta, Radius);
            ASSERT_EQ(bGot, bExpected) << Name << " step " << Step;
            ASSERT_EQ(Got, Expected) << Name << " step " << Step;
            ++Compared;
            Touched += bGot ? 1 : 0;
        }
    }
    // Both kinds of answer were compared.
    EXPECT_GT(Touched, Compared / 10);
    EXPECT_LT(Touched, Compared * 9 / 10);
}

// The rows' boxes hold every corner of their hulls, walls and leaves: the
// queries against builds pass over a piece whose box a segment misses.
TEST(BuildingHullTable, EveryRowBoxHoldsTheCornersOfItsHulls)
{
    for (const FBuildingHullRow& Row : ZorvBuildingHulls::Table())
        for (const std::span<const FBuildingHull> Hulls : {Row.WallHulls, Row.LeafHulls})
            for (const FBuildingHull& Hull : Hulls)
                for (const FVector& V : FConvexBody::FromPlanes(Hull).Vertices)
                {
                    const bool bInside = V.X >= Row.Min.X - 0.01f && V.X <= Row.Max.X + 0.01f &&
                                         V.Y >= Row.Min.Y - 0.01f && V.Y <= Row.Max.Y + 0.01f &&
                                         V.Z >= Row.Min.Z - 0.01f && V.Z <= Row.Max.Z + 0.01f;
                    ASSERT_TRUE(bInside) << Row.ClassName << " " << V.ToString();
                }
}

TEST(BuildingHullDoorway, TheSelfCheckOnTheTableAndOnBrokenSets)
{
    // The table's own line comes once per process, from whoever looks first.
    ZorvBuildingHulls::Lookup();
    {
        FLogCapture Capture;
        ZorvBuildingHulls::VerifyDoorway();
        EXPECT_EQ(Capture.Text(), "ZorvBuildingHulls: a doorway is a real hole (3 wall hull(s), 1 leaf hull(s)) - open "
                                  "passes, shut blocks, the posts are solid.\n");
    }
    {
        // A slab across the doorway and nothing else: all three problems.
        const std::vector<float> Slab = Box(-72, 72, -8, 8, 0, 384);
        const FBuildingHull Hulls[] = {Slab};
        FBuildingHullSet Broken;
        Broken.Found = true;
        Broken.WallHulls = Hulls;
        FLogCapture Capture;
        ZorvBuildingHulls::ReportDoorway(Broken);
        EXPECT_EQ(Capture.Text(), "ZorvBuildingHulls: DOORWAY GEOMETRY IS WRONG - the doorway is solid even with the door "
                                  "open; a SHUT door does not block its own doorway; the wall beside the doorway is not "
                                  "solid\n");
    }
    {
        FLogCapture Capture;
        ZorvBuildingHulls::ReportDoorway(FBuildingHullSet{});
        EXPECT_EQ(Capture.Text(), "ZorvBuildingHulls: PBWA_W1_DoorC_C is not in the bake - re-run "
                                  "TerrainHeightMapBaker --buildpieces. Every piece falls back to its coarse per-type "
                                  "box until then.\n");
    }
}

} // namespace
} // namespace vorel::BuildingHullsTests
