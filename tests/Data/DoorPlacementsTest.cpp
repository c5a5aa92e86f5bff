// The placements of the map's walls: the compiled table against every count
// and domain of its make-up, Nearest and SideOf as a map door uses them, the
// door normal offset's parse, and the walk over the three columns.

#include "Core/ErederIzuravi.h"
#include "Data/DataSettings.h"
#include "Data/DoorPlacements.h"
#include "Data/MapWalls.h"
#include "Game/Building/MapDoors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorel::DoorPlacementsTests
{
namespace
{

using FRow = ZorvDoorPlacements::FWallRow;

std::string Lowered(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
        if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
    return Out;
}

bool SameBits(float A, float B) { return std::bit_cast<uint32_t>(A) == std::bit_cast<uint32_t>(B); }

// ---- The compiled table -----------------------------------------------------------------------

TEST(DoorPlacementTable, HoldsTheMapsWallsInTheirDomains)
{
    const ZorvDoorPlacements::FTable& Table = ZorvDoorPlacements::Table();
    ASSERT_EQ(Table.Rows.size(), 17278u);
    ASSERT_EQ(Table.Classes.size(), Table.Rows.size());
    ASSERT_EQ(Table.Scales.size(), 3 * Table.Rows.size());

    // Names: sorted with letters lowered, 10,908 of them, 2,640 repeated (9,010
    // rows, at most 83 of one), each the actor name of a wall key.
    std::set<std::string> KeyActors;
    for (const std::string_view Key : ZorvMapWalls::KeyList()) KeyActors.emplace(Key.substr(Key.find('.') + 1));
    std::map<std::string, size_t> Rows;
    std::set<std::string_view> Ended;
    static const std::regex NameChars("[A-Za-z0-9_-]{7,46}");
    for (size_t I = 0; I < Table.Rows.size(); ++I)
    {
        const FRow& Row = Table.Rows[I];
        ++Rows[std::string(Row.Name)];
        EXPECT_TRUE(std::regex_match(std::string(Row.Name), NameChars)) << Row.Name;
        EXPECT_TRUE(KeyActors.contains(std::string(Row.Name))) << Row.Name << " is no wall key's actor";
        if (I == 0) continue;
        EXPECT_LE(Lowered(Table.Rows[I - 1].Name), Lowered(Row.Name)) << "row " << I;
        // The rows of one name stand together.
        if (Table.Rows[I - 1].Name != Row.Name)
        {
            Ended.insert(Table.Rows[I - 1].Name);
            EXPECT_FALSE(Ended.contains(Row.Name)) << Row.Name << " again at row " << I;
        }
    }
    size_t Repeated = 0, RepeatedRows = 0, Most = 0;
    for (const auto& [Name, Count] : Rows)
    {
        Repeated += Count > 1;
        RepeatedRows += Count > 1 ? Count : 0;
        Most = std::max(Most, Count);
    }
    EXPECT_EQ(Rows.size(), 10908u);
    EXPECT_EQ(Repeated, 2640u);
    EXPECT_EQ(RepeatedRows, 9010u);
    EXPECT_EQ(Most, 83u);

    // Rows equal in every field: 123 pairs.
    size_t Pairs = 0;
    for (size_t I = 0; I < Table.Rows.size(); ++I)
        for (size_t J = I + 1; J < Table.Rows.size() && Table.Rows[J].Name == Table.Rows[I].Name; ++J)
        {
            const FRow& A = Table.Rows[I];
            const FRow& B = Table.Rows[J];
            Pairs += SameBits(A.X, B.X) && SameBits(A.Y, B.Y) && SameBits(A.Z, B.Z) && SameBits(A.Yaw, B.Yaw) &&
                     A.bMirrored == B.bMirrored;
        }
    EXPECT_EQ(Pairs, 123u);

    // Places: whole numbers, 20 negative zeros, the ranges, 17,068 on the
    // grid's cell edge middles, 210 off by 1 to 256 (157 by 1).
    size_t NegativeZeros = 0, Off = 0, OffByOne = 0;
    float Lo[3] = {1e30f, 1e30f, 1e30f}, Hi[3] = {-1e30f, -1e30f, -1e30f};
    std::map<uint32_t, size_t> Yaws;
    const auto Residue = [](float V, float Want, float Modulus) {
        const float R = std::fmod(std::fmod(V - Want, Modulus) + Modulus, Modulus);
        return std::min(R, Modulus - R);
    };
    for (const FRow& Row : Table.Rows)
    {
        const float V[3] = {Row.X, Row.Y, Row.Z};
        for (int A = 0; A < 3; ++A)
        {
            EXPECT_EQ(std::nearbyint(V[A]), V[A]) << Row.ToString();
            NegativeZeros += V[A] == 0.0f && std::signbit(V[A]);
            Lo[A] = std::min(Lo[A], V[A]);
            Hi[A] = std::max(Hi[A], V[A]);
        }
        ++Yaws[std::bit_cast<uint32_t>(Row.Yaw)];
        const bool bOdd = int(std::fabs(Row.Yaw) / 90.0f) % 2 == 1;
        const float By = std::max({Residue(Row.X, bOdd ? 256.0f : 0.0f, 512.0f),
                                   Residue(Row.Y, bOdd ? 0.0f : 256.0f, 512.0f), Residue(Row.Z, 0.0f, 384.0f)});
        if (By == 0.0f) continue;
        ++Off;
        OffByOne += By == 1.0f;
        EXPECT_LE(By, 256.0f) << Row.ToString();
    }
    EXPECT_EQ(NegativeZeros, 20u);
    EXPECT_EQ(Off, 210u);
    EXPECT_EQ(OffByOne, 157u);
    EXPECT_EQ(Lo[0], -137984.0f);
    EXPECT_EQ(Hi[0], 140032.0f);
    EXPECT_EQ(Lo[1], -140544.0f);
    EXPECT_EQ(Hi[1], 93952.0f);
    EXPECT_EQ(Lo[2], -3072.0f);
    EXPECT_EQ(Hi[2], 13824.0f);
    const std::pair<float, size_t> WantedYaws[] = {
        {90.0f, 3418}, {-90.0f, 3234}, {0.0f, 2542}, {-180.0f, 2004}, {180.0f, 1994}, {-0.0f, 1496}, {270.0f, 1026},
        {-270.0f, 870}, {360.0f, 410}, {450.0f, 114}, {-360.0f, 84}, {540.0f, 43}, {630.0f, 20}, {720.0f, 12},
        {-450.0f, 11}};
    EXPECT_EQ(Yaws.size(), std::size(WantedYaws));
    for (const auto& [Yaw, Count] : WantedYaws) EXPECT_EQ(Yaws[std::bit_cast<uint32_t>(Yaw)], Count) << Yaw;

    // Mirrored exactly where the scales' product is negative; the scales' and
    // the classes' domains; the rows of the classes with a door.
    size_t Mirrored = 0, NegativeX = 0, NegativeY = 0, DoorRows = 0;
    std::map<float, size_t> Scales;
    float ZLo = 1e30f, ZHi = -1e30f;
    std::set<std::string_view> DoorClasses;
    for (const ZorvMapDoors::FDoorShape& Shape : ZorvMapDoors::Shapes()) DoorClasses.insert(Shape.Class);
    std::set<std::string_view> Classes;
    for (size_t I = 0; I < Table.Rows.size(); ++I)
    {
        const float SX = Table.Scales[3 * I], SY = Table.Scales[3 * I + 1], SZ = Table.Scales[3 * I + 2];
        EXPECT_EQ(Table.Rows[I].bMirrored, SX * SY * SZ < 0.0f) << Table.Rows[I].ToString();
        Mirrored += Table.Rows[I].bMirrored;
        NegativeX += SX < 0.0f;
        NegativeY += SY < 0.0f;
        ZLo = std::min(ZLo, SZ);
        ZHi = std::max(ZHi, SZ);
        for (const float S : {SX, SY, SZ}) ++Scales[S];
        Classes.insert(Table.Classes[I]);
        EXPECT_TRUE(Table.Classes[I].ends_with("_C")) << Table.Classes[I];
        DoorRows += DoorClasses.contains(Table.Classes[I]);
    }
    EXPECT_EQ(Mirrored, 2452u);
    EXPECT_EQ(NegativeX, 2393u);
    EXPECT_EQ(NegativeY, 75u);
    EXPECT_EQ(ZLo, 0.1f);
    EXPECT_EQ(ZHi, 1.31f);
    EXPECT_EQ(Scales.size(), 45u);
    EXPECT_EQ(Scales.begin()->first, -1.06f);
    EXPECT_EQ(Scales.rbegin()->first, 5.0f);
    EXPECT_EQ(Scales[1.0f], 48767u);
    EXPECT_EQ(Scales[-1.0f], 2466u);
    EXPECT_EQ(Classes.size(), 516u);
    EXPECT_EQ(DoorRows, 952u);
}

// ---- Nearest -------------------------------------------------------------------------------------

TEST(DoorPlacementTable, NearestTakesTheNearestRowOfTheNameInThreeDimensions)
{
    const FRow Rows[] = {
        {"Wall_Door_1", 0.0f, 0.0f, 0.0f, 90.0f, false},
        {"Wall_Door_1", 1000.0f, 0.0f, 0.0f, 180.0f, true},
        {"Wall_Door_1", 0.0f, 0.0f, 1000.0f, 270.0f, false},
        {"Wall_Twin_2", 100.0f, 0.0f, 0.0f, 0.0f, false},
        {"Wall_Twin_2", -100.0f, 0.0f, 0.0f, 90.0f, true},
    };
    const struct
    {
        const char* Name;
        FVector Point;
        ZorvDoorPlacements::FNearest Want;
    } Cases[] = {
        {"Wall_Door_1", {900.0f, 0.0f, 0.0f}, {true, FVector{1000.0f, 0.0f, 0.0f}, 180.0f, true}},
        {"wall_door_1", {10.0f, 0.0f, 0.0f}, {true, FVector{0.0f, 0.0f, 0.0f}, 90.0f, false}},
        // Nearer in Z than in X: three dimensions count.
        {"WALL_DOOR_1", {500.0f, 0.0f, 900.0f}, {true, FVector{0.0f, 0.0f, 1000.0f}, 270.0f, false}},
        // Equally near: the earlier row.
        {"Wall_Twin_2", {0.0f, 0.0f, 0.0f}, {true, FVector{100.0f, 0.0f, 0.0f}, 0.0f, false}},
        {"Wall_None_3", {0.0f, 0.0f, 0.0f}, {}},
        {"", {0.0f, 0.0f, 0.0f}, {}},
        // Every squared distance overflows: nothing is found.
        {"Wall_Door_1", {3e19f, 3e19f, 3e19f}, {}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ZorvDoorPlacements::NearestIn(Rows, Case.Name, Case.Point), Case.Want) << Case.Name;

    // The compiled table: a row's own name finds it, a far point nothing.
    const FRow& First = ZorvDoorPlacements::Rows().front();
    const ZorvDoorPlacements::FNearest Found =
        ZorvDoorPlacements::Nearest(Lowered(First.Name), FVector{First.X, First.Y, First.Z});
    ASSERT_TRUE(Found.bFound);
    EXPECT_EQ(*Found.Location, (FVector{First.X, First.Y, First.Z}));
    EXPECT_FALSE(ZorvDoorPlacements::Nearest(First.Name, FVector{1e20f, 1e20f, 1e20f}).bFound);
    // The location is a copy: the table keeps its row.
    ZorvDoorPlacements::FNearest Copy = Found;
    Copy.Location->X += 1.0f;
    EXPECT_EQ(ZorvDoorPlacements::Rows().front().X, First.X);
}

// ---- SideOf ------------------------------------------------------------------------------------

TEST(DoorPlacementTable, SideOfFollowsTheFloat32Rule)
{
    const struct
    {
        bool bMirrored;
        float Yaw;
        float Heading;
        float Side;
    } Cases[] = {
        {false, 0.0f, 90.0f, 1.0f},   {false, 0.0f, -90.0f, -1.0f}, {true, 0.0f, 90.0f, -1.0f},
        {false, 270.0f, 0.0f, 1.0f},  {false, 720.0f, 90.0f, 1.0f},
        // Along the wall: the float32 cosine of ±π/2 is slightly negative.
        {false, 0.0f, 0.0f, -1.0f},   {false, 0.0f, 180.0f, -1.0f}, {false, -0.0f, 0.0f, -1.0f},
        {true, 0.0f, 0.0f, 1.0f},     {false, 0.0f, 270.0f, -1.0f},
        // A heading that is not a number counts as behind.
        {false, 0.0f, std::nanf(""), -1.0f},
    };
    for (const auto& Case : Cases)
    {
        const float Side = ZorvDoorPlacements::SideOf(Case.bMirrored, Case.Yaw, Case.Heading, 90.0f);
        EXPECT_TRUE(SameBits(Side, Case.Side)) << Case.bMirrored << " " << Case.Yaw << " " << Case.Heading << ": " << Side;
    }
    EXPECT_EQ(ZorvDoorPlacements::SideOf(false, 0.0f, 90.0f, 0.0f), -1.0f) << "the offset moves the normal";
}

TEST(DoorPlacementTable, TheDoorNormalOffsetParsesInvariantlyAndFallsBackTo90)
{
    const struct
    {
        std::optional<std::string> Text;
        float Offset;
    } Cases[] = {{std::nullopt, 90.0f}, {"not a number", 90.0f}, {"", 90.0f},   {" 45 ", 45.0f},
                 {"1,000", 1000.0f},    {"4.5e1", 45.0f},        {"-30", -30.0f}, {"+12.5", 12.5f}};
    const RErederIzuravi Base;
    for (const auto& Case : Cases)
    {
        const RErederIzuravi Options = Base.With({{"DOOR_WALL_NORMAL_OFFSET", Case.Text}});
        EXPECT_EQ(Options[DataSettings::DoorWallNormalOffset], Case.Offset) << Case.Text.value_or("(unset)");
    }
}

// ---- The walk -------------------------------------------------------------------------------------

TEST(WallPlacementWalk, WalksEveryRowWithItsClassAndScales)
{
    const FRow Rows[] = {{"Wall_A", 1.0f, 2.0f, 3.0f, 90.0f, false},
                         {"Wall_B", 4.0f, 5.0f, 6.0f, -0.0f, true},
                         {"Wall_C", 7.0f, 8.0f, 9.0f, 180.0f, false}};
    const std::string_view Classes[] = {"Class_A_C", "Class_B_C", "Class_C_C"};
    const float Scales[] = {0.5f, 1.0f, 1.5f, -1.0f, 2.0f, 1.0f, 3.0f, 4.0f, 0.25f};
    const ZorvDoorPlacements::FTable Table{Rows, Classes, Scales};
    const ZorvDoorPlacements::FWalls Walls(Table);

    // Two cursors walk on their own, each from row 0.
    ZorvDoorPlacements::FWalls::FCursor First = Walls.Cursor();
    ASSERT_TRUE(First.Advance());
    ZorvDoorPlacements::FWalls::FCursor Second = Walls.Cursor();
    std::vector<ZorvDoorPlacements::FWallPlacement> Seen;
    while (Second.Advance()) Seen.push_back(Second.Current());
    ASSERT_EQ(Seen.size(), 3u);
    EXPECT_EQ(Seen[0], (ZorvDoorPlacements::FWallPlacement{"Wall_A", "Class_A_C", 1, 2, 3, 90, 0.5f, 1.0f, 1.5f}));
    // The mirrored row carries no trace of the flag, its negative scale as it is.
    EXPECT_EQ(Seen[1], (ZorvDoorPlacements::FWallPlacement{"Wall_B", "Class_B_C", 4, 5, 6, -0.0f, -1.0f, 2.0f, 1.0f}));
    EXPECT_EQ(Seen[2], (ZorvDoorPlacements::FWallPlacement{"Wall_C", "Class_C_C", 7, 8, 9, 180, 3.0f, 4.0f, 0.25f}));
    EXPECT_FALSE(Second.Advance()) << "a finished walk stays finished";
    EXPECT_EQ(First.Current().Name, "Wall_A");
    First.Close();
    EXPECT_FALSE(First.Advance()) << "a closed cursor advances no more";

    // A class column one short: every row but the last, then the error, then nothing.
    const ZorvDoorPlacements::FTable Short{Rows, std::span(Classes).first(2), Scales};
    ZorvDoorPlacements::FWalls::FCursor Cursor = ZorvDoorPlacements::FWalls(Short).Cursor();
    EXPECT_TRUE(Cursor.Advance());
    EXPECT_TRUE(Cursor.Advance());
    EXPECT_THROW(Cursor.Advance(), std::out_of_range);
    EXPECT_FALSE(Cursor.Advance());
    // Too few scales for the last row.
    const ZorvDoorPlacements::FTable FewScales{Rows, Classes, std::span(Scales).first(8)};
    ZorvDoorPlacements::FWalls::FCursor Scaled = ZorvDoorPlacements::FWalls(FewScales).Cursor();
    EXPECT_TRUE(Scaled.Advance() && Scaled.Advance());
    EXPECT_THROW(Scaled.Advance(), std::out_of_range);
    // An empty table: the first advance is false.
    EXPECT_FALSE(ZorvDoorPlacements::FWalls(ZorvDoorPlacements::FTable{}).Cursor().Advance());

    // The compiled table: one element per row, row i with scales 3i to 3i + 2.
    ZorvDoorPlacements::FWalls::FCursor Compiled = ZorvDoorPlacements::Walls().Cursor();
    size_t Count = 0;
    const ZorvDoorPlacements::FTable& Map = ZorvDoorPlacements::Table();
    while (Compiled.Advance())
    {
        const ZorvDoorPlacements::FWallPlacement& Wall = Compiled.Current();
        ASSERT_EQ(Wall.Name, Map.Rows[Count].Name);
        ASSERT_EQ(Wall.Class, Map.Classes[Count]);
        ASSERT_TRUE(SameBits(Wall.Sx, Map.Scales[3 * Count]) && SameBits(Wall.Sy, Map.Scales[3 * Count + 1]) &&
                    SameBits(Wall.Sz, Map.Scales[3 * Count + 2]));
        ++Count;
    }
    EXPECT_EQ(Count, 17278u);
}

// A fresh process: making the walk touches nothing; its first advance builds
// the table, with the offset the process settings give then.
TEST(WallPlacementWalkFreshProcess, TheFirstAdvanceBuildsTheTable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ZorvDoorPlacements::FWalls Walls = ZorvDoorPlacements::Walls();
            ZorvDoorPlacements::FWalls::FCursor Cursor = Walls.Cursor();
            bool bOk = !ZorvDoorPlacements::IsBuilt();
            bOk = bOk && Cursor.Advance() && ZorvDoorPlacements::IsBuilt();
            std::_Exit(bOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vorel::DoorPlacementsTests
