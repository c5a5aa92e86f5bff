// Support cells and the piece registry: cells by floor and by ties to even,
// piece centroids and base locations, the neighbour orders, registration,
// the duplicate test and the walk around a point.

#include "TestKit/BuildingSupportTestKit.h"

#include "TestKit/WorldTestKit.h"

#include "Core/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vorel::BuildingSupportCellsTests
{
namespace
{

using FCell = FBuildingSupportCellIndex;

const std::string WoodWall = test::PiecePath("W", 1, "Solid");
const std::string WoodFloor = test::PiecePath("W", 1, "Floor");

TEST(BuildingSupportCells, RegistryCellsFloorAndStructuralCellsRoundTiesToEven)
{
    struct FCase
    {
        FVector Point;
        FCell Registry;
        FCell Structural;
    };
    const FCase Cases[] = {
        // Floor, not truncation.
        {{-1.0f, 0.0f, 0.0f}, {-1, 0, 0}, {-0, 0, 0}},
        {{511.9f, 512.0f, 383.9f}, {0, 1, 0}, {1, 1, 1}},
        {{-512.0f, -513.0f, -384.0f}, {-1, -2, -1}, {-1, -1, -1}},
        // Halves go to the even neighbour.
        {{256.0f, 0.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}},
        {{768.0f, 0.0f, 192.0f}, {1, 0, 0}, {2, 0, 0}},
        {{-256.0f, 1280.0f, 576.0f}, {-1, 2, 1}, {0, 2, 2}},
        // Anything a client sends still names a cell.
        {{std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -3.0e38f}, {0, 2147483520, -2147483647 - 1},
         {0, 2147483520, -2147483647 - 1}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Point.ToString());
        EXPECT_EQ(FCell::RegistryCellOf(Case.Point), Case.Registry);
        EXPECT_EQ(FCell::StructuralCellAt(Case.Point), Case.Structural);
    }
    EXPECT_EQ(FCell({1, -2, 3}).ToString(), "FBuildingSupportCellIndex { X = 1, Y = -2, Z = 3 }");
}

TEST(BuildingSupportCells, CentroidsPivotsAndBaseLocations)
{
    struct FCase
    {
        uint8_t Type;
        float Yaw;
        FVector Pivot;
        FVector Centroid;
    };
    const FCase Cases[] = {
        {1, 0.0f, {0, 0, 0}, {0, 256, 0}},
        {1, 90.0f, {0, 0, 0}, {-256, 0, 0}},
        {1, 180.0f, {0, 0, 0}, {0, -256, 0}},
        {6, 270.0f, {10, 20, 30}, {266, 20, 30}},
        {0, 0.0f, {5, 5, 5}, {5, 5, 197}},
        {0, 90.0f, {5, 5, 5}, {5, 5, 197}},
        {0, 45.0f, {5, 5, 5}, {5, 5, 197}},
        {5, 0.0f, {0, 0, 0}, {0, 256, 192}},
        {7, -90.0f, {0, 0, 0}, {256, 0, 192}},
        // c and s are rounded apart: yaw 45 gives c = s = 1.
        {1, 45.0f, {0, 0, 0}, {-256, 256, 0}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int(Case.Type) << " at " << Case.Yaw);
        EXPECT_EQ(FCell::CentroidOf(Case.Pivot, Case.Type, Case.Yaw), Case.Centroid);
        if (std::fmod(Case.Yaw, 90.0f) == 0.0f)
        {
            EXPECT_EQ(FCell::PivotForCentroid(Case.Centroid, Case.Type, Case.Yaw), Case.Pivot);
        }
    }
    EXPECT_EQ(FCell::BaseLocationOf({0, 0, 50}, 270.0f), (FVector{256, 0, 50}));
    EXPECT_EQ(FCell::BaseLocationOf({0, 0, 0}, 0.0f), (FVector{0, 256, 0}));
}

TEST(BuildingSupportCells, NeighboursComeDxOutermostDzInnermost)
{
    const FCell Centre{10, 20, 30};
    std::vector<FCell> Cells;
    for (const FCell& Cell : FCell::WithNeighbors(Centre)) Cells.push_back(Cell);
    ASSERT_EQ(Cells.size(), 27u);
    EXPECT_EQ(Cells[0], (FCell{9, 19, 29}));
    EXPECT_EQ(Cells[1], (FCell{9, 19, 30}));
    EXPECT_EQ(Cells[3], (FCell{9, 20, 29}));
    EXPECT_EQ(Cells[9], (FCell{10, 19, 29}));
    EXPECT_EQ(Cells[13], Centre);
    EXPECT_EQ(Cells[26], (FCell{11, 21, 31}));

    std::vector<FCell> Wide;
    for (const FCell& Cell : FCell::WithNeighbors(Centre, 2)) Wide.push_back(Cell);
    ASSERT_EQ(Wide.size(), 75u);
    EXPECT_EQ(Wide.front(), (FCell{8, 18, 29}));
    EXPECT_EQ(Wide[3], (FCell{8, 19, 29}));
    EXPECT_EQ(Wide[15], (FCell{9, 18, 29}));
    EXPECT_EQ(Wide[37], Centre);
    EXPECT_EQ(Wide.back(), (FCell{12, 22, 31}));
    EXPECT_EQ(FCell::WithNeighbors(Centre, 0).Num(), 3);
    EXPECT_EQ(FCell::WithNeighbors(Centre, -4).Num(), 3);
}

class BuildingRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        World = test::MakeWorldForTest();
        Support = &World->GetSubsystem<BuildingStructuralSupportSystem>();
    }
    void TearDown() override { Log::SetSilenced(false); }

    std::vector<ABuildingActor*> NearbyOf(const FVector& Point, const ABuildingActor* Except = nullptr)
    {
        std::vector<ABuildingActor*> Pieces;
        for (ABuildingActor* Piece : Support->Nearby(Point, Except)) Pieces.push_back(Piece);
        return Pieces;
    }

    std::unique_ptr<UWorld> World;
    BuildingStructuralSupportSystem* Support = nullptr;
};

