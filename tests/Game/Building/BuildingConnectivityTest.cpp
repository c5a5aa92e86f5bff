// Connectivity patterns: the generated tables, expansion, the point maps and
// their order, shared points across cells, occupancy and the native
// placement.

#include "Game/Building/BuildingClassHandles.h"
#include "Game/Building/Shapes/ZorvBuildingConnectivity.h"
#include "Game/Building/Shapes/ZorvBuildingHulls.h"
#include "Game/Building/ZorvBuildingAttributes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vorel::BuildingConnectivityTests
{
namespace
{

using C = ZorvBuildingConnectivity;
using FPoint = std::tuple<int, int, int>;

FVoxelSet SetOf(std::initializer_list<FPoint> Points)
{
    FVoxelSet Set = 0;
    for (const auto& [X, Y, Z] : Points) Set |= FVoxelSet(1) << (X + 5 * Y + 25 * Z);
    return Set;
}

std::set<FPoint> PointsOf(FVoxelSet Set)
{
    std::set<FPoint> Points;
    for (int Index = 0; Index < 128; ++Index)
        if ((Set >> Index) & 1) Points.insert({Index % 5, (Index / 5) % 5, Index / 25});
    return Points;
}

// The points of a face x = X, y = Y (or -1 for any).
bool AllOnFace(FVoxelSet Set, int X, int Y)
{
    for (const auto& [PX, PY, PZ] : PointsOf(Set))
        if ((X >= 0 && PX != X) || (Y >= 0 && PY != Y)) return false;
    return Set != 0;
}

const FConnectivityCube SolidMasks{0b11111100011000111111, 0b10000100001000010000, 0, 0b1000010000100001,
                                   0b11111u << 20, 0b11111u << 20};

TEST(BuildingConnectivityTables, CountsAndTellingPatterns)
{
    ASSERT_EQ(GConnectivityPatternCount, 65u);
    ASSERT_EQ(GConnectivityClassCount, 321u);
    EXPECT_EQ(C::PatternCount(), 65u) << "pattern names differ ignoring case";
    EXPECT_EQ(C::ClassCount(), 321u) << "class names differ ignoring case";
    std::set<std::string> Used;
    for (size_t Index = 0; Index < GConnectivityClassCount; ++Index)
    {
        Used.insert(GConnectivityClasses[Index].PatternName);
        EXPECT_TRUE(C::For(GConnectivityClasses[Index].ClassName)) << GConnectivityClasses[Index].ClassName;
    }
    EXPECT_EQ(Used.size(), 32u);
    for (size_t Index = 0; Index < GConnectivityPatternCount; ++Index)
    {
        const FConnectivityPatternSource& Row = GConnectivityPatterns[Index];
        EXPECT_TRUE(std::string_view(Row.Name).starts_with("EMP_")) << Row.Name;
        EXPECT_NE(C::Expand(Row.Cube), 0u) << Row.Name;
    }
    EXPECT_EQ(C::Pattern("EMP_Solid"), SolidMasks);
    const FConnectivityCube Floor{0b11111u << 15, 0b11111u << 15, 0b11111u << 15, 0b11111u << 15, 0,
                                  0b1111110001101011000111111};
    EXPECT_EQ(C::Pattern("EMP_Floor"), Floor);
    EXPECT_EQ(C::For("PBWA_W1_Solid_C"), SolidMasks);
    EXPECT_EQ(C::For("pbwa_w1_solid_c"), SolidMasks) << "class names ignore case";
    EXPECT_FALSE(C::For("EMP_Solid")) << "a pattern name is no class";
    EXPECT_EQ(SolidMasks.ToString(),
              "FConnectivityCube { Front = 1033791, Left = 541200, Back = 0, Right = 33825, Upper = 32505856, "
              "Lower = 32505856 }");
}

TEST(BuildingConnectivityTables, EveryMaterialsFirstLevelPiecesHaveEveryTable)
{
    for (const char* Material : {"Wood", "Stone", "Metal"})
        for (const char* Shape : {"Wall", "Floor", "Stair", "Roof"})
        {
            const std::string Piece = std::string(Material) + ":" + Shape;
            const std::optional<std::string> Path = FBuildingClassHandleTable::ResolvePath(Piece);
            ASSERT_TRUE(Path) << Piece;
            const std::string Short = Path->substr(Path->rfind('.') + 1);
            SCOPED_TRACE(Short);
            EXPECT_NE(ZorvBuildingAttributes::Find(Short), nullptr);
            EXPECT_TRUE(ZorvBuildingHulls::For(Short).Found);
            EXPECT_TRUE(C::For(Short));
        }
}

TEST(BuildingConnectivity, ExpansionPutsTheWallOnAFaceAndTheFloorOnTheBottom)
{
    const FVoxelSet Wall = C::Expand(SolidMasks);
    EXPECT_EQ(PointsOf(Wall).size(), 14u);
    EXPECT_TRUE(AllOnFace(Wall, 4, -1));
    const FVoxelSet Floor = C::Expand(*C::Pattern("EMP_Floor"));
    EXPECT_EQ(PointsOf(Floor).size(), 17u);
    EXPECT_TRUE(PointsOf(Floor).contains({2, 2, 0}));
    for (const auto& [X, Y, Z] : PointsOf(Floor)) EXPECT_EQ(Z, 0);
    // The native frame exchanges X and Y.
    EXPECT_TRUE(AllOnFace(C::ExpandNative(SolidMasks), -1, 4));
}

TEST(BuildingConnectivity, PointMapsAndTheirOrder)
{
    const FVoxelSet Wall = C::Expand(SolidMasks);
    const FVoxelSet Odd = SetOf({{0, 0, 0}, {1, 3, 2}, {4, 1, 3}});
    for (const FVoxelSet Set : {Wall, Odd})
    {
        EXPECT_EQ(C::Rotate90(C::Rotate90(C::Rotate90(C::Rotate90(Set)))), Set);
        EXPECT_EQ(C::RotateNative(C::RotateNative(C::RotateNative(C::RotateNative(Set)))), Set);
        EXPECT_EQ(C::Mirror(C::Mirror(Set)), Set);
        EXPECT_EQ(C::MirrorNative(C::MirrorNative(Set)), Set);
    }
    EXPECT_EQ(C::Mirror(Wall), Wall);
    EXPECT_TRUE(AllOnFace(C::Rotate90(C::Mirror(Wall)), -1, 4));
    EXPECT_TRUE(AllOnFace(C::Mirror(C::Rotate90(Wall)), -1, 0));
    EXPECT_EQ(C::VoxelsFor("PBWA_W1_Solid_C", true, 90.0f).Voxels, C::Rotate90(C::Mirror(Wall)));
    // An asymmetric piece shows the order too.
    const FVoxelSet Door = C::Expand(*C::For("PBWA_W1_DoorS_C"));
    EXPECT_EQ(C::VoxelsFor("PBWA_W1_DoorS_C", true, 90.0f).Voxels, C::Rotate90(C::Mirror(Door)));
    EXPECT_NE(C::Rotate90(C::Mirror(Door)), C::Mirror(C::Rotate90(Door)));
}

TEST(BuildingConnectivity, QuarterTurnsOfAYaw)
{
    struct FCase
    {
        float Yaw;
        int32_t Turns;
    };
    const FCase Cases[] = {{0, 0}, {44, 0}, {45, 0}, {46, 1}, {135, 2}, {225, 2}, {-90, 3}, {270, 3}, {360, 0},
                           {-45, 0}, {-135, 2}, {3.0e38f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const FCase& Case : Cases) EXPECT_EQ(C::QuarterTurnsOf(Case.Yaw), Case.Turns) << Case.Yaw;
    EXPECT_EQ(C::VoxelsFor("PBWA_W1_DoorS_C", false, -90.0f), C::VoxelsFor("PBWA_W1_DoorS_C", false, 270.0f));
    EXPECT_EQ(C::VoxelsFor("PBWA_W1_DoorS_C", false, 45.0f), C::VoxelsFor("PBWA_W1_DoorS_C", false, 0.0f));
    EXPECT_FALSE(C::VoxelsFor("PBWA_W1_CornerWall_C", false, 0.0f).Found) << "a corner wall has no pattern";
    EXPECT_EQ(C::VoxelsFor("nothing", false, 0.0f), FConnectivityVoxels{});
}

TEST(BuildingConnectivity, PiecesTouchOnTwoSharedPoints)
{
    const FVoxelSet Wall = C::Expand(SolidMasks);
    struct FCase
    {
        const char* What;
        int32_t DX, DY, DZ;
        int32_t Shared;
        bool bConnected;
    };
    const FCase Cases[] = {
        {"the same cell", 0, 0, 0, 14, true},
        {"neighbours along Y: the common vertical edge", 0, 1, 0, 4, true},
        {"one storey up: the top edge", 0, 0, 1, 5, true},
        {"up and along Y: a single corner", 0, 1, 1, 1, false},
        {"neighbours along X: the other face is empty", 1, 0, 0, 0, false},
        {"two cells apart", 0, 2, 0, 0, false},
        {"two cells apart the other way", -2, 0, 0, 0, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(C::SharedVoxels(Wall, Wall, Case.DX, Case.DY, Case.DZ), Case.Shared);
        EXPECT_EQ(C::AreConnected("PBWA_W1_Solid_C", false, "PBWA_M3_Solid_C", false, Case.DX, Case.DY, Case.DZ,
                                  0.0f, 0.0f),
                  (FConnectivityAnswer{true, Case.bConnected}));
    }
    const FVoxelSet Full = ~FVoxelSet(0) >> 28;
    EXPECT_EQ(C::SharedVoxels(Full, Full, 2, 0, 0), 0);
    EXPECT_EQ(C::SharedVoxels(SetOf({{4, 4, 3}}), SetOf({{0, 0, 0}}), 1, 1, 1), 1);
    EXPECT_EQ(C::AreConnected("PBWA_W1_Solid_C", false, "no such class", false, 0, 0, 0, 0.0f, 0.0f),
              FConnectivityAnswer{});
}

TEST(BuildingConnectivity, Occupancy)
{
    EXPECT_EQ(C::Occupancy(C::Expand(SolidMasks)), "+X");
    EXPECT_EQ(C::Occupancy(C::Expand(*C::Pattern("EMP_Floor"))), "centre");
    EXPECT_EQ(C::Occupancy(0), "empty");
    EXPECT_EQ(C::Occupancy(C::Mirror(C::Rotate90(C::Expand(SolidMasks)))), "-Y");
    EXPECT_EQ(C::Occupancy(C::Rotate90(C::Rotate90(C::Expand(SolidMasks)))), "-X");
    EXPECT_EQ(C::Occupancy(C::Rotate90(C::Expand(SolidMasks))), "+Y");
}

TEST(BuildingConnectivity, NativeKeysAndPlacements)
{
    EXPECT_TRUE(C::NativeBits("EMP_Solid", 0, false).Found) << "a pattern by name";
    EXPECT_FALSE(C::NativeBits("emp_Solid", 0, false).Found) << "the prefix is exact; then it is a class name";
    EXPECT_TRUE(C::NativeBits("PBWA_S2_Floor_C", 0, false).Found);
    EXPECT_EQ(C::NativeBits("EMP_Map_Beam", 5, false), C::NativeBits("EMP_Map_Beam", 1, false));
    EXPECT_EQ(C::NativeBits("EMP_Map_Beam", -3, true), C::NativeBits("EMP_Map_Beam", 0, true));

    // A wall at the middle of a cell edge along X: side 0, the cell whose
    // low-Y edge it stands on.
    const FNativePlacement Edge = C::NativePlacement("PBWA_W1_Solid_C", 0, {256, 0, 0}, false, 0.0f);
    EXPECT_EQ(Edge, (FNativePlacement{true, 0, 0, 0, C::NativeBits("PBWA_W1_Solid_C", 1, false).Voxels}));
    const FNativePlacement Side = C::NativePlacement("PBWA_W1_Solid_C", 0, {512, 200, 400}, false, 90.0f);
    EXPECT_EQ(Side, (FNativePlacement{true, 1, 0, 1, C::NativeBits("PBWA_W1_Solid_C", 0, true).Voxels}));
    EXPECT_FALSE(C::NativePlacement("PBWA_W1_Solid_C", 2, {0, 0, 0}, false, 0.0f).Found) << "corners have none";
    EXPECT_FALSE(C::NativePlacement("nothing", 1, {0, 0, 0}, false, 0.0f).Found);

    // Floors one cell apart along X share their common edge.
    EXPECT_EQ(C::AreConnectedNative("PBWA_W1_Floor_C", 1, {0, 0, 0}, false, "PBWA_W1_Floor_C", 1, {512, 0, 0}, false,
                                    0.0f, 0.0f),
              (FConnectivityAnswer{true, true}));
    EXPECT_EQ(C::AreConnectedNative("PBWA_W1_Floor_C", 1, {0, 0, 0}, false, "PBWA_W1_Floor_C", 1, {1024, 0, 0}, false,
                                    0.0f, 0.0f),
              (FConnectivityAnswer{true, false}));
    EXPECT_EQ(C::AreConnectedNative("PBWA_W1_Floor_C", 1, {0, 0, 0}, false, "nothing", 1, {512, 0, 0}, false, 0.0f,
                                    0.0f),
              FConnectivityAnswer{});

    EXPECT_EQ(C::NativeVoxelPoints("nothing", 1, {0, 0, 0}, false, 0.0f), std::nullopt) << "no list at all";
    const std::optional<std::vector<FVector>> Points = C::NativeVoxelPoints("PBWA_W1_Floor_C", 1, {0, 0, 0}, false, 0.0f);
    ASSERT_TRUE(Points);
    ASSERT_EQ(Points->size(), 17u);
    // The base (0, 256, 0) lies in cell (0, 1, 0); points come z, then y, then x.
    EXPECT_EQ(Points->front(), (FVector{0, 512, 0}));
    EXPECT_EQ((*Points)[1], (FVector{128, 512, 0}));
    EXPECT_EQ(Points->back(), (FVector{512, 1024, 0}));
}

} // namespace
} // namespace vorel::BuildingConnectivityTests
