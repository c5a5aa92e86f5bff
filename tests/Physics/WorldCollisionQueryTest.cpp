#include "Physics/CollisionTestKit.h"
#include "Physics/WorldCollisionState.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using test::FCollisionTempFolder;
using test::FHullBakeBuilder;

// A world made from the builder given, in a folder of its own.
class FQueryWorld
{
public:
    // With owner lines, and with a building-actor list when Buildings is given.
    explicit FQueryWorld(const FHullBakeBuilder& Bake, std::string_view Owners = {},
                         std::optional<std::string_view> Buildings = std::nullopt)
    {
        const std::string Path = Folder.Write("TerrainHeightMap.hulls.bin", Bake.Bytes());
        if (!Owners.empty()) Folder.WriteText("TerrainHeightMap.hullowners.txt", Owners);
        if (Buildings) Folder.WriteText("world.buildingactors.txt", *Buildings);
        FLogCapture Quiet;
        State = std::make_unique<FWorldCollisionState>(RErederIzuravi{{"TERRAIN_HEIGHTMAP_HULLS", Path}}, Folder.Path);
        State->EnsureLoaded();
    }
    FWorldCollisionState* operator->() const { return State.get(); }

private:
    FCollisionTempFolder Folder;
    std::unique_ptr<FWorldCollisionState> State;
};

FHullBakeBuilder OneBox(const FVector& Min, const FVector& Max, const FVector& At = {})
{
    FHullBakeBuilder Bake;
    Bake.Place(Bake.Box(Min, Max), At);
    return Bake;
}

TEST(WorldCollisionSweep, ATraceStopsATenthOfAUnitShortOfTheSurface)
{
    const FQueryWorld World(OneBox({-50, -50, -10}, {50, 50, 10}));
    const WorldCollision::FTraceHit Hit = World->Sweep({0, 0, 100}, {0, 0, -100}, nullptr, nullptr);
    EXPECT_TRUE(Hit.bHit);
    EXPECT_NEAR(Hit.Location.Z, 10.1f, 1e-4);
    EXPECT_EQ(Hit.Normal, (FVector{0, 0, 1}));
    // Nothing in the way.
    EXPECT_EQ(World->Sweep({100, 0, 100}, {100, 0, -100}, nullptr, nullptr), WorldCollision::FTraceHit{});
}

TEST(WorldCollisionSweep, ATraceEndingOnTheSurfaceHitsAndTheBackOffStopsAtItsStart)
{
    const FQueryWorld World(OneBox({-50, -50, -10}, {50, 50, 10}));
    // Contact at exactly the end of the ray counts.
    const WorldCollision::FTraceHit AtEnd = World->Sweep({0, 0, 100}, {0, 0, 10}, nullptr, nullptr);
    EXPECT_TRUE(AtEnd.bHit);
    EXPECT_NEAR(AtEnd.Location.Z, 10.1f, 1e-4);
    // A ray shorter than the back-off reports its start.
    const WorldCollision::FTraceHit Short = World->Sweep({0, 0, 10.05f}, {0, 0, 10}, nullptr, nullptr);
    EXPECT_TRUE(Short.bHit);
    EXPECT_EQ(Short.Location, (FVector{0, 0, 10.05f}));
    // Ending short of the surface is no hit.
    EXPECT_FALSE(World->Sweep({0, 0, 100}, {0, 0, 10.5f}, nullptr, nullptr).bHit);
}

TEST(WorldCollisionSweep, ATraceStartingInsideAShapeHitsNothing)
{
    const FQueryWorld World(OneBox({-50, -50, -10}, {50, 50, 10}));
    EXPECT_FALSE(World->Sweep({0, 0, 0}, {0, 0, -100}, nullptr, nullptr).bHit);
}

