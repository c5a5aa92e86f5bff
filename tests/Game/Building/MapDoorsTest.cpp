// The map's door leaves: the leaf table against every invariant of its
// make-up, the placed leaf record, and sweeps against leaves placed from
// small tables of walls over the three telling leaves (a centre doorway, a
// side doorway and a pointed one).

#include "Net/AllocationCounter.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Core/TransparentStringHash.h"
#include "Data/DoorPlacements.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/MapProps.h"
#include "Game/Building/MapDoors.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorel::MapDoorsTests
{
namespace
{

using FShape = ZorvMapDoors::FDoorShape;
using FRow = ZorvDoorPlacements::FWallRow;

const FShape& ShapeOf(std::string_view Class)
{
    for (const FShape& Shape : ZorvMapDoors::Shapes())
        if (Shape.Class == Class) return Shape;
    throw std::runtime_error("no leaf for " + std::string(Class));
}

constexpr std::string_view Centre = "ArcticBase_DoorwayCenter_C";
constexpr std::string_view Side = "SM_Zorv_Bunker_Walls_CellDoorWay_C";
constexpr std::string_view Pointed = "BP_WV_Tudor_Door_01_C";

// A table of walls and the leaves placed from it.
struct FPlacedTable
{
    std::vector<FRow> Rows;
    std::vector<std::string> Names;
    std::vector<std::string_view> Classes;
    std::vector<float> Scales;
    ZorvMapDoors::FPlacedLeaves Leaves;

    struct FWall
    {
        std::string Name;
        std::string_view Class;
        FVector At;
        float Yaw = 0.0f;
        FVector Scale{1.0f, 1.0f, 1.0f};
    };

    FPlacedTable(const std::vector<FWall>& Walls, std::span<const FShape> Shapes = ZorvMapDoors::Shapes())
    {
        Names.reserve(Walls.size());
        for (const FWall& Wall : Walls)
        {
            Names.push_back(Wall.Name);
            Rows.push_back({Names.back(), Wall.At.X, Wall.At.Y, Wall.At.Z, Wall.Yaw, false});
            Classes.push_back(Wall.Class);
            Scales.insert(Scales.end(), {Wall.Scale.X, Wall.Scale.Y, Wall.Scale.Z});
        }
        const ZorvDoorPlacements::FTable Table{Rows, Classes, Scales};
        Leaves = ZorvMapDoors::BuildFrom(ZorvDoorPlacements::FWalls(Table), Shapes);
    }
};

// ---- The leaf table ------------------------------------------------------------------------

TEST(MapDoorShapes, HoldTheShutLeavesOfThe77ClassesWithADoor)
{
    const std::span<const FShape> Shapes = ZorvMapDoors::Shapes();
    ASSERT_EQ(Shapes.size(), 77u);
    std::set<std::string> Folded;
    std::map<size_t, size_t> ByPlanes;
    size_t AxisAlignedSlabs = 0;
    std::set<std::string_view> Tilted;
    for (const FShape& Shape : Shapes)
    {
        std::string Upper(Shape.Class);
        for (char& C : Upper) C = char(std::toupper(static_cast<unsigned char>(C)));
        EXPECT_TRUE(Folded.insert(Upper).second) << Shape.Class;
        ASSERT_EQ(Shape.Leaves.size(), 1u) << Shape.Class;
        const std::span<const float> Leaf = Shape.Leaves[0];
        ASSERT_EQ(Leaf.size() % 4, 0u);
        const size_t Planes = Leaf.size() / 4;
        ++ByPlanes[Planes];
        bool bAxes = true;
        for (size_t P = 0; P < Planes; ++P)
        {
            const double NX = Leaf[4 * P], NY = Leaf[4 * P + 1], NZ = Leaf[4 * P + 2];
            EXPECT_NEAR(std::sqrt(NX * NX + NY * NY + NZ * NZ), 1.0, 1e-6) << Shape.Class << " plane " << P;
            bAxes = bAxes && (std::fabs(NX) > 1 - 1e-6 || std::fabs(NY) > 1 - 1e-6 || std::fabs(NZ) > 1 - 1e-6);
        }
        if (Planes == 6 && bAxes) ++AxisAlignedSlabs;
        if (Planes == 6 && !bAxes) Tilted.insert(Shape.Class);
        // Bounded and not empty, its box the box of its corners.
        const FConvexBody Body = FConvexBody::FromPlanes(Leaf);
        EXPECT_GE(Body.Vertices.size(), 8u) << Shape.Class;
        EXPECT_LE(Body.Vertices.size(), 32u) << Shape.Class;
        FVector Lo{1e30f, 1e30f, 1e30f}, Hi{-1e30f, -1e30f, -1e30f};
        for (const FVector& V : Body.Vertices)
        {
            Lo = {std::min(Lo.X, V.X), std::min(Lo.Y, V.Y), std::min(Lo.Z, V.Z)};
            Hi = {std::max(Hi.X, V.X), std::max(Hi.Y, V.Y), std::max(Hi.Z, V.Z)};
        }
        for (const auto& [Want, Got] : {std::pair{Shape.Min.X, Lo.X}, {Shape.Min.Y, Lo.Y}, {Shape.Min.Z, Lo.Z},
                                         {Shape.Max.X, Hi.X}, {Shape.Max.Y, Hi.Y}, {Shape.Max.Z, Hi.Z}})
            EXPECT_NEAR(Want, Got, 5e-5f * std::max(1.0f, std::fabs(Want) / 64.0f)) << Shape.Class;
        // The leaves' sizes.
        EXPECT_TRUE(Shape.Max.X - Shape.Min.X >= 127.0f && Shape.Max.X - Shape.Min.X <= 193.0f) << Shape.Class;
        EXPECT_TRUE(Shape.Max.Y - Shape.Min.Y >= 11.0f && Shape.Max.Y - Shape.Min.Y <= 43.0f) << Shape.Class;
        EXPECT_TRUE(Shape.Min.Z >= -2.7f && Shape.Min.Z <= 25.7f) << Shape.Class;
        EXPECT_TRUE(Shape.Max.Z >= 117.0f && Shape.Max.Z <= 349.0f) << Shape.Class;
    }
    EXPECT_EQ(ByPlanes, (std::map<size_t, size_t>{{6, 56}, {7, 4}, {8, 3}, {9, 7}, {18, 7}}));
    EXPECT_EQ(AxisAlignedSlabs, 52u);
    EXPECT_EQ(Tilted, (std::set<std::string_view>{"gas_station_metal_glass_doorway_01_C", "StoreGeneric_DoorC_C",
                                                  "StoreGeneric_DoorS_C", "Taco_Door1_C"}));
    for (const auto& [Class, Planes] : {std::pair{"Fence_Iron_02_C", 7u}, {"Fence_Picket01_Doorway2a_C", 7u},
                                        {"Fence_Picket01_Doorway2_C", 7u}, {"Fence_Chainlink_A05_C", 8u},
                                        {"PirateShip_Door_B_C", 9u}, {"ShutterHouse_DoorS_C", 18u},
                                        {"LogCabin_wall_Door_Window_C", 6u}})
        EXPECT_EQ(ShapeOf(Class).Leaves[0].size(), 4 * size_t(Planes)) << Class;

    // The telling rows as they stand.
    const std::vector<float> Arctic{0, 0, 1, 223.3057f, 0, 1, 0, 24.93163f, -1, 0, 0, 70.09155f,
                                    1, 0, 0, 68.66238f, 0, -1, 0, 0.3336287f, 0, 0, -1, 0};
    EXPECT_EQ(std::vector<float>(ShapeOf(Centre).Leaves[0].begin(), ShapeOf(Centre).Leaves[0].end()), Arctic);
    EXPECT_EQ(ShapeOf(Centre).Min, (FVector{-70.09155f, -0.3336287f, 0}));
    EXPECT_EQ(ShapeOf(Centre).Max, (FVector{68.66238f, 24.93163f, 223.3057f}));
    EXPECT_EQ(ShapeOf(Side).Leaves[0][5], 1.0f);
    EXPECT_EQ(ShapeOf(Side).Leaves[0][6], -2.767358e-08f);
    EXPECT_EQ(ShapeOf(Side).Max, (FVector{-32.00003f, 8.000003f, 224}));
    EXPECT_EQ(ShapeOf(Pointed).Leaves[0][8], -0.8552893f);
    EXPECT_EQ(ShapeOf(Pointed).Max, (FVector{66.00002f, 6.413242f, 237.4941f}));
    // A point on a plane lies in the leaf.
    const FConvexBody Arch = FConvexBody::FromPlanes(ShapeOf(Centre).Leaves[0]);
    const FVector OnTop{0.0f, 10.0f, 223.3057f};
    for (const FPlane& Plane : Arch.Planes) EXPECT_LE(Plane.Separation(OnTop), 0.0f);
}

// ---- The placed record ------------------------------------------------------------------------

TEST(PlacedMapDoorLeaf, ItsKeyBoxAndEquality)
{
    // A leaf box from (0, 0, 0) to (100, 10, 200), mirrored and turned.
    const std::vector<float> Box{0, 0, 1, 200, 0, 1, 0, 10, -1, 0, 0, 0, 1, 0, 0, 100, 0, -1, 0, 0, 0, 0, -1, 0};
    const std::span<const float> Leaves[] = {Box};
    const FShape Shapes[] = {{"Box_Door_C", Leaves, FVector{0, 0, 0}, FVector{100, 10, 200}},
                             {"Other_Door_C", Leaves, FVector{0, 0, 0}, FVector{100, 10, 200}}};
    const float NaN = std::nanf("");
    const FPlacedTable Table({{"Mirrored", "Box_Door_C", {1000, 0, 0}, 0.0f, {-1, 1, 1}},
                              {"Turned", "box_door_c", {0, 0, 0}, 90.0f},
                              {"Ties", "Box_Door_C", {2.5f, 3.5f, -2.5f}},
                              {"Half", "Box_Door_C", {1000.5f, 1001.5f, 0}},
                              {"Twin", "Box_Door_C", {1, 2.5f, -3}},
                              {"Twin", "Box_Door_C", {1, 2.5f, -3}},
                              {"Twin", "Other_Door_C", {1, 2.5f, -3}},
                              {"Lost", "Box_Door_C", {NaN, 0, 0}},
                              {"Nothing", "No_Such_Door_C", {0, 0, 0}}},
                             Shapes);
    const std::span<const ZorvMapDoors::FPlaced> All = Table.Leaves.All();
    ASSERT_EQ(All.size(), 8u) << "a class without a leaf makes nothing";
    EXPECT_EQ(All[0].Min, (FVector{900, 0, 0}));
    EXPECT_EQ(All[0].Max, (FVector{1000, 10, 200}));
    EXPECT_NEAR(All[1].Min.X, -10.0f, 1e-3f);
    EXPECT_NEAR(All[1].Min.Y, 0.0f, 1e-3f);
    EXPECT_NEAR(All[1].Max.X, 0.0f, 1e-3f);
    EXPECT_NEAR(All[1].Max.Y, 100.0f, 1e-3f);
    EXPECT_EQ(All[1].Max.Z, 200.0f);
    EXPECT_EQ(All[2].Key, (ZorvMapDoors::FDoorKey{2, 4, -2}));
    EXPECT_EQ(All[3].Key, (ZorvMapDoors::FDoorKey{1000, 1002, 0}));
    EXPECT_EQ(All[0].Transform.Translation, All[0].Location);
    EXPECT_EQ(All[0].Bodies, All[1].Bodies) << "one class, one shared array";
    // Equal walls of one class make equal records; another class never.
    EXPECT_EQ(All[4], All[5]);
    EXPECT_EQ(All[4].Hash(), All[5].Hash());
    EXPECT_NE(All[4], All[6]);
    EXPECT_NE(All[4].Bodies, All[6].Bodies);
    // NaN equals NaN.
    const ZorvMapDoors::FPlaced Copy = All[7];
    EXPECT_EQ(All[7], All[7]);
    EXPECT_EQ(Copy, All[7]);
    EXPECT_EQ(Copy.Hash(), All[7].Hash());
    EXPECT_EQ(All[4].ToString(), "FPlaced { Name = Twin, Location = <1, 2.5, -3>, Transform = FBodyTransform, "
                                 "Bodies = FConvexBody[], Min = <1, 2.5, -3>, Max = <101, 12.5, 197>, Key = (1, 2, -3) }");
}

// ---- Sweeps --------------------------------------------------------------------------------------

struct FSweep
{
    FVector Start;
    FVector Delta;
    float Radius = 10.0f;
};

bool Sweep(const FPlacedTable& Table, UWorld* World, const ZorvMapDoors::FOpenDoors* Open, FSweepHit& Hit,
           const FSweep& S)
{
    return ZorvMapDoors::SweepLeaves(Table.Leaves, World, Open, Hit, S.Start.X, S.Start.Y, S.Start.Z, S.Delta.X,
                                     S.Delta.Y, S.Delta.Z, S.Radius);
}

TEST(MapDoorLeaves, SweepsStopAtShutLeavesAndPassOpenOnes)
{
    // The three leaves, one of them in cells 0 and 1, one at negative cells.
    const FPlacedTable Table({{"Arch_Door_1", Centre, {0, 0, 0}},
                              {"Bunker_Door_1", Side, {5000, 5000, 0}, 90.0f},
                              {"Tudor_Door_1", Pointed, {-20000, 0, 0}},
                              {"Arch_Door_2", Centre, {1000, 3000, 0}},
                              {"Arch_Door_3", Centre, {-1050, 3000, 0}},
                              // Two walls that round to one key.
                              {"Arch_Door_4", Centre, {8000.4f, 0, 0}},
                              {"Arch_Door_5", Centre, {7999.6f, -0.4f, 0.2f}}});
    ASSERT_EQ(Table.Leaves.Count(), 7);
    ZorvMapDoors::FOpenDoors Open;
    const struct
    {
        const char* What;
        FSweep Sweep;
        std::optional<float> Time; // none: no hit
    } Cases[] = {
        {"through the centre doorway", {{0, -200, 100}, {0, 400, 0}}, (-0.3336287f - 10.0f + 200.0f) / 400.0f},
        {"beside the centre leaf", {{200, -200, 100}, {0, 400, 0}}, std::nullopt},
        {"over the centre leaf", {{0, -200, 300}, {0, 400, 0}}, std::nullopt},
        // Turned by 90, the side leaf lies along Y from -192 to -32 of its pivot.
        {"through the side doorway", {{4800, 4900, 100}, {400, 0, 0}}, (5000.0f - 8.000002f - 10.0f - 4800.0f) / 400.0f},
        {"where the side leaf is not", {{4800, 5100, 100}, {400, 0, 0}}, std::nullopt},
        {"through the pointed leaf", {{-20000, -200, 100}, {0, 400, 0}}, (-6.413241f - 10.0f + 200.0f) / 400.0f},
        {"past the pointed top", {{-19950, -200, 235}, {0, 400, 0}, 1.0f}, std::nullopt},
        {"the leaf in cells 0 and 1, from cell 0", {{960, 2800, 100}, {0, 400, 0}}, (3000.0f - 0.3336287f - 10.0f - 2800.0f) / 400.0f},
        {"the same from cell 1", {{1040, 2800, 100}, {0, 400, 0}}, (3000.0f - 0.3336287f - 10.0f - 2800.0f) / 400.0f},
        {"the same over both cells", {{900, 3010, 100}, {200, 0, 0}}, (1000.0f - 70.09155f - 10.0f - 900.0f) / 200.0f},
        {"a leaf in cells -2 and -1", {{-1100, 2800, 100}, {0, 400, 0}}, (3000.0f - 0.3336287f - 10.0f - 2800.0f) / 400.0f},
        {"the same from cell -1", {{-990, 2800, 100}, {0, 400, 0}}, (3000.0f - 0.3336287f - 10.0f - 2800.0f) / 400.0f},
        {"far from every door", {{60000, 60000, 100}, {1000, 0, 0}}, std::nullopt},
        {"not a number", {{std::nanf(""), -200, 100}, {0, 400, 0}}, std::nullopt},
        // A delta of a map's length walks the filled cells only, and still meets the leaf it crosses.
        {"a map-long delta through a doorway", {{-1e30f, -200, 100}, {2e30f, 400, 0}}, 0.5f},
        {"a map-long delta past every door", {{-1e30f, 90000, 100}, {2e30f, 0, 0}}, std::nullopt},
        {"an infinite start", {{-INFINITY, -200, 100}, {0, 400, 0}}, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FSweepHit Hit;
        const bool bHit = Sweep(Table, nullptr, &Open, Hit, Case.Sweep);
        ASSERT_EQ(bHit, Case.Time.has_value());
        if (!Case.Time)
        {
            EXPECT_EQ(Hit, FSweepHit{});
            continue;
        }
        EXPECT_EQ(Hit.Name.View(), "a shut map door");
        EXPECT_EQ(Hit.Actor, nullptr);
        EXPECT_NEAR(Hit.Time, *Case.Time, 1e-4f);
    }

    // Open, the doorway lets the sweep through; shut again, it stops it; no
    // state at all treats every door as shut.
    const FSweep Doorway{{0, -200, 100}, {0, 400, 0}};
    Open.Add(ZorvMapDoors::FDoorKey{0, 0, 0});
    FSweepHit Passed;
    EXPECT_FALSE(Sweep(Table, nullptr, &Open, Passed, Doorway));
    EXPECT_EQ(Passed, FSweepHit{});
    FSweepHit Stateless;
    EXPECT_TRUE(Sweep(Table, nullptr, nullptr, Stateless, Doorway));
    Open.Remove(ZorvMapDoors::FDoorKey{0, 0, 0});
    FSweepHit Shut;
    EXPECT_TRUE(Sweep(Table, nullptr, &Open, Shut, Doorway));

    // Two walls of one key: opening it opens both.
    Open.Add(ZorvMapDoors::FDoorKey{8000, 0, 0});
    const FSweep Both{{8000, -200, 100}, {0, 400, 0}};
    FSweepHit Through, Stopped;
    EXPECT_FALSE(Sweep(Table, nullptr, &Open, Through, Both));
    EXPECT_TRUE(Sweep(Table, nullptr, nullptr, Stopped, Both));
    Open.Remove(ZorvMapDoors::FDoorKey{8000, 0, 0});
    EXPECT_TRUE(Sweep(Table, nullptr, &Open, Through, Both));

    // An earlier hit the caller holds stays, and so does one at exactly the
    // leaf's time.
    FSweepHit Earlier;
    Earlier.Name = "a wall hull";
    Earlier.Time = 0.3f;
    const FSweepHit Before = Earlier;
    EXPECT_FALSE(Sweep(Table, nullptr, &Open, Earlier, Doorway));
    EXPECT_EQ(Earlier, Before);
    FSweepHit Tie;
    Tie.Name = "a wall hull";
    Tie.Time = Shut.Time;
    const FSweepHit TieBefore = Tie;
    EXPECT_FALSE(Sweep(Table, nullptr, &Open, Tie, Doorway));
    EXPECT_EQ(Tie, TieBefore);
}

TEST(MapDoorLeaves, ADestroyedWallLetsSweepsWithAWorldThrough)
{
    // A wall of the map's prop bake, given the centre leaf.
    const ZorvMapProps::FMapProp* Wall = nullptr;
    for (const ZorvMapProps::FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Kind == EMapPieceKind::Wall && Prop.Yaw == 0.0f)
        {
            Wall = &Prop;
            break;
        }
    ASSERT_NE(Wall, nullptr);
    const FVector At = Wall->Location;
    // Within 32 in X and Y and in height the prop is the wall; farther it is not.
    const FPlacedTable Table({{Wall->Name, Centre, At}, {Wall->Name, Centre, {At.X + 40, At.Y + 3000, At.Z}}});
    const FSweep Doorway{{At.X, At.Y - 200, At.Z + 100}, {0, 400, 0}};
    const FSweep Elsewhere{{At.X + 40, At.Y + 2800, At.Z + 100}, {0, 400, 0}};
    auto World = test::MakeWorldForTest();
    ZorvMapStructures& Structures = World->GetSubsystem<ZorvMapStructures>();
    const struct
    {
        const char* What;
        bool bDestroyed;
        bool bScheduled;
    } Cases[] = {{"standing", false, false}, {"destroyed", true, false}, {"waiting to collapse", false, true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Structures.Destroyed.clear();
        Structures.Scheduled.clear();
        if (Case.bDestroyed) Structures.Destroyed.insert(Wall->Index);
        if (Case.bScheduled) Structures.Scheduled.insert(Wall->Index);
        FSweepHit WithWorld, WithoutWorld, Away;
        EXPECT_EQ(Sweep(Table, World.get(), nullptr, WithWorld, Doorway), !Case.bDestroyed && !Case.bScheduled);
        EXPECT_TRUE(Sweep(Table, nullptr, nullptr, WithoutWorld, Doorway)) << "a path search sees every wall standing";
        EXPECT_TRUE(Sweep(Table, World.get(), nullptr, Away, Elsewhere)) << "another wall of the name stands";
    }
}

TEST(MapDoorLeaves, AnEmptyTablePlacesNothingAndSaysSo)
{
    for (const std::vector<FPlacedTable::FWall>& Walls :
         {std::vector<FPlacedTable::FWall>{}, std::vector<FPlacedTable::FWall>{{"Plain_Wall_1", "Plain_Wall_C", {0, 0, 0}}}})
    {
        FLogCapture Log;
        const FPlacedTable Table(Walls);
        EXPECT_EQ(Table.Leaves.Count(), 0);
        EXPECT_EQ(Log.CountOf("ZorvMapDoors: 0 map door leaves (77 wall classes with a door)"), 1u) << Log.Text();
        FSweepHit Hit;
        EXPECT_FALSE(Sweep(Table, nullptr, nullptr, Hit, {{0, -200, 100}, {0, 400, 0}}));
    }
    // The compiled map: 952 placed leaves.
    EXPECT_EQ(ZorvMapDoors::PlacedLeaves().Count(), 952);
}

TEST(MapDoorLeaves, SweepsOfTheMapAllocateNothing)
{
    const ZorvMapDoors::FPlacedLeaves& Leaves = ZorvMapDoors::PlacedLeaves();
    const ZorvMapDoors::FPlaced& Door = Leaves.All().front();
    const FVector Across = Door.Transform.Rotation.Rotate(FVector{0.0f, 1.0f, 0.0f});
    const FVector Mid{(Door.Min.X + Door.Max.X) / 2, (Door.Min.Y + Door.Max.Y) / 2, (Door.Min.Z + Door.Max.Z) / 2};
    ZorvMapDoors::FOpenDoors Open;
    // The thread's cast scratch grows on its first cast; after that a sweep allocates nothing.
    FSweepHit Warm;
    ZorvMapDoors::SweepSphere(nullptr, &Open, Warm, Mid.X - 200 * Across.X, Mid.Y - 200 * Across.Y, Mid.Z,
                              400 * Across.X, 400 * Across.Y, 0.0f, 34.0f);
    FSweepHit Far, Through;
    const test::FAllocationScope Scope;
    // Far from every door, then through one.
    EXPECT_FALSE(ZorvMapDoors::SweepSphere(nullptr, &Open, Far, 1e6f, 1e6f, 0.0f, 1000.0f, 0.0f, 0.0f, 34.0f));
    EXPECT_TRUE(ZorvMapDoors::SweepSphere(nullptr, &Open, Through, Mid.X - 200 * Across.X, Mid.Y - 200 * Across.Y,
                                          Mid.Z, 400 * Across.X, 400 * Across.Y, 0.0f, 34.0f));
    EXPECT_EQ(Scope.Allocations(), 0);
}

} // namespace
} // namespace vorel::MapDoorsTests
