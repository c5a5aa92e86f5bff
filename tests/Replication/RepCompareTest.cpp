#include "Replication/RepLayout.h"

#include "Core/Log.h"
#include "Replication/RepComparable.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorel
{
namespace
{

using RepTest::TestDef;

TEST(RepCompareTest, HundredthsRoundHalvesAwayFromZero)
{
    struct FCase
    {
        float Value;
        int64_t Hundredths;
    };
    const FCase Cases[] = {
        // The float is widened first: 0.005f is 0.00499999988..., below the half.
        {1.001f, 100}, {1.004f, 100}, {1.006f, 101}, {0.005f, 0}, {-0.005f, 0}, {0.015f, 1},
        // Exact halves go away from zero.
        {0.125f, 13}, {-0.125f, -13}, {0.375f, 38}, {-0.375f, -38}, {0.0f, 0}, {-0.0f, 0},
        {123456.78f, 12345678},
        {1e30f, std::numeric_limits<int64_t>::max()}, {-1e30f, std::numeric_limits<int64_t>::min()},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(FRepValue::Hundredths(Case.Value), Case.Hundredths) << Case.Value;
}

struct FRepCompareFixture : ::testing::Test
{
    RepTest::FRepTestConnection Net;
    RepTest::FRepTestObject* Object = Net.NewObject("Pawn");
    FRepShadow Shadow;
    FRepChangeList Changes;

    std::vector<std::string> Compare(const FRepLayout& Layout, const FRepNameSet& Set)
    {
        Layout.CompareProperties(*Object, Set, Shadow, Changes);
        return Changes.Names();
    }
    std::vector<std::string> CompareAndCommit(const FRepLayout& Layout, const FRepNameSet& Set)
    {
        std::vector<std::string> Names = Compare(Layout, Set);
        FRepLayout::CommitShadowState(Changes, Shadow);
        return Names;
    }
};

TEST_F(FRepCompareFixture, VectorsChangeOnlyAtADifferentHundredth)
{
    const FRepLayout Layout{TestDef("Location", ERepPropertyKind::VectorQuantize100)};
    const FRepNameSet Set{"Location"};
    Object->Vector = FVector{1.001f, 0.0f, 0.0f};
    EXPECT_EQ(CompareAndCommit(Layout, Set), std::vector<std::string>{"Location"});
    Object->Vector = FVector{1.004f, 0.0f, 0.0f};
    EXPECT_TRUE(CompareAndCommit(Layout, Set).empty());
    Object->Vector = FVector{1.006f, 0.0f, 0.0f};
    EXPECT_EQ(CompareAndCommit(Layout, Set), std::vector<std::string>{"Location"});
}

TEST_F(FRepCompareFixture, NewShadowReportsEveryPropertyWithAValueIncludingEmptyTagContainers)
{
    const FRepLayout Layout{
        TestDef("Health", ERepPropertyKind::Float),
        FRepPropertyDef("Placeholder", ERepPropertyKind::Int),
        FRepPropertyDef("Tags", ERepPropertyKind::GameplayTagContainer),
        FRepPropertyDef("Atomic", ERepPropertyKind::StructAtomic),
        TestDef("Ammo", ERepPropertyKind::Int),
    };
    const FRepNameSet Set{"Health", "Placeholder", "Tags", "Atomic", "Ammo", "NotInLayout"};
    EXPECT_EQ(CompareAndCommit(Layout, Set), (std::vector<std::string>{"Health", "Tags", "Ammo"}));
    EXPECT_TRUE(Compare(Layout, Set).empty());
}

TEST_F(FRepCompareFixture, ChangeAndBackIsNotReported)
{
    const FRepLayout Layout{TestDef("Ammo", ERepPropertyKind::Int)};
    const FRepNameSet Set{"Ammo"};
    Object->Int = 30;
    CompareAndCommit(Layout, Set);
    Object->Int = 29;
    Object->Int = 30;
    EXPECT_TRUE(Compare(Layout, Set).empty());
}

TEST_F(FRepCompareFixture, RemoveSendsAgainAndReportsWhetherItHeldTheName)
{
    const FRepLayout Layout{TestDef("Health", ERepPropertyKind::Float)};
    const FRepNameSet Set{"Health"};
    Object->Float = 100.0f;
    CompareAndCommit(Layout, Set);
    EXPECT_TRUE(Shadow.Remove("Health"));
    EXPECT_EQ(Compare(Layout, Set), std::vector<std::string>{"Health"});
    EXPECT_FALSE(Shadow.Remove("Health"));
    EXPECT_FALSE(Shadow.Remove("NeverSent"));
}

TEST_F(FRepCompareFixture, NameSetChangesRebuildCandidatesEvenAtTheSameSize)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Float)};
    FRepNameSet Set{"A"};
    CompareAndCommit(Layout, Set);
    Set.Add("B");
    EXPECT_EQ(CompareAndCommit(Layout, Set), std::vector<std::string>{"B"});

    // Same size, different names: a size check alone would keep the old record.
    FRepNameSet Swapped{"A"};
    FRepShadow Fresh;
    Layout.CompareProperties(*Object, Swapped, Fresh, Changes);
    EXPECT_EQ(Changes.Names(), std::vector<std::string>{"A"});
    Swapped.Remove("A");
    Swapped.Add("B");
    Layout.CompareProperties(*Object, Swapped, Fresh, Changes);
    EXPECT_EQ(Changes.Names(), std::vector<std::string>{"B"});
}