TEST(WorldCollisionSweep, FiltersLeaveInstancesOut)
{
    FHullBakeBuilder Bake;
    const int32_t Box = Bake.Box({-50, -50, -10}, {50, 50, 10});
    Bake.Place(Box, {0, 0, 0}).Place(Box, {0, 0, -100});
    const FQueryWorld World(Bake);
    const auto Upper = [](const FVector& T) { return T.Z == 0; };
    EXPECT_NEAR(World->Sweep({0, 0, 100}, {0, 0, -200}, Upper, nullptr).Location.Z, -89.9f, 1e-3);
    const auto First = [](int32_t Index) { return Index == 0; };
    EXPECT_NEAR(World->Sweep({0, 0, 100}, {0, 0, -200}, nullptr, First).Location.Z, -89.9f, 1e-3);
    // Each filter leaving one out, nothing is left.
    const auto Second = [](int32_t Index) { return Index == 1; };
    FSweepHit Hit;
    World->SweepSphere(Upper, Second, Hit, 0, 0, 100, 0, 0, -300, 5);
    EXPECT_EQ(Hit.Time, FSweepHit::NoHitTime);
}

TEST(WorldCollisionSweep, ASphereSweepNamesTheWorldAndKeepsTheEarliestContact)
{
    FHullBakeBuilder Bake;
    const int32_t Box = Bake.Box({-50, -50, -10}, {50, 50, 10});
    Bake.Place(Box, {0, 0, -100}).Place(Box, {0, 0, 0});
    const FQueryWorld World(Bake);
    FSweepHit Hit;
    World->SweepSphere(nullptr, nullptr, Hit, 0, 0, 100, 0, 0, -200, 20);
    EXPECT_EQ(Hit.Name, "world collision");
    EXPECT_EQ(Hit.Actor, nullptr);
    // The sphere's surface meets the top at z = 10: its centre at 30.
    EXPECT_NEAR(Hit.Time, 70.0f / 200.0f, 1e-5);
    EXPECT_NEAR(Hit.Normal.Z, 1.0f, 1e-5);
    // A hit already earlier is kept, name and all.
    FSweepHit Earlier;
    Earlier.Time = 0.1f;
    Earlier.Name = "someone";
    World->SweepSphere(nullptr, nullptr, Earlier, 0, 0, 100, 0, 0, -200, 20);
    EXPECT_EQ(Earlier.Time, 0.1f);
    EXPECT_EQ(Earlier.Name, "someone");
}

TEST(WorldCollisionGeometry, AVectorTooShortToNormaliseIsUp)
{
    EXPECT_EQ(WorldCollision::Normalize({0, 0, 0}), (FVector{0, 0, 1}));
    EXPECT_EQ(WorldCollision::Normalize({0.00005f, 0, 0}), (FVector{0, 0, 1}));
    EXPECT_EQ(WorldCollision::Normalize({0, -3, 0}), (FVector{0, -1, 0}));
}

// A sphere of radius 10 at the origin, and a capsule from z -10 to 10 of
// radius 10, each placed with the scale given.
FHullBakeBuilder ElementAt(bool bCapsule, const FVector& Scale)
{
    FHullBakeBuilder Bake;
    FHullBakeBuilder::FShape Shape{{-10, -10, -20}, {10, 10, 20}, {}, {}, {}};
    if (bCapsule)
        Shape.Capsules.push_back({0, 0, -10, 0, 0, 10, 10});
    else
        Shape.Spheres.push_back({0, 0, 0, 10});
    Bake.Place(Bake.Shape(Shape), {0, 0, 0}, {0, 0, 0, 1}, Scale);
    return Bake;
}

