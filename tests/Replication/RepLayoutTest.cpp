#include "Replication/RepLayout.h"

#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepTestObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace vorel
{
namespace
{

using RepTest::TestDef;

FRepPropertyDef RepStruct(std::string Name, std::vector<FRepPropertyDef> Children)
{
    FRepPropertyDef Def(std::move(Name), ERepPropertyKind::StructRecurse);
    Def.Children = std::move(Children);
    return Def;
}

TEST(RepLayoutTest, NestedStructsFlattenDepthFirstWithoutGaps)
{
    const FRepLayout Layout{
        TestDef("A", ERepPropertyKind::Int),
        RepStruct("S", {TestDef("B", ERepPropertyKind::Int),
                        RepStruct("T", {TestDef("C", ERepPropertyKind::Float), TestDef("D", ERepPropertyKind::Bool)}),
                        TestDef("E", ERepPropertyKind::Int)}),
        TestDef("F", ERepPropertyKind::Int),
    };
    ASSERT_EQ(Layout.Cmds.size(), 6u);
    const std::vector<std::string> Expected = {"A", "B", "C", "D", "E", "F"};
    EXPECT_EQ(Layout.PropertyNames(), Expected);
    for (size_t Index = 0; Index < Layout.Cmds.size(); ++Index)
    {
        EXPECT_EQ(Layout.Cmds[Index].Handle, int32_t(Index + 1));
        EXPECT_EQ(Layout.IndexOf(Expected[Index]), int32_t(Index));
    }
    EXPECT_EQ(Layout.IndexOf("S"), -1);
    EXPECT_EQ(Layout.IndexOf("T"), -1);
}

TEST(RepLayoutTest, EmptyLayoutComparesNothing)
{
    const FRepLayout Layout{std::span<const FRepPropertyDef>()};
    EXPECT_TRUE(Layout.PropertyNames().empty());
    RepTest::FRepTestConnection Net;
    FRepShadow Shadow;
    FRepChangeList Changes;
    EXPECT_FALSE(Layout.CompareProperties(*Net.NewObject("Empty"), FRepNameSet{"A", "B"}, Shadow, Changes));
    EXPECT_TRUE(Changes.IsEmpty());
}

TEST(RepLayoutTest, PlaceholdersKeepHandlesAndDuplicateNamesMapToTheFirst)
{
    const FRepLayout Layout{
        FRepPropertyDef("Unused", ERepPropertyKind::Int),
        TestDef("Health", ERepPropertyKind::Float),
        TestDef("Health", ERepPropertyKind::Int),
        FRepPropertyDef("Box", ERepPropertyKind::StructAtomic),
        TestDef("Ammo", ERepPropertyKind::Int),
    };
    EXPECT_EQ(Layout.Cmds[4].Handle, 5);
    EXPECT_EQ(Layout.IndexOf("Health"), 1);
    EXPECT_EQ(Layout.FirstIndexOfName(2), 1);
    EXPECT_EQ(Layout.Cmds[2].Handle, 3);

    RepTest::FRepTestConnection Net;
    FRepShadow Shadow;
    FRepChangeList Changes;
    // The placeholders never count as changed.
    Layout.CompareProperties(*Net.NewObject("Placeholders"), FRepNameSet{"Unused", "Box", "Ammo"}, Shadow, Changes);
    EXPECT_EQ(Changes.Names(), std::vector<std::string>{"Ammo"});
}

TEST(RepLayoutTest, OnlyTheExactRoleNamesArePerConnection)
{
    struct FCase
    {
        const char* Name;
        bool bPerConnection;
    };
    for (const FCase& Case : {FCase{"Role", true}, FCase{"RemoteRole", true}, FCase{"role", false},
                              FCase{"remoteRole", false}, FCase{"Roles", false}})
    {
        EXPECT_EQ(FRepPropertyDef(Case.Name, ERepPropertyKind::ByteEnum).PerConnection(), Case.bPerConnection) << Case.Name;
    }
    const FRepLayout Layout{TestDef("Role", ERepPropertyKind::ByteEnum), TestDef("Int", ERepPropertyKind::Int),
                            TestDef("RemoteRole", ERepPropertyKind::ByteEnum)};
    const FCandidates& Candidates = Layout.CandidatesFor(FRepNameSet{"Role", "Int", "RemoteRole", "Other"});
    EXPECT_EQ(Candidates.Indices, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Candidates.PerConnection, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Candidates.Count, 4);
}

TEST(RepLayoutTest, ModelledFollowsTheKindAndItsGetter)
{
    EXPECT_TRUE(TestDef("I", ERepPropertyKind::Int).IsModelled());
    EXPECT_FALSE(FRepPropertyDef("I", ERepPropertyKind::Int).IsModelled());
    EXPECT_FALSE(TestDef("V", ERepPropertyKind::VectorQuantize).IsModelled());
    EXPECT_FALSE(TestDef("H", ERepPropertyKind::HitResult).IsModelled());
    EXPECT_TRUE(FRepPropertyDef("C", ERepPropertyKind::GameplayTagContainer).IsModelled());
    EXPECT_TRUE(TestDef("N", ERepPropertyKind::VectorNormal).IsModelled());
    EXPECT_EQ(FRepPropertyDef("E", ERepPropertyKind::ByteEnum).EnumBits(), 0);
}

TEST(RepLayoutTest, EqualSelectionsShareOneCandidateRecord)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Int)};
    const FRepNameSet First{"A", "X"};
    const FRepNameSet Second{"A", "Y"};
    EXPECT_EQ(&Layout.CandidatesFor(First), &Layout.CandidatesFor(Second));
    EXPECT_NE(&Layout.CandidatesFor(First), &Layout.CandidatesFor(FRepNameSet{"A"}));
    // The cached record is the one handed out before.
    EXPECT_EQ(First.CachedCandidatesFor(Layout.Id()), &Layout.CandidatesFor(First));
}

TEST(RepLayoutTest, NameSetsAndShadowsOutliveTheirLayouts)
{
    const FRepNameSet Set{"A", "B"};
    RepTest::FRepTestConnection Net;
    RepTest::FRepTestObject* Object = Net.NewObject("Outlived");
    FRepShadow Shadow;
    FRepChangeList Changes;
    for (int Round = 0; Round < 3; ++Round)
    {
        // Each layout may take the address of the one before, never its id.
        auto Layout = std::make_unique<FRepLayout>(std::vector<FRepPropertyDef>(
            Round % 2 ? std::vector<FRepPropertyDef>{TestDef("B", ERepPropertyKind::Int)}
                      : std::vector<FRepPropertyDef>{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Float)}));
        Layout->CompareProperties(*Object, Set, Shadow, Changes);
        EXPECT_EQ(Layout->CandidatesFor(Set).LayoutId, Layout->Id());
        FRepLayout::CommitShadowState(Changes, Shadow);
    }
}

} // namespace
} // namespace vorel