TEST_F(FRepCompareFixture, AMovedNameSetKeepsItsNamesAndTheEmptiedOneSelectsNothing)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Float)};
    FRepNameSet Source{"A", "B"};
    EXPECT_EQ(Layout.CandidatesFor(Source).Indices, (std::vector<int32_t>{0, 1}));
    FRepNameSet Moved(std::move(Source));
    EXPECT_EQ(Layout.CandidatesFor(Moved).Indices, (std::vector<int32_t>{0, 1}));
    // The emptied source must not hand out the record it had cached.
    EXPECT_TRUE(Layout.CandidatesFor(Source).Indices.empty());
    FRepNameSet Assigned{"B"};
    EXPECT_EQ(Layout.CandidatesFor(Assigned).Indices, std::vector<int32_t>{1});
    Assigned = std::move(Moved);
    EXPECT_EQ(Layout.CandidatesFor(Assigned).Indices, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(Layout.CandidatesFor(Moved).Indices.empty());
    EXPECT_EQ(Compare(Layout, Assigned), (std::vector<std::string>{"A", "B"}));
}

TEST_F(FRepCompareFixture, SharedNameSetsChangeApartAndSelectAlike)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Float),
                            TestDef("C", ERepPropertyKind::Int)};
    FRepNameSet First{"A", "B"};
    FRepNameSet Second = First;
    auto NamesOf = [](const FRepNameSet& Set) {
        std::vector<std::string> Names;
        Set.ForEach([&](const std::string& Name) { Names.push_back(Name); });
        return Names;
    };
    EXPECT_EQ(NamesOf(First), NamesOf(Second));
    EXPECT_EQ(&Layout.CandidatesFor(First), &Layout.CandidatesFor(Second));
    Second.Add("C");
    EXPECT_FALSE(First.Contains("C"));
    EXPECT_EQ(Layout.CandidatesFor(First).Indices, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Layout.CandidatesFor(Second).Indices, (std::vector<int32_t>{0, 1, 2}));
    FRepNameSet Copy = First;
    EXPECT_TRUE(Copy.Remove("A"));
    EXPECT_TRUE(First.Contains("A"));
    EXPECT_EQ(Layout.CandidatesFor(Copy).Indices, std::vector<int32_t>{1});
    EXPECT_EQ(Layout.CandidatesFor(First).Indices, (std::vector<int32_t>{0, 1}));
    Copy.Clear();
    EXPECT_TRUE(Layout.CandidatesFor(Copy).Indices.empty());
    EXPECT_EQ(Compare(Layout, First), (std::vector<std::string>{"A", "B"}));
}

TEST_F(FRepCompareFixture, SeedStoresWithoutReporting)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), FRepPropertyDef("P", ERepPropertyKind::Int)};
    const FRepNameSet Set{"A", "P"};
    Layout.SeedShadowState(*Object, Set, Shadow);
    EXPECT_TRUE(Compare(Layout, Set).empty());
    EXPECT_EQ(Shadow.Find("P"), nullptr);
    Object->Int = 5;
    EXPECT_EQ(Compare(Layout, Set), std::vector<std::string>{"A"});
}

TEST_F(FRepCompareFixture, ShadowFollowsItsValuesByNameAcrossLayouts)
{
    const FRepLayout First{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Int)};
    const FRepLayout Second{TestDef("B", ERepPropertyKind::Int), TestDef("C", ERepPropertyKind::Int)};
    CompareAndCommit(First, FRepNameSet{"A", "B"});
    // B was sent under the first layout; the second binds it by name.
    EXPECT_EQ(Compare(Second, FRepNameSet{"B", "C"}), std::vector<std::string>{"C"});
}