TEST(WorldCollisionSweep, ElementRadiiFollowTheScaleTheirShapeAllows)
{
    struct FCase
    {
        bool bCapsule;
        FVector Scale;
        // Where a trace along -X from x = 100 and one along -Z from z = 200 stop.
        float SideX;
        float TopZ;
    };
    const FCase Cases[] = {
        // A sphere keeps its smallest scale.
        {false, {2, 1, 1}, 10.1f, 10.1f},
        {false, {3, 3, 3}, 30.1f, 30.1f},
        // A capsule's radius takes the larger of X and Y; its axis stretches with Z.
        {true, {1, 1, 5}, 10.1f, 60.1f},
        {true, {2, 1, 1}, 20.1f, 30.1f},
    };
    for (const FCase& Case : Cases)
    {
        const FQueryWorld World(ElementAt(Case.bCapsule, Case.Scale));
        EXPECT_NEAR(World->Sweep({100, 0, 0}, {-100, 0, 0}, nullptr, nullptr).Location.X, Case.SideX, 1e-3)
            << Case.bCapsule << " " << Case.Scale.ToString();
        EXPECT_NEAR(World->Sweep({0, 0, 200}, {0, 0, -200}, nullptr, nullptr).Location.Z, Case.TopZ, 1e-3)
            << Case.bCapsule << " " << Case.Scale.ToString();
    }
}

TEST(WorldCollisionInside, APointOnAFaceIsSolidAndElementsAreNot)
{
    FHullBakeBuilder Bake;
    Bake.Place(Bake.Box({-10, -10, -10}, {10, 10, 10}), {0, 0, 0});
    Bake.Place(Bake.Shape({{-10, -10, -10}, {10, 10, 10}, {}, {{0, 0, 0, 10}}, {}}), {100, 0, 0});
    const FQueryWorld World(Bake);
    EXPECT_TRUE(World->IsSolid({10, 0, 0}));
    EXPECT_TRUE(World->IsSolid({-10, -10, -10}));
    EXPECT_FALSE(World->IsSolid({10.01f, 0, 0}));
    EXPECT_FALSE(World->IsSolid({100, 0, 0}));
}

TEST(WorldCollisionInside, ATurnedPlacementIsTestedInItsOwnSpace)
{
    // A long thin box along X, turned 90 degrees about Z: it now runs along Y.
    const FQueryWorld World(
        [] {
            FHullBakeBuilder Bake;
            Bake.Place(Bake.Box({-100, -5, -5}, {100, 5, 5}), {1000, 1000, 0}, {0, 0, 0.70710677f, 0.70710677f});
            return Bake;
        }());
    EXPECT_TRUE(World->IsSolid({1000, 1090, 0}));
    EXPECT_FALSE(World->IsSolid({1090, 1000, 0}));
    const auto [Min, Max] = World->InstanceBounds(0);
    EXPECT_NEAR(Min.Y, 900, 1e-2);
    EXPECT_NEAR(Max.X, 1005, 1e-2);
}

TEST(WorldCollisionLookups, InstancesAtReadsThePointsCellOnly)
{
    FHullBakeBuilder Bake;
    const int32_t Tiny = Bake.Box({-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f});
    const int32_t Huge = Bake.Box({-20000, -20000, -1}, {20000, 20000, 1});
    Bake.Place(Tiny, {1023.5f, 0, 0}).Place(Tiny, {1026, 0, 0}).Place(Huge, {1024.2f, 0, 0});
    const FQueryWorld World(Bake);
    // Instance 0 is within tolerance but lies in cell 0 alone; the huge one
    // is not in the grid at all.
    EXPECT_EQ(World->InstancesAt({1024.2f, 0, 0}, 5), std::vector<int32_t>{1});
    EXPECT_EQ(World->InstancesAt({1023, 0, 0}, 1), std::vector<int32_t>{0});
    EXPECT_EQ(World->InstancesAt({1024.2f, 0, 0}, 1), std::vector<int32_t>{});
}

TEST(WorldCollisionLookups, IndexLookupsOutsideTheWorld)
{
    const FQueryWorld World(OneBox({-1, -1, -1}, {1, 1, 1}, {5, 6, 7}));
    EXPECT_EQ(World->InstanceTransform(-1), std::nullopt);
    EXPECT_EQ(World->InstanceTransform(1), std::nullopt);
    ASSERT_TRUE(World->InstanceTransform(0).has_value());
    EXPECT_EQ(World->InstanceTransform(0)->Translation, (FVector{5, 6, 7}));
    EXPECT_THROW(World->InstanceBounds(1), std::out_of_range);
    const int32_t Bad[] = {0, 4};
    EXPECT_THROW(World->InstancesOverlapBox(Bad, {100, 100, 100}, {101, 101, 101}), std::out_of_range);
}