TEST_F(BuildingRegistry, RegistersOnceFilesTheCellAndNeverRaisesAColumnFloor)
{
    ABuildingActor* High = test::SpawnPiece(*World, WoodFloor, {100, 100, 400});
    ABuildingActor* Low = test::SpawnPiece(*World, WoodFloor, {200, 200, 100});
    Support->Register(*High, false, true);
    Support->Register(*Low, false, true);
    Support->Register(*High, false, true);
    EXPECT_EQ(Support->Registered.Num(), 2u);
    EXPECT_EQ(High->SupportCell, (FCell{0, 0, 1}));
    EXPECT_EQ(Support->Cells.at(FCell{0, 0, 1}), (std::vector<ABuildingActor*>{High}));
    EXPECT_EQ(Support->ColumnFloors.at({0, 0}), 100.0f);
    EXPECT_FALSE(Support->SupportDirty) << "a new piece takes support from nobody";

    EXPECT_TRUE(Support->Unregister(*Low));
    EXPECT_FALSE(Support->Unregister(*Low));
    EXPECT_EQ(Support->ColumnFloors.at({0, 0}), 100.0f);
    EXPECT_TRUE(Support->SupportDirty);
    EXPECT_EQ(Support->RemovedSinceRecheck.size(), 1u);
    EXPECT_FALSE(Support->Cells.contains(FCell{0, 0, 0})) << "an emptied bucket goes";
}

TEST_F(BuildingRegistry, RegisteredKeepsRegistrationOrderAcrossRemovals)
{
    std::vector<ABuildingActor*> Pieces;
    for (int Index = 0; Index < 100; ++Index)
        Pieces.push_back(test::PlacePiece(*World, WoodFloor, {float(Index) * 600.0f, 0, 0}));
    // Enough removals that the holes are closed on the way.
    for (int Index = 0; Index < 100; ++Index)
        if (Index % 3 != 1) Support->Unregister(*Pieces[size_t(Index)]);
    Support->Register(*Pieces[0], false, true);
    std::vector<ABuildingActor*> Expected;
    for (int Index = 0; Index < 100; ++Index)
        if (Index % 3 == 1) Expected.push_back(Pieces[size_t(Index)]);
    Expected.push_back(Pieces[0]);
    EXPECT_EQ(std::vector<ABuildingActor*>(Support->Registered.begin(), Support->Registered.end()), Expected);
}

TEST_F(BuildingRegistry, StartingConstructionRampsThePiece)
{
    ABuildingActor* Wall = test::SpawnPiece(*World, WoodWall, {0, 0, 0});
    Support->Register(*Wall, true, false);
    EXPECT_TRUE(Wall->bUnderConstruction);
    ASSERT_EQ(Support->Constructing.size(), 1u);
    EXPECT_EQ(Support->Constructing[0].Get(), Wall);
}