TEST_F(FRepCompareFixture, ShadowKeepsValuesByNameThroughLayoutsThatLackThemAndOutlivesThem)
{
    const FRepLayout Third{TestDef("A", ERepPropertyKind::Int), TestDef("C", ERepPropertyKind::Int)};
    {
        const FRepLayout First{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Int)};
        CompareAndCommit(First, FRepNameSet{"A", "B"});
        // Stored while the first layout is bound: C is kept by name.
        Shadow.Store("C", Third.GetComparableValue(Third.Cmds[1], Object));
        ASSERT_NE(Shadow.Find("C"), nullptr);
    }
    // The first layout is gone; the second has none of A and C.
    const FRepLayout Second{TestDef("B", ERepPropertyKind::Int)};
    EXPECT_TRUE(Compare(Second, FRepNameSet{"B"}).empty());
    EXPECT_TRUE(Shadow.Remove("B"));
    EXPECT_EQ(Compare(Second, FRepNameSet{"B"}), std::vector<std::string>{"B"});
    // Back to a layout with A and C: both were kept.
    EXPECT_TRUE(Compare(Third, FRepNameSet{"A", "C"}).empty());
    Object->Int = 9;
    EXPECT_EQ(Compare(Third, FRepNameSet{"A", "C"}), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Shadow.Num(), 2u);
}

TEST_F(FRepCompareFixture, ValuesStoredOutOfOrderAreFoundInCommandOrder)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Float),
                            TestDef("C", ERepPropertyKind::Int), TestDef("D", ERepPropertyKind::Float)};
    const FRepNameSet Set{"A", "B", "C", "D"};
    CompareAndCommit(Layout, Set);
    for (const char* Name : {"D", "A", "C"}) EXPECT_TRUE(Shadow.Remove(Name));
    // Sent again in another order than the layout's.
    for (const char* Name : {"C", "D", "A"})
        Shadow.Store(Name, Layout.GetComparableValue(Layout.Cmds[size_t(Layout.IndexOf(Name))], Object));
    EXPECT_TRUE(Compare(Layout, Set).empty());
    Object->Float = 2.5f;
    EXPECT_EQ(Compare(Layout, Set), (std::vector<std::string>{"B", "D"}));
}

// A commit stores each change where its comparison found the shadow's
// value, also when values new to the shadow go in before it, and when the
// list goes into another shadow than the one it was compared with.
TEST_F(FRepCompareFixture, CommitsStoreEachValueInItsOwnSlot)
{
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("B", ERepPropertyKind::Float),
                            TestDef("C", ERepPropertyKind::Int), TestDef("D", ERepPropertyKind::Float)};
    const FRepNameSet All{"A", "B", "C", "D"};
    Object->Int = 1;
    Object->Float = 1.5f;
    CompareAndCommit(Layout, FRepNameSet{"B", "D"});
    FRepShadow Other;
    Layout.CompareProperties(*Object, FRepNameSet{"C"}, Other, Changes);
    FRepLayout::CommitShadowState(Changes, Other);

    Object->Int = 2;
    Object->Float = 2.5f;
    // A and C are new to the shadow, B and D were found in it.
    EXPECT_EQ(Compare(Layout, All), (std::vector<std::string>{"A", "B", "C", "D"}));
    FRepLayout::CommitShadowState(Changes, Shadow);
    FRepLayout::CommitShadowState(Changes, Other);
    for (FRepShadow* Committed : {&Shadow, &Other})
    {
        EXPECT_EQ(Committed->Num(), 4u);
        EXPECT_EQ(Committed->Find("A")->A, 2);
        EXPECT_EQ(Committed->Find("B")->F, 2.5f);
        EXPECT_EQ(Committed->Find("C")->A, 2);
        EXPECT_EQ(Committed->Find("D")->F, 2.5f);
        Layout.CompareProperties(*Object, All, *Committed, Changes);
        EXPECT_TRUE(Changes.IsEmpty());
    }
}