TEST(WorldCollisionLookups, ShapesAroundListsEachNearbyPlacement)
{
    FHullBakeBuilder Bake;
    const int32_t Box = Bake.Box({-1, -1, -1}, {1, 1, 1});
    Bake.Place(Box, {5, 6, 7}).Place(Box, {500, 0, 0});
    const FQueryWorld Owned(Bake, "/Game/Town\tWall_1\n/Game/Town\tWall_2\n");
    EXPECT_EQ(Owned->ShapesAround({0, 0, 0}, 10),
              std::vector<std::string>{
                  "#0 /Game/Town\tWall_1 @ (5.00, 6.00, 7.00) box (4.00, 5.00, 6.00)..(6.00, 7.00, 8.00) complex=False"});
    const FQueryWorld Unowned(Bake);
    EXPECT_EQ(Unowned->ShapesAround({500, 0, 0}, 0).at(0).substr(0, 5), "#1 ? ");
}

TEST(WorldCollisionOverlap, TheExactTestSeparatesATurnedBoxFromAnAxisAlignedOne)
{
    // A cube turned 45 degrees about Z: its corners reach 14.14 along X, its
    // faces only 10 along the diagonal.
    const FQueryWorld World(OneBox({-10, -10, -10}, {10, 10, 10}));
    FHullBakeBuilder Turned;
    Turned.Place(Turned.Box({-10, -10, -10}, {10, 10, 10}), {0, 0, 0}, {0, 0, 0.38268343f, 0.92387953f});
    const FQueryWorld Diamond(Turned);
    const int32_t First[] = {0};
    EXPECT_TRUE(Diamond->InstancesOverlapBox(First, {13, -0.5f, -1}, {14, 0.5f, 1}));
    // The box from (8, 8) out lies beyond the diamond's face, 10 from its
    // centre along the diagonal, and inside the unturned cube.
    EXPECT_TRUE(World->InstancesOverlapBox(First, {8, 8, -1}, {9, 9, 1}));
    EXPECT_FALSE(Diamond->InstancesOverlapBox(First, {8, 8, -1}, {9, 9, 1}));
}

TEST(WorldCollisionRanges, QueriesOverEnormousRangesCostNoMoreThanTheGrid)
{
    // A sphere and a box far wider than their cells could be walked one by
    // one: the cells are found from the grid's own keys, and the shapes are
    // still met.
    FHullBakeBuilder Bake;
    const int32_t Box = Bake.Box({-50, -50, -50}, {50, 50, 50});
    std::string Owners;
    for (int I = 0; I < 16; ++I)
    {
        Bake.Place(Box, {float(I) * 5000, 0, 0});
        Owners += "/Game/Rocks\tRock_" + std::to_string(I) + "\n";
    }
    const FQueryWorld World(Bake, Owners, "");
    FSweepHit Hit;
    World->SweepSphere(nullptr, nullptr, Hit, 0, 0, 0, 10, 0, 0, 1e12f);
    EXPECT_TRUE(Hit.bStartPenetrating);
    EXPECT_TRUE(World->WorldOverlapsBox({-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}));
    EXPECT_FALSE(World->WorldOverlapsBox({-3e38f, 1000, -3e38f}, {3e38f, 3e38f, 3e38f}));
}

TEST(WorldCollisionRanges, AnInstanceAsWideAsTheFloatsIsTestedByEveryQuery)
{
    // Its box spans more cells than 64 bits can count.
    const FQueryWorld World(OneBox({-1e38f, -1e38f, -10}, {1e38f, 1e38f, 10}));
    EXPECT_EQ(World->Current()->Unindexed, std::vector<int32_t>{0});
    EXPECT_TRUE(World->IsSolid({123456, -654321, 0}));
    EXPECT_TRUE(World->Sweep({5e6f, 5e6f, 100}, {5e6f, 5e6f, -100}, nullptr, nullptr).bHit);
}

} // namespace
} // namespace vorel
