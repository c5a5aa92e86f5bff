// Map structures on the generated small map: its props agree with its hull
// bake, and the balcony built to fall, the camp level placed twice, the
// vending machine upstairs and the town's floors answer as the queries and
// the collapse say.

#include "Physics/TestMap.h"
#include "TestKit/BuildingSupportTestKit.h"
#include "TestKit/MatchTestKit.h"
#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/Map/MapStructures.h"
#include "Game/Building/Map/MapTransforms.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Support/BuildingStructuralSupportSystem.h"
#include "Game/Loot/LootTicks.h"
#include "Game/Weapons/Shots.h"
#include "Physics/HitResult.h"
#include "Physics/PhysicsWorld.h"
#include "Physics/WorldCollision.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vorel
{
namespace
{
using FMapProp = ZorvMapProps::FMapProp;

const FMapProp& Named(std::string_view Name, size_t Which = 0)
{
    const std::span<const int32_t> Found = ZorvMapStructures::ByName(Name);
    EXPECT_GT(Found.size(), Which) << Name;
    return ZorvMapProps::All()[size_t(Found[Which])];
}

// The map actor of a prop, as the map-actor registry makes it.
AActor& LiveOf(UWorld& World, const FMapProp& Prop) { return *ZorvHydrants::StandInFor(World, Prop.CookedPath()); }

TEST(MapStructureShapes, LatticeTouchAndCentre)
{
    EXPECT_EQ(ZorvMapStructures::Lattice(0, 0), (std::vector<float>{0, 0}));
    EXPECT_EQ(ZorvMapStructures::Lattice(0, 100), (std::vector<float>{0, 100}));
    EXPECT_EQ(ZorvMapStructures::Lattice(0, 300), (std::vector<float>{0, 100, 200, 300}));
    const ZorvMapStructures::FBox A{{0, 0, 0}, {10, 10, 10}};
    EXPECT_TRUE(ZorvMapStructures::Touch(A, {{20, 0, 0}, {30, 10, 10}}));
    EXPECT_FALSE(ZorvMapStructures::Touch(A, {{20.5f, 0, 0}, {30, 10, 10}}));
    EXPECT_FALSE(ZorvMapStructures::Touch(A, {{0, 0, -30}, {10, 10, -10.5f}}));
    EXPECT_EQ(ZorvMapStructures::CentreOf({0, 2, 4}, {10, 4, 8}), (FVector{5, 3, 6}));
}

TEST(MapStructureShapes, TheSmallMapsPropsAgreeWithItsOtherBakes)
{
    ASSERT_EQ(ZorvMapProps::Count(), test::TestMapProps);
    ASSERT_TRUE(ZorvMapProps::HasPieceKinds());
    for (const FMapProp& Prop : ZorvMapProps::All())
    {
        SCOPED_TRACE(Prop.Name);
        // Every prop owns hull instances near it, and its box holds its pivot in X and Y.
        const std::span<const int32_t> Instances = ZorvMapStructures::InstancesOf(Prop);
        EXPECT_FALSE(Instances.empty());
        const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(Prop);
        EXPECT_LE(Box.Min.X, Prop.Location.X + 1);
        EXPECT_GE(Box.Max.X, Prop.Location.X - 1);
        if (Prop.Pattern)
        {
            EXPECT_TRUE(ZorvBuildingConnectivity::Pattern(*Prop.Pattern)) << *Prop.Pattern;
        }
        EXPECT_EQ(Prop.IsStructural(), Prop.Pattern.has_value());
        // The transform bake has the prop's component at its pivot.
        ZorvMapTransforms::FPlacement Placement;
        std::string Reason;
        const std::string Path = (Prop.Instance ? Prop.Build(*Prop.Instance) : Prop.CookedPath()) + ".StaticMeshComponent0";
        ASSERT_TRUE(ZorvMapTransforms::TryFind(Path, Prop.Location, Placement, Reason)) << Reason;
        EXPECT_EQ(Placement.Translation(), Prop.Location);
    }
    // The landform is a map actor but not a building actor.
    EXPECT_TRUE(ZorvMapProps::IsNotBuildingActor("/Game/Vorel/Maps/Landforms.Landforms:PersistentLevel.Mesa_1"));
    EXPECT_TRUE(ZorvMapStructures::ByName("Mesa_1").empty());
    // The camp level is loaded twice: two props of each name, one per instance.
    const std::span<const int32_t> Crates = ZorvMapStructures::ByName("Camp_Crate_1");
    ASSERT_EQ(Crates.size(), 2u);
    EXPECT_EQ(ZorvMapProps::All()[size_t(Crates[0])].Instance, "/Temp/Game/Vorel/Maps/Camps/Camp_00000001");
    EXPECT_EQ(ZorvMapProps::All()[size_t(Crates[1])].Instance, "/Temp/Game/Vorel/Maps/Camps/Camp_00000002");
    // The vending machine stands upstairs and is flagged like the other floor props.
    const FMapProp& Vending = Named("B_Orvane_VendingMachine_C_1");
    EXPECT_TRUE(Vending.DestroyOnPlayerBuildingPlacement);
    EXPECT_GT(Vending.Location.Z, Named("Balcony_Pillar_C_1").Location.Z + 300.0f);
    // Every flag is used by some prop.
    const auto Any = [](auto Test) { return std::ranges::any_of(ZorvMapProps::All(), Test); };
    EXPECT_TRUE(Any([](const FMapProp& P) { return P.DoNotBlockBuildings && !P.ForceBlockBuildings; }));
    EXPECT_TRUE(Any([](const FMapProp& P) { return P.DoNotBlockBuildings && P.ForceBlockBuildings; }));
    EXPECT_TRUE(Any([](const FMapProp& P) { return P.UseCentroidForBlockBuildingsCheck; }));
    EXPECT_TRUE(Any([](const FMapProp& P) { return P.NoHarvest; }));
    EXPECT_TRUE(Any([](const FMapProp& P) { return P.Kind == EMapPieceKind::PropWall; }));
}

TEST(MapStructureShapes, FindPropByPathAndPlace)
{
    const FMapProp& Pillar = Named("Balcony_Pillar_C_1");
    const std::string Path = "/Game/Elsewhere.Elsewhere:PersistentLevel.Balcony_Pillar_C_1";
    // The actor's name and the map's short name in another letter case.
    std::string Short(Pillar.ShortPackage());
    for (char& C : Short) C = char(std::toupper(C));
    const std::string Usual = Pillar.Package + "." + Short + ":PersistentLevel.balcony_pillar_c_1";
    EXPECT_EQ(ZorvMapStructures::FindProp(Usual, Pillar.Location), &Pillar);
    EXPECT_EQ(ZorvMapStructures::FindProp(Path, Pillar.Location), nullptr) << "the map's short name must match";
    EXPECT_EQ(ZorvMapStructures::FindProp(Usual, {Pillar.Location.X + 3000, Pillar.Location.Y, Pillar.Location.Z}),
              &Pillar);
    EXPECT_EQ(ZorvMapStructures::FindProp(Usual, {Pillar.Location.X + 3001, Pillar.Location.Y, Pillar.Location.Z}),
              nullptr);
    EXPECT_EQ(ZorvMapStructures::FindProp("PersistentLevel.Balcony_Pillar_C_1", Pillar.Location), nullptr);
}

struct FCollapseCase
{
    const char* Name;
    std::vector<FSettingPair> Settings;
    float FloorDue;
    float WallDue;
};

void PrintTo(const FCollapseCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MapStructureCollapse : public ::testing::TestWithParam<FCollapseCase>
{
};

TEST_P(MapStructureCollapse, ThePillarsBalconyFallsInTwoWaves)
{
    const FCollapseCase& Case = GetParam();
    auto World = std::make_unique<UWorld>(std::nullopt);
    World->Options = RErederIzuravi(RErederIzuravi::FMap(Case.Settings.begin(), Case.Settings.end()));
    ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    State.Tick(10.0f);
    const FMapProp& Pillar = Named("Balcony_Pillar_C_1");
    const FMapProp& Floor = Named("Balcony_Floor_C_1");
    const FMapProp& Wall = Named("Balcony_Wall_C_1");
    FLogCapture Log;
    ZorvMapStructures::OnLevelActorDestroyed(*World, LiveOf(*World, Pillar), Pillar.Location, nullptr);
    ASSERT_EQ(State.PendingBreaks.size(), 2u);
    EXPECT_EQ(State.PendingBreaks[0].Index, Floor.Index);
    EXPECT_EQ(State.PendingBreaks[0].Path, Floor.CookedPath());
    EXPECT_NEAR(State.PendingBreaks[0].Due, 10.0f + Case.FloorDue, 1e-4f);
    EXPECT_EQ(State.PendingBreaks[1].Index, Wall.Index);
    EXPECT_NEAR(State.PendingBreaks[1].Due, 10.0f + Case.WallDue, 1e-4f);
    EXPECT_TRUE(Log.Contains("ZorvMapStructures: Balcony_Pillar_C_1 went - 2 structure piece(s) lost support, 0 "
                             "prop(s) hang on them; 2 scheduled over "));
    // The scheduled floor is no destroyed surface yet, but its shapes are left out of sweeps.
    const ZorvMapStructures::FBox FloorBox = ZorvMapStructures::BoxOf(Floor);
    // (A corner of the floor, away from the destroyed pillar's top.)
    EXPECT_FALSE(State.DestroyedSurfaceUnder(Floor.Location.X + 200, Floor.Location.Y + 100, FloorBox.Max.Z));
    const auto Shapes = State.DestroyedShapesNear(Floor.Location);
    ASSERT_TRUE(Shapes);
    for (const int32_t Instance : ZorvMapStructures::InstancesOf(Floor)) EXPECT_TRUE((*Shapes)(Instance));
    // Destroying it twice starts nothing more.
    ZorvMapStructures::OnLevelActorDestroyed(*World, LiveOf(*World, Pillar), Pillar.Location, nullptr);
    EXPECT_EQ(State.PendingBreaks.size(), 2u);
    // Both come due in one tick: both move to the destroyed set (no driver: no break).
    State.Tick(5000.0f);
    EXPECT_TRUE(State.PendingBreaks.empty());
    EXPECT_TRUE(State.Scheduled.empty());
    EXPECT_TRUE(State.Destroyed.contains(Floor.Index) && State.Destroyed.contains(Wall.Index));
    EXPECT_TRUE(State.DestroyedSurfaceUnder(Floor.Location.X + 200, Floor.Location.Y + 100, FloorBox.Max.Z + 384.0f));
    EXPECT_FALSE(State.DestroyedSurfaceUnder(Floor.Location.X + 200, Floor.Location.Y + 100, FloorBox.Max.Z + 385.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Timings, MapStructureCollapse,
    ::testing::Values(FCollapseCase{"Defaults", {}, 0.35f, 0.70f},
                      FCollapseCase{"NegativeStep", {{"STRUCTURAL_CASCADE_STEP", "-1"}}, 0.35f, 0.70f},
                      FCollapseCase{"NegativeDelay", {{"STRUCTURAL_COLLAPSE_DELAY", "-0.2"}}, -0.1f, -0.2f},
                      FCollapseCase{"GroupedStep", {{"STRUCTURAL_CASCADE_STEP", "1,000"}}, 1000.25f, 2000.5f}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MapStructureCollapseSettings, OffOrHeldNothingFalls)
{
    const FMapProp& Pillar = Named("Balcony_Pillar_C_1");
    {
        auto World = test::MakeWorldForTest({{"MAP_STRUCTURE_COLLAPSE", "0"}});
        ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        ZorvMapStructures::OnLevelActorDestroyed(*World, LiveOf(*World, Pillar), Pillar.Location, nullptr);
        EXPECT_TRUE(State.Destroyed.contains(Pillar.Index));
        EXPECT_TRUE(State.PendingBreaks.empty());
    }
    // The wall on the balcony rests on it only; a ground floor's walls stand
    // on the landscape, so destroying that floor brings nothing down.
    const FMapProp* Ground = nullptr;
    for (const FMapProp& Prop : ZorvMapProps::All())
        if (Prop.Kind == EMapPieceKind::Floor && Prop.Name.starts_with("PBWA_") &&
            (Ground == nullptr || Prop.Location.Z < Ground->Location.Z))
            Ground = &Prop;
    ASSERT_NE(Ground, nullptr);
    for (const char* Debug : {"1", "yes"})
    {
        auto World = test::MakeWorldForTest({{"MAP_STRUCTURE_DEBUG", Debug}});
        FLogCapture Log;
        ZorvMapStructures::OnLevelActorDestroyed(*World, LiveOf(*World, *Ground), Ground->Location, nullptr);
        EXPECT_TRUE(World->GetSubsystem<ZorvMapStructures>().PendingBreaks.empty());
        EXPECT_EQ(Log.Contains("ZorvMapStructures: " + Ground->Name + " went - everything around it still stands ("),
                  std::string_view(Debug) == "1");
    }
}

TEST(MapStructureCollapseSettings, AVendingMachineOnAFallingFloorHangsButNeverFalls)
{
    const FMapProp& Machine = Named("B_Orvane_VendingMachine_C_1");
    // The floor it stands on: the highest floor of its town under its pivot.
    const FMapProp* Under = nullptr;
    for (const FMapProp& P : ZorvMapProps::All())
    {
        if (P.Kind != EMapPieceKind::Floor || P.Package != Machine.Package) continue;
        const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(P);
        if (Machine.Location.X < Box.Min.X || Machine.Location.X > Box.Max.X || Machine.Location.Y < Box.Min.Y ||
            Machine.Location.Y > Box.Max.Y || Box.Max.Z > Machine.Location.Z)
            continue;
        if (Under == nullptr || Box.Max.Z > ZorvMapStructures::BoxOf(*Under).Max.Z) Under = &P;
    }
    ASSERT_NE(Under, nullptr);
    auto World = test::MakeWorldForTest();
    ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    FLogCapture Log;
    ZorvMapStructures::OnLevelActorDestroyed(*World, LiveOf(*World, *Under), Under->Location, nullptr);
    EXPECT_FALSE(State.Scheduled.contains(Machine.Index));
    size_t Hanging = 0;
    for (const ZorvMapStructures::FPendingBreak& Break : State.PendingBreaks)
    {
        EXPECT_NE(Break.Index, Machine.Index);
        Hanging += ZorvMapProps::All()[size_t(Break.Index)].IsStructural() ? 0 : 1;
    }
    // Counted among the props that hang on the floor, one more than were scheduled.
    EXPECT_TRUE(Log.Contains(" structure piece(s) lost support, " + std::to_string(Hanging + 1) +
                             " prop(s) hang on them; " + std::to_string(State.PendingBreaks.size()) + " scheduled over "))
        << Log.Text();
}

// The shapes a sweep leaves out: those of the props gone or falling in this
// match that the segment passes, and only in a world that has clients to
// see them gone. The combined sweep then passes through a broken floor.
TEST(MapPropFilter, TheShapesOfPropsGoneAlongTheSegmentAndOnlyWithClients)
{
    const FMapProp& Floor = Named("Balcony_Floor_C_1");
    const FMapProp& Wall = Named("Balcony_Wall_C_1");
    const FMapProp* Far = nullptr;
    for (const FMapProp& P : ZorvMapProps::All())
        if (FVector::DistSquared(P.Location, Floor.Location) > 1e8f) Far = &P;
    ASSERT_NE(Far, nullptr);
    const FVector Start = Floor.Location;
    const FVector End{Floor.Location.X + 100.0f, Floor.Location.Y, Floor.Location.Z};
    const float Margin = ZorvMapProps::PropMargin();
    enum class EWorld { NoDriver, NoClient, Client };
    const struct
    {
        const char* Label;
        EWorld Kind;
        const FMapProp* Destroyed;
        const FMapProp* Scheduled;
        bool bFilter;
    } Cases[] = {
        {"no driver", EWorld::NoDriver, &Floor, nullptr, false},
        {"a driver without clients", EWorld::NoClient, &Floor, nullptr, false},
        {"nothing gone", EWorld::Client, nullptr, nullptr, false},
        {"a prop gone far from the segment", EWorld::Client, Far, nullptr, false},
        {"the floor destroyed", EWorld::Client, &Floor, nullptr, true},
        {"the floor falling", EWorld::Client, nullptr, &Floor, true},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        std::unique_ptr<UWorld> World =
            Case.Kind == EWorld::NoDriver ? test::MakeWorldForTest() : test::MakeMatchTestWorld();
        if (Case.Kind == EWorld::Client) test::AddMatchPlayer(*World, 0);
        ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        if (Case.Destroyed != nullptr) State.Destroyed.insert(Case.Destroyed->Index);
        if (Case.Scheduled != nullptr) State.Scheduled.insert(Case.Scheduled->Index);
        const auto Filter = ZorvMapProps::DestroyedShapeFilter(*World, Start, End, Margin);
        ASSERT_EQ(Filter.has_value(), Case.bFilter);
        if (Filter)
        {
            for (const int32_t Instance : ZorvMapStructures::InstancesOf(Floor)) EXPECT_TRUE((*Filter)(Instance));
            for (const int32_t Instance : ZorvMapStructures::InstancesOf(Wall)) EXPECT_FALSE((*Filter)(Instance));
        }
        if (World->NetDriver) World->DisposeAsync().get();
    }

    // Straight down through a corner of the floor, away from its pillar.
    const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(Floor);
    const FVector Above{Floor.Location.X + 200.0f, Floor.Location.Y + 100.0f, Box.Max.Z + 100.0f};
    std::unique_ptr<UWorld> World = test::MakeMatchTestWorld();
    test::AddMatchPlayer(*World, 0);
    const FSweepHit Standing =
        FPhysicsWorld::SweepSphere(World.get(), nullptr, false, Above.X, Above.Y, Above.Z, 0, 0, -1000, 0);
    EXPECT_NEAR(Standing.Time * 1000.0f, 100.0f, 1.0f) << "the standing floor stops the sweep at its top";
    World->GetSubsystem<ZorvMapStructures>().Destroyed.insert(Floor.Index);
    const FSweepHit Broken =
        FPhysicsWorld::SweepSphere(World.get(), nullptr, false, Above.X, Above.Y, Above.Z, 0, 0, -1000, 0);
    EXPECT_GT(Broken.Time * 1000.0f, 100.0f + (Box.Max.Z - Box.Min.Z)) << "the broken floor's shape is passed";
    World->DisposeAsync().get();
}

// A client's shots at the balcony's pillar, by its object path as the client
// names it, break the pillar and bring the balcony and its wall down.
TEST(MapStructureCollapseByShots, ShootingThePillarBringsTheBalconyDown)
{
    const FMapProp& Pillar = Named("Balcony_Pillar_C_1");
    std::unique_ptr<UWorld> World = test::MakeMatchTestWorld();
    APlayerController* Shooter = test::AddMatchPlayer(*World, 0);
    ASSERT_TRUE(Shooter && Shooter->Pawn.Get());
    Shooter->NetConnection->VisibleLevelNames.insert(Pillar.Package);
    FHitResult Hit;
    Hit.ActorName = Pillar.CookedPath();
    Hit.ImpactPoint = Pillar.Location;
    bool bBroken = false;
    for (int Shot = 0; Shot < 100 && !bBroken; ++Shot)
    {
        ABuildingActor* Damaged = nullptr;
        bBroken = ZorvShots::DamageLevelActor(Shooter->PlayerState.Get(), Hit, Damaged);
    }
    EXPECT_TRUE(bBroken) << "the pillar never broke";
    const ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
    EXPECT_TRUE(State.Destroyed.contains(Pillar.Index));
    EXPECT_EQ(State.PendingBreaks.size(), 2u);
    World->DisposeAsync().get();
}

// A player piece that meets a standing map piece is anchored by it, as
// structural support asks: by the pieces' connectivity patterns when the
// player piece has its voxel points, by the boxes touching when those are
// switched off. The balcony's wall runs along X at yaw 0; its floor reaches
// north from its pivot, the middle of its south edge.
TEST(MapStructureAnchors, APlayerPieceMeetingAMapPieceIsAnchoredByIt)
{
    const FMapProp& Wall = Named("Balcony_Wall_C_1");
    const FMapProp& Floor = Named("Balcony_Floor_C_1");
    const FVector OnTheWall{Wall.Location.X, Wall.Location.Y, Wall.Location.Z + 384.0f};
    const FVector SouthOfTheFloor{Floor.Location.X, Floor.Location.Y - 512.0f, Floor.Location.Z};
    const struct
    {
        const char* Label;
        std::vector<FSettingPair> Settings;
        const char* Shape;
        FVector Pivot;
        float Yaw;
        const FMapProp* Gone;
        std::optional<std::string> Anchor;
    } Cases[] = {
        {"a wall on the wall's top", {}, "Solid", OnTheWall, 0.0f, nullptr, "map structure Balcony_Wall_C_1"},
        {"a floor on the floor's south edge", {}, "Floor", SouthOfTheFloor, 0.0f, nullptr,
         "map structure Balcony_Floor_C_1"},
        {"the same floor turned away from it", {}, "Floor", SouthOfTheFloor, 180.0f, nullptr, std::nullopt},
        {"a wall on the wall's top once the wall is gone", {}, "Solid", OnTheWall, 0.0f, &Wall, std::nullopt},
        {"MAP_STRUCTURE_ANCHORS 0", {{"MAP_STRUCTURE_ANCHORS", "0"}}, "Solid", OnTheWall, 0.0f, nullptr,
         std::nullopt},
        {"no voxel points: the boxes touch", {{"CONNECTIVITY_NATIVE", "0"}}, "Solid", OnTheWall, 0.0f, nullptr,
         "map structure Balcony_Wall_C_1"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        auto World = test::MakeWorldForTest();
        World->Options = RErederIzuravi(RErederIzuravi::FMap(Case.Settings.begin(), Case.Settings.end()));
        if (Case.Gone != nullptr) World->GetSubsystem<ZorvMapStructures>().Destroyed.insert(Case.Gone->Index);
        ABuildingActor* Piece = test::PlacePiece(*World, test::PiecePath("W", 1, Case.Shape), Case.Pivot, Case.Yaw);
        EXPECT_EQ(World->GetSubsystem<BuildingStructuralSupportSystem>().MapStructureAnchorOf(*Piece), Case.Anchor);
    }
}

TEST(MapStructureAnchors, StandingMapPiecesHoldWhatTouchesThem)
{
    const FMapProp& Wall = Named("Balcony_Wall_C_1");
    const ZorvMapStructures::FBox Box = ZorvMapStructures::BoxOf(Wall);
    // A box just above the wall's top.
    const FVector Min{Box.Min.X, Box.Min.Y, Box.Max.Z + 1};
    const FVector Max{Box.Max.X, Box.Max.Y, Box.Max.Z + 100};
    for (const char* Value : {"", "1", "0"})
    {
        auto World = test::MakeWorldForTest({{"MAP_STRUCTURE_ANCHORS", Value}});
        const ZorvMapStructures& State = World->GetSubsystem<ZorvMapStructures>();
        const auto Touching = State.AnchoringStructure(nullptr, nullptr, Min, Max);
        if (std::string_view(Value) == "0")
        {
            EXPECT_FALSE(Touching);
        }
        else
        {
            EXPECT_EQ(Touching, Wall.Name);
        }
        const std::vector<FVector> NoPoints;
        EXPECT_FALSE(State.AnchoringStructure(nullptr, &NoPoints, Min, Max));
        // Two voxel points on the wall's top hold it by the point rule.
        const std::vector<FVector> Points{{Wall.Location.X - 128, Wall.Location.Y, Box.Max.Z},
                                          {Wall.Location.X + 128, Wall.Location.Y, Box.Max.Z}};
        const auto ByPoints = State.AnchoringStructure(nullptr, &Points, Min, Max);
        EXPECT_EQ(ByPoints.has_value(), std::string_view(Value) != "0");
    }
}

} // namespace
} // namespace vorel