TEST_F(FRepCompareFixture, ComparableValuesOfTheTextAndListKinds)
{
    const FRepLayout Layout{
        TestDef("Str", ERepPropertyKind::String),  TestDef("Id", ERepPropertyKind::NetId),
        TestDef("Objs", ERepPropertyKind::ObjectRefArray), TestDef("Tag", ERepPropertyKind::GameplayTag),
        TestDef("Map", ERepPropertyKind::MinimalTagCountMap), TestDef("Els", ERepPropertyKind::StructArray),
        TestDef("Name", ERepPropertyKind::Name),   TestDef("Ref", ERepPropertyKind::ObjectRef),
    };
    const FRepNameSet Set{"Str", "Id", "Objs", "Tag", "Map", "Els", "Name", "Ref"};
    CompareAndCommit(Layout, Set);

    struct FStep
    {
        const char* Expect;
        void (*Change)(RepTest::FRepTestObject&, UObject* Other);
    };
    const FStep Steps[] = {
        {"Str", [](RepTest::FRepTestObject& O, UObject*) { O.String = ""; }},   // none -> ""
        {"Id", [](RepTest::FRepTestObject& O, UObject*) { O.NetId = FUniqueNetIdRepl(); }}, // none -> INVALID
        {"Id", [](RepTest::FRepTestObject& O, UObject*) { O.NetId = FUniqueNetIdRepl(FName("QUAR"), "ab12"); }},
        {"Objs", [](RepTest::FRepTestObject& O, UObject*) { O.Objects = {nullptr}; }},
        {"Objs", [](RepTest::FRepTestObject& O, UObject* Other) { O.Objects = {Other}; }},
        {"Tag", [](RepTest::FRepTestObject& O, UObject*) { O.Tag = RepTest::KnownTagA; }},
        {"Map", [](RepTest::FRepTestObject& O, UObject*) { O.Tags = {"A", "B"}; }},
        {"Map", [](RepTest::FRepTestObject& O, UObject*) { O.Tags = {"B", "A"}; }},
        {"Els", [](RepTest::FRepTestObject& O, UObject*) { O.Elements = {{1, 0, 0.5f, {}}}; }},
        {"Els", [](RepTest::FRepTestObject& O, UObject*) { O.Elements[0].Weight = -0.0f; }},
        {"Name", [](RepTest::FRepTestObject& O, UObject*) { O.NameValue = FName("Wall_7"); }},
        {"Ref", [](RepTest::FRepTestObject& O, UObject* Other) { O.Object = Other; }},
    };
    UObject* Other = Net.NewObject("Other");
    for (const FStep& Step : Steps)
    {
        Step.Change(*Object, Other);
        EXPECT_EQ(CompareAndCommit(Layout, Set), std::vector<std::string>{Step.Expect}) << Step.Expect;
    }
    // An empty tag is the empty string, so none and "" are the same value.
    Object->Tag = "";
    CompareAndCommit(Layout, Set);
    Object->Tag.reset();
    EXPECT_TRUE(Compare(Layout, Set).empty());
}

TEST_F(FRepCompareFixture, FloatsCompareNumericallyAndNanEqualsNan)
{
    const FRepLayout Layout{TestDef("F", ERepPropertyKind::Float)};
    const FRepNameSet Set{"F"};
    Object->Float = std::numeric_limits<float>::quiet_NaN();
    CompareAndCommit(Layout, Set);
    Object->Float = -std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Compare(Layout, Set).empty());
    Object->Float = 0.0f;
    CompareAndCommit(Layout, Set);
    Object->Float = -0.0f;
    EXPECT_TRUE(Compare(Layout, Set).empty());
}

TEST_F(FRepCompareFixture, UnsnapshottableStructMemberWarnsOnceAndIsNeverUpdated)
{
    FLogCapture Log;
    const FRepLayout Layout{RepTest::TestElementsDef("Normals", true)};
    const FRepNameSet Set{"Normals"};
    Object->Elements = {{1, 0, 0.0f, FVector{1, 0, 0}}};
    EXPECT_EQ(CompareAndCommit(Layout, Set), std::vector<std::string>{"Normals"});
    Object->Elements[0].Normal = FVector{0, 1, 0};
    EXPECT_TRUE(CompareAndCommit(Layout, Set).empty());
    EXPECT_EQ(Log.CountOf("FRepLayout: 'Normal' is a VectorNormal inside a struct array and has no snapshot case - it "
                          "will be sent when the channel opens and then never updated. Add it to SnapshotLeaf if it is "
                          "meant to change."),
              1u);
}

TEST_F(FRepCompareFixture, MovementIgnoresAngularVelocityWithoutPhysics)
{
    const FRepLayout Layout{TestDef("ReplicatedMovement", ERepPropertyKind::RepMovement)};
    const FRepNameSet Set{"ReplicatedMovement"};
    CompareAndCommit(Layout, Set);
    Object->Movement.AngularVelocity = FVector{5, 5, 5};
    EXPECT_TRUE(Compare(Layout, Set).empty());
    Object->Movement.bRepPhysics = true;
    EXPECT_EQ(Compare(Layout, Set), std::vector<std::string>{"ReplicatedMovement"});
}

} // namespace
} // namespace vorel