TEST_F(BuildingRegistry, FindAtMatchesCentroidsWithinTwoUnitsOfOneType)
{
    ABuildingActor* Floor = test::PlacePiece(*World, WoodFloor, {1000, 1000, 0}, 90.0f);
    ABuildingActor* Wall = test::PlacePiece(*World, WoodWall, {1000, 1000, 0});
    struct FCase
    {
        const char* What;
        FVector Location;
        uint8_t Type;
        float Yaw;
        ABuildingActor* Expected;
    };
    const FCase Cases[] = {
        {"the same floor", {1000, 1000, 0}, 1, 90.0f, Floor},
        {"2 units off on every axis", {1002, 998, 2}, 1, 90.0f, Floor},
        {"2.5 units off on one axis", {1000, 1000, 2.5f}, 1, 90.0f, nullptr},
        {"the same centroid from another pivot", {744, 744, 0}, 1, 0.0f, Floor},
        {"a wall there", {1000, 1000, 0}, 0, 0.0f, Wall},
        {"a stair there", {1000, 1000, 0}, 5, 90.0f, nullptr},
        {"far away", {5000, 1000, 0}, 1, 90.0f, nullptr},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(Support->FindAt(Case.Location, Case.Type, Case.Yaw), Case.Expected) << Case.What;
    Floor->bDestroyed = true;
    EXPECT_EQ(Support->FindAt({1000, 1000, 0}, 1, 90.0f), nullptr) << "a destroyed piece";
}

TEST_F(BuildingRegistry, NearbyWalksTheTwentySevenCellsInOrder)
{
    ABuildingActor* Centre = test::PlacePiece(*World, WoodFloor, {100, 100, 100});
    ABuildingActor* First = test::PlacePiece(*World, WoodFloor, {-100, -100, -100});
    ABuildingActor* Last = test::PlacePiece(*World, WoodFloor, {1000, 1000, 500});
    ABuildingActor* Second = test::PlacePiece(*World, WoodFloor, {110, 100, 100});
    ABuildingActor* Far = test::PlacePiece(*World, WoodFloor, {1100, 100, 100});
    EXPECT_EQ(NearbyOf({200, 200, 200}), (std::vector<ABuildingActor*>{First, Centre, Second, Last}));
    EXPECT_EQ(NearbyOf({200, 200, 200}, Centre), (std::vector<ABuildingActor*>{First, Second, Last}));
    Second->bDestroyed = true;
    EXPECT_EQ(NearbyOf({200, 200, 200}), (std::vector<ABuildingActor*>{First, Centre, Last}));
    Support->Unregister(*Centre);
    Support->Unregister(*Second);
    EXPECT_FALSE(Support->Cells.contains(FCell{0, 0, 0}));
    EXPECT_EQ(NearbyOf({200, 200, 200}), (std::vector<ABuildingActor*>{First, Last}));
    EXPECT_EQ(NearbyOf({1200, 200, 200}), (std::vector<ABuildingActor*>{Last, Far}));
    EXPECT_TRUE(NearbyOf({-5000, 0, 0}).empty());
}

TEST_F(BuildingRegistry, ChangingTheRegistryDuringAWalkFailsLoudly)
{
    test::PlacePiece(*World, WoodFloor, {100, 100, 100});
    test::PlacePiece(*World, WoodFloor, {120, 100, 100});
    EXPECT_THROW(
        {
            for (ABuildingActor* Piece : Support->Nearby({100, 100, 100}, nullptr)) Support->Unregister(*Piece);
        },
        std::logic_error);
}

TEST_F(BuildingRegistry, AStructuralCellComesFromTheBaseLocation)
{
    ABuildingActor* Floor = test::PlacePiece(*World, WoodFloor, {256, -256, 0});
    EXPECT_EQ(BuildingStructuralSupportSystem::StructuralCellOf(*Floor), (FCell{0, 0, 0}));
    Floor->Location = FVector{768, -256, 0};
    EXPECT_EQ(BuildingStructuralSupportSystem::StructuralCellOf(*Floor), (FCell{2, 0, 0}));
    Floor->Rotation.Yaw = 270.0f;
    Floor->Location = FVector{0, 0, 0};
    EXPECT_EQ(BuildingStructuralSupportSystem::StructuralCellOf(*Floor), (FCell{0, 0, 0}));
}

TEST_F(BuildingRegistry, ADestroyedActorLeavesTheRegistry)
{
    ABuildingActor* Wall = test::PlacePiece(*World, WoodWall, {0, 0, 0});
    Wall->Destroy();
    EXPECT_FALSE(Support->Registered.Contains(Wall));
    EXPECT_TRUE(Support->Cells.empty());
}

} // namespace
} // namespace vorel::BuildingSupportCellsTests
