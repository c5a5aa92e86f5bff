// The client class-handle table: its lines, its pieces, and a file that
// appears, changes, fails to read and goes away.

#include "BuildingClassHandlesTestKit.h"

#include "Core/Class.h"
#include "Core/Log.h"
#include "Game/Building/BuildingActor.h"
#include "Game/Building/BuildingWall.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorel
{
namespace
{

constexpr std::string_view WoodSolid = "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Solid.PBWA_W1_Solid_C";

TEST(BuildingClassHandles, LinesAndPieces)
{
    struct FCase
    {
        const char* What;
        std::vector<std::string> Lines;
        FBuildingClassHandleTable::FHandleMap Expected;
        std::vector<std::string> Messages;
    };
    const FCase Cases[] = {
        {"a wall with a comment", {"12 = Wall   # the first wall"}, {{12, std::string(WoodSolid)}}, {}},
        {"the material word as written",
         {"3 = stone:stair"},
         {{3, "/Game/Building/ActorBlueprints/Player/stone/L1/PBWA_S1_StairW.PBWA_S1_StairW_C"}},
         {}},
        {"a level and a roof",
         {" +7 =Metal:Roof:l2"},
         {{7, "/Game/Building/ActorBlueprints/Player/Metal/L2/PBWA_M2_RoofC.PBWA_M2_RoofC_C"}},
         {}},
        {"empty parts are dropped", {"4 = Wood::Floor"},
         {{4, "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C"}}, {}},
        {"another shape as written", {"5 = Metal:HalfWall:3"},
         {{5, "/Game/Building/ActorBlueprints/Player/Metal/L3/PBWA_M3_HalfWall.PBWA_M3_HalfWall_C"}}, {}},
        {"a full path as it is", {"6 = /Game/Custom/Thing.Thing_C"}, {{6, "/Game/Custom/Thing.Thing_C"}}, {}},
        {"the four unresolvable pieces",
         {"1 = Wood:Wall:L10", "2 = Glass:Wall", "3 = Wood:Walls/x", "4 = a:b:c:d"},
         {},
         {"BuildingClassHandles: ignoring line '1 = Wood:Wall:L10' - cannot resolve the piece it names",
          "BuildingClassHandles: ignoring line '2 = Glass:Wall' - cannot resolve the piece it names",
          "BuildingClassHandles: ignoring line '3 = Wood:Walls/x' - cannot resolve the piece it names",
          "BuildingClassHandles: ignoring line '4 = a:b:c:d' - cannot resolve the piece it names"}},
        {"a handle that is no number",
         {"x = Wall  # first"},
         {},
         {"BuildingClassHandles: ignoring line 'x = Wall  # first' - 'x' is not a handle number"}},
        {"handles out of range or negative", {"4294967296 = Wall", "-1 = Wall", "-0 = Floor"},
         {{0, "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C"}},
         {"'4294967296' is not a handle number", "'-1' is not a handle number"}},
        {"a line without =",
         {"12 Wall"},
         {},
         {"BuildingClassHandles: ignoring malformed line '12 Wall' (expected 'handle = piece')"}},
        {"comments and blank lines", {"# a table", "", "   ", "  # more"}, {}, {}},
        {"the later line wins", {"9 = Wall", "9 = Floor"},
         {{9, "/Game/Building/ActorBlueprints/Player/Wood/L1/PBWA_W1_Floor.PBWA_W1_Floor_C"}}, {}},
        {"nothing after =", {"8 ="}, {}, {"cannot resolve the piece it names"}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FLogCapture Capture;
        EXPECT_EQ(FBuildingClassHandleTable::Parse(Case.Lines), Case.Expected);
        for (const std::string& Message : Case.Messages) EXPECT_TRUE(Capture.Contains(Message)) << Message;
        EXPECT_EQ(Capture.CountOf("BuildingClassHandles: ignoring"), Case.Messages.size());
    }
}

TEST(BuildingClassHandles, FileTextInEveryEncodingAndLineEnd)
{
    using T = FBuildingClassHandleTable;
    const std::vector<std::string> Expected = {"1 = Wall", "2 = Floor", "", "3 = Roof"};
    EXPECT_EQ(T::SplitLines("1 = Wall\n2 = Floor\r\n\r3 = Roof"), Expected);
    EXPECT_EQ(T::SplitLines("\xEF\xBB\xBF" "1 = Wall\n2 = Floor\r\n\r3 = Roof\n"), Expected);
    std::string Utf16Le = "\xFF\xFE";
    std::string Utf16Be = "\xFE\xFF";
    for (const char C : std::string_view("1 = Wall\n2 = Floor\r\n\r3 = Roof"))
    {
        Utf16Le += C;
        Utf16Le += '\0';
        Utf16Be += '\0';
        Utf16Be += C;
    }
    EXPECT_EQ(T::SplitLines(Utf16Le), Expected);
    EXPECT_EQ(T::SplitLines(Utf16Be), Expected);
}

TEST(BuildingClassHandles, SearchList)
{
    const std::string Set = "/etc/vorel/handles.txt";
    const std::string Empty;
    EXPECT_EQ(BuildingClassHandles::SearchPathsFor(&Set, "/opt/vorel"), std::vector<std::string>{Set});
    const std::vector<std::string> Default = {"/opt/vorel/BuildingClassHandles.txt", "BuildingClassHandles.txt"};
    EXPECT_EQ(BuildingClassHandles::SearchPathsFor(&Empty, "/opt/vorel"), Default);
    EXPECT_EQ(BuildingClassHandles::SearchPathsFor(nullptr, "/opt/vorel/"), Default);
}

TEST_F(FBuildingClassHandleFile, TheTableFollowsItsFile)
{
    FBuildingClassHandleTable Table({Second.string(), First.string()});
    FLogCapture Capture;

    // No file: uncalibrated, said once.
    EXPECT_EQ(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Capture.CountOf("\aBuildingClassHandles: no table found - looked in [" + Second.string() + ", " +
                              First.string() + "]. Every handle reads as uncalibrated until one of those exists."),
              1u);
    EXPECT_EQ(Table.TablePath(), Second.string());

    // The later entry of the list is used when the first has no file.
    Write(First, "12 = Wall\n13 = Stone:Floor\n");
    UClass* Wall = Table.ClassFor(12);
    ASSERT_NE(Wall, nullptr);
    EXPECT_EQ(Wall->ClassPath, std::optional<std::string>(WoodSolid));
    EXPECT_EQ(Wall->ServerClass->Name, "ABuildingWall");
    EXPECT_EQ(Table.ClassFor(13)->ServerClass->Name, "ABuildingActor");
    EXPECT_EQ(Table.ClassFor(99), nullptr);
    EXPECT_EQ(Capture.CountOf("BuildingClassHandles: loaded 2 handle(s) from " + First.string()), 1u);
    EXPECT_EQ(Table.TablePath(), First.string());

    // Touched only: read again.
    Touch(First, 5);
    EXPECT_NE(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Capture.CountOf("BuildingClassHandles: loaded 2 handle(s) from"), 2u);
    EXPECT_NE(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Capture.CountOf("BuildingClassHandles: loaded 2 handle(s) from"), 2u) << "unchanged: not read again";

    // Deleted: the table goes, said once; restored: back.
    std::filesystem::remove(First);
    EXPECT_EQ(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Table.ClassFor(12), nullptr);
    EXPECT_TRUE(Table.Handles()->empty());
    EXPECT_EQ(Capture.CountOf("no table found"), 2u);
    Write(First, "12 = Metal:Wall\n");
    ASSERT_NE(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Table.ClassFor(12)->ClassPath,
              std::optional<std::string>(
                  "/Game/Building/ActorBlueprints/Player/Metal/L1/PBWA_M1_Solid.PBWA_M1_Solid_C"));
    EXPECT_EQ(Table.ClassFor(13), nullptr);
}

// A file that cannot be read keeps the table it had, says so once and is
// tried again on every request until it reads.
TEST_F(FBuildingClassHandleFile, AFailedReadKeepsTheTableAndIsRetried)
{
    const std::filesystem::path Link = Folder / "link.txt";
    FBuildingClassHandleTable Table({Link.string()});
    FLogCapture Capture;
    Write(First, "12 = Wall\n");
    std::filesystem::create_symlink(First, Link);
    ASSERT_NE(Table.ClassFor(12), nullptr);

    // A regular file whose read fails with an input/output error.
    std::filesystem::remove(Link);
    std::filesystem::create_symlink("/proc/self/mem", Link);
    EXPECT_NE(Table.ClassFor(12), nullptr) << "the table it had";
    EXPECT_NE(Table.ClassFor(12), nullptr);
    EXPECT_EQ(Capture.CountOf("BuildingClassHandles: cannot read " + Link.string() + " - "), 1u);
    EXPECT_TRUE(Capture.Contains("keeping the 1 handle(s) loaded before, trying again on the next request"));

    std::filesystem::remove(Link);
    Write(Second, "12 = Floor\n");
    std::filesystem::create_symlink(Second, Link);
    ASSERT_NE(Table.ClassFor(12), nullptr);
    EXPECT_EQ(ABuildingActor::BuildingTypeFromClassPath(*Table.ClassFor(12)->ClassPath), EZorvBuildingType::Floor);
}

} // namespace
} // namespace vorel
