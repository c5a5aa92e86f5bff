#include "Replication/RepLayout.h"

#include "Core/ErederIzuravi.h"
#include "Replication/RepComparable.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepTestObjects.h"
#include "Replication/SharedCompareFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorel
{
namespace
{

using RepTest::TestDef;

FRepValue SealedBytes(std::string_view Bytes)
{
    FRepValue Value;
    Value.ResetBytes().assign(Bytes);
    Value.SealBytes();
    return Value;
}

// Filled by hand: its fingerprint is not known.
FRepValue HandFilledBytes(std::string_view Bytes)
{
    FRepValue Value;
    Value.ResetBytes().assign(Bytes);
    return Value;
}

// Different bytes carrying the fingerprint of Other's: what a collision of
// the hash looks like to a comparison.
FRepValue CollidingWith(const FRepValue& Other, std::string_view Bytes)
{
    FRepValue Value = HandFilledBytes(Bytes);
    Value.A = int64_t(Other.BytesFingerprint());
    return Value;
}

TEST(RepByteValueTest, FingerprintsOnlyEverProveBytesDifferent)
{
    const std::string Snapshot(98, '\x11');
    std::string Moved = Snapshot;
    Moved[40] = '\x12';
    // A sealed value whose buffer was then refilled by hand: the stale
    // fingerprint must be gone.
    FRepValue Refilled = SealedBytes(Moved);
    Refilled.ResetBytes().assign(Snapshot);
    FRepValue IntWithSameBits;
    IntWithSameBits.SetInt(SealedBytes(Snapshot).A);

    struct FCase
    {
        const char* Label;
        FRepValue Left;
        FRepValue Right;
        bool bEqual;
    };
    const FCase Cases[] = {
        {"sealed, same bytes", SealedBytes(Snapshot), SealedBytes(Snapshot), true},
        {"sealed, one byte apart", SealedBytes(Snapshot), SealedBytes(Moved), false},
        {"equal fingerprints, different bytes", SealedBytes(Snapshot), CollidingWith(SealedBytes(Snapshot), Moved), false},
        {"equal fingerprints, lengths apart", SealedBytes(Snapshot), CollidingWith(SealedBytes(Snapshot), "x"), false},
        {"filled by hand, same bytes", HandFilledBytes(Snapshot), SealedBytes(Snapshot), true},
        {"filled by hand, other bytes", HandFilledBytes(Moved), SealedBytes(Snapshot), false},
        {"both by hand, same bytes", HandFilledBytes(Snapshot), HandFilledBytes(Snapshot), true},
        {"refilled after sealing", Refilled, SealedBytes(Snapshot), true},
        {"empty, sealed and by hand", SealedBytes(""), HandFilledBytes(""), true},
        {"an integer with the fingerprint's bits", IntWithSameBits, SealedBytes(Snapshot), false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Left == Case.Right, Case.bEqual) << Case.Label;
        EXPECT_EQ(Case.Right == Case.Left, Case.bEqual) << Case.Label << " (swapped)";
    }
}

TEST(RepByteValueTest, EqualBytesGiveOneFingerprintAndOneWordApartNeverDoes)
{
    std::string Snapshot(98, '\0');
    for (size_t Index = 0; Index < Snapshot.size(); ++Index) Snapshot[Index] = char(Index * 7 + 3);
    const uint64_t Base = FRepValue::FingerprintOf(Snapshot);
    EXPECT_NE(Base, 0u);
    EXPECT_NE(FRepValue::FingerprintOf(""), 0u);

    // The buffer's bytes past its size (left from a longer value) and where
    // the bytes start must not count.
    FRepValue Reused;
    Reused.ResetBytes().assign(200, '\xff');
    Reused.ResetBytes().assign(Snapshot);
    Reused.SealBytes();
    EXPECT_EQ(Reused.BytesFingerprint(), Base);
    const std::string Shifted = "abc" + Snapshot;
    EXPECT_EQ(FRepValue::FingerprintOf(std::string_view(Shifted).substr(3)), Base);

    // Every byte counts, the last partial word's too, and so does the length.
    for (size_t Index = 0; Index < Snapshot.size(); ++Index)
    {
        std::string Changed = Snapshot;
        Changed[Index] = char(Changed[Index] ^ 0x01);
        EXPECT_NE(FRepValue::FingerprintOf(Changed), Base) << "byte " << Index;
    }
    EXPECT_NE(FRepValue::FingerprintOf(Snapshot + '\0'), Base);
    EXPECT_NE(FRepValue::FingerprintOf(std::string_view(Snapshot).substr(0, 97)), Base);
}

TEST(RepByteValueTest, CopiesKeepTheFingerprintAndTakingHandsTheBufferOver)
{
    const FRepValue Source = SealedBytes(std::string(98, 'm'));
    const uint64_t Fingerprint = Source.BytesFingerprint();
    FRepValue Assigned;
    Assigned.SetInt(7);
    Assigned.AssignFrom(Source);
    FRepValue Copied = Source;
    EXPECT_EQ(Assigned.BytesFingerprint(), Fingerprint);
    EXPECT_EQ(Copied.BytesFingerprint(), Fingerprint);

    // Taking: the buffer changes hands, the giver is left missing with the
    // taker's old buffer.
    FRepValue Giver = Source;
    FRepValue Taker = SealedBytes(std::string(98, 'o'));
    const char* GiverBuffer = Giver.GetBytes().data();
    const char* TakerBuffer = Taker.GetBytes().data();
    Taker.TakeFrom(Giver);
    EXPECT_TRUE(Taker == Source);
    EXPECT_EQ(Taker.BytesFingerprint(), Fingerprint);
    EXPECT_EQ(Taker.GetBytes().data(), GiverBuffer);
    EXPECT_TRUE(Giver.IsMissing());
    EXPECT_EQ(Giver.GetBytes().data(), TakerBuffer);
    // Taking from itself keeps the value.
    FRepValue& Self = Taker;
    Taker.TakeFrom(Self);
    EXPECT_TRUE(Taker == Source);

    // A value of another family takes no bytes.
    FRepValue Int;
    Int.SetInt(5);
    Taker.TakeFrom(Int);
    EXPECT_EQ(Taker.Type, ERepValueType::Int);
    EXPECT_EQ(Taker.A, 5);
}

// How a comparison gets its values: from the getters, from the thread's
// frame values, or from the object's shared state.
enum class ERepByteMode
{
    Direct,
    FrameValues,
    SkipUnchanged,
};

struct FByteCompareFixture : ::testing::TestWithParam<ERepByteMode>
{
    bool bSkipWas = FRepLayout::SkipUnchangedEnabled();
    RepTest::FRepTestConnection Net;
    RepTest::FRepTestObject* Object = Net.NewObject("Pawn");
    const FRepLayout Layout{TestDef("ReplicatedMovement", ERepPropertyKind::RepMovement),
                            TestDef("Str", ERepPropertyKind::String)};
    const FRepNameSet Set{"ReplicatedMovement", "Str"};
    FRepShadow Shadow;
    FRepChangeList Changes;

    FByteCompareFixture() { FRepLayout::SetSkipUnchangedEnabled(GetParam() == ERepByteMode::SkipUnchanged); }
    ~FByteCompareFixture() override { FRepLayout::SetSkipUnchangedEnabled(bSkipWas); }

    // One pass of its own frame.
    std::vector<std::string> Compare()
    {
        const int32_t Frame = GetParam() == ERepByteMode::Direct ? 0 : FRepLayout::NewSharedFrame(RErederIzuravi{});
        FSharedPassScope Scope(Frame);
        Layout.CompareProperties(*Object, Set, Shadow, Changes);
        return Changes.Names();
    }
    FRepValue ValueOf(const char* Name) const
    {
        return Layout.GetComparableValue(Layout.Cmds[size_t(Layout.IndexOf(Name))], Object);
    }
};

TEST_P(FByteCompareFixture, ByteValuesAreFoundChangedExactlyWhenTheirBytesDiffer)
{
    const FRepMovement Here = Object->Movement;
    FRepMovement There = Here;
    There.Location.X = 250.0f;
    using FNames = std::vector<std::string>;
    const FNames Movement{"ReplicatedMovement"};
    const FNames Text{"Str"};

    struct FStep
    {
        const char* Label;
        std::function<void()> Change;
        bool bCommit;
        FNames Expect;
    };
    const FStep Steps[] = {
        {"first pass", [&] { Object->String = "alpha"; }, true, {"ReplicatedMovement", "Str"}},
        {"moved", [&] { Object->Movement = There; }, true, Movement},
        {"moved back", [&] { Object->Movement = Here; }, true, Movement},
        {"nothing", [] {}, true, {}},
        {"moved, not sent", [&] { Object->Movement = There; }, false, Movement},
        {"back where the shadow is", [&] { Object->Movement = Here; }, false, {}},
        {"shadow holds the same text, filled by hand",
         [&] { Shadow.Store("Str", HandFilledBytes(ValueOf("Str").GetBytes())); }, false, {}},
        {"shadow holds other text with the same fingerprint",
         [&] { Shadow.Store("Str", CollidingWith(ValueOf("Str"), "alphb")); }, true, Text},
        {"shadow holds other movement, filled by hand",
         [&] {
             FRepValue Other = ValueOf("ReplicatedMovement");
             std::string Bytes = Other.GetBytes();
             Bytes.back() = char(Bytes.back() ^ 1);
             Shadow.Store("ReplicatedMovement", HandFilledBytes(Bytes));
         },
         true, Movement},
    };
    for (const FStep& Step : Steps)
    {
        Step.Change();
        EXPECT_EQ(Compare(), Step.Expect) << Step.Label;
        if (Step.bCommit) FRepLayout::CommitShadowStateTakingValues(Changes, Shadow);
    }
    // What a comparison commits carries its fingerprint, whichever way the
    // value was evaluated: a later comparison need not read the bytes.
    EXPECT_NE(Shadow.Find("ReplicatedMovement")->BytesFingerprint(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FByteCompareFixture,
                         ::testing::Values(ERepByteMode::Direct, ERepByteMode::FrameValues, ERepByteMode::SkipUnchanged),
                         [](const ::testing::TestParamInfo<ERepByteMode>& Info) {
                             return Info.param == ERepByteMode::Direct        ? "Direct"
                                    : Info.param == ERepByteMode::FrameValues ? "FrameValues"
                                                                              : "SkipUnchanged";
                         });

struct FTakingCommitFixture : ::testing::Test
{
    RepTest::FRepTestConnection Net;
    RepTest::FRepTestObject* Object = Net.NewObject("Pawn");
    const FRepLayout Layout{TestDef("A", ERepPropertyKind::Int), TestDef("ReplicatedMovement", ERepPropertyKind::RepMovement),
                            TestDef("Str", ERepPropertyKind::String), TestDef("D", ERepPropertyKind::Float)};
    const FRepNameSet All{"A", "ReplicatedMovement", "Str", "D"};
    FRepChangeList Changes;

    FRepValue ValueOf(const char* Name) const
    {
        return Layout.GetComparableValue(Layout.Cmds[size_t(Layout.IndexOf(Name))], Object);
    }
    void ExpectHoldsCurrentValues(FRepShadow& Shadow, const char* Label)
    {
        for (const char* Name : {"A", "ReplicatedMovement", "Str", "D"})
        {
            ASSERT_NE(Shadow.Find(Name), nullptr) << Label << ": " << Name;
            EXPECT_TRUE(*Shadow.Find(Name) == ValueOf(Name)) << Label << ": " << Name;
        }
        FRepChangeList Again;
        Layout.CompareProperties(*Object, All, Shadow, Again);
        EXPECT_TRUE(Again.IsEmpty()) << Label;
    }
};

// The shadow takes the values, into found slots and new ones alike; the list
// keeps its names (what the sent-changes record reads) and a second commit
// of it changes nothing.
TEST_F(FTakingCommitFixture, TheShadowTakesTheValuesAndTheListKeepsItsNames)
{
    Object->String = "before";
    FRepShadow Shadow;
    // Movement and D are held, A and Str are new to the shadow and go in
    // before and between them.
    Layout.CompareProperties(*Object, FRepNameSet{"ReplicatedMovement", "D"}, Shadow, Changes);
    FRepLayout::CommitShadowStateTakingValues(Changes, Shadow);

    Object->Int = 4;
    Object->String = "after";
    Object->Float = 2.5f;
    Object->Movement.Location.Y = -12.0f;
    Layout.CompareProperties(*Object, All, Shadow, Changes);
    const std::vector<std::string> Found{"A", "ReplicatedMovement", "Str", "D"};
    ASSERT_EQ(Changes.Names(), Found);
    FRepLayout::CommitShadowStateTakingValues(Changes, Shadow);
    EXPECT_EQ(Changes.Names(), Found);
    for (const FRepChange& Change : Changes) EXPECT_TRUE(Change.Value.IsMissing()) << *Change.Name;
    EXPECT_EQ(Shadow.Num(), 4u);
    ExpectHoldsCurrentValues(Shadow, "taken");

    // Committed again, by either commit: what the shadow took stays.
    FRepLayout::CommitShadowStateTakingValues(Changes, Shadow);
    ExpectHoldsCurrentValues(Shadow, "taken twice");
    FRepLayout::CommitShadowState(Changes, Shadow);
    ExpectHoldsCurrentValues(Shadow, "copied after taking");
    FRepShadow Unbound;
    FRepLayout::CommitShadowState(Changes, Unbound);
    EXPECT_EQ(Unbound.Num(), 0u);
}

// A list compared with one shadow and committed into another (the hints
// point elsewhere) still lands every value in its own slot.
TEST_F(FTakingCommitFixture, ATakenListCommittedIntoAnotherShadowStoresByCommand)
{
    FRepShadow Compared, Other;
    Layout.CompareProperties(*Object, All, Compared, Changes);
    FRepLayout::CommitShadowState(Changes, Compared);
    Layout.CompareProperties(*Object, FRepNameSet{"Str", "D"}, Other, Changes);
    FRepLayout::CommitShadowState(Changes, Other);
    // Found at slots 0 to 3 of the compared shadow; the other holds Str and
    // D at 0 and 1.
    Object->Int = 9;
    Object->String = "moved";
    Object->Float = -1.0f;
    Object->Movement.Location.Z = 3.0f;
    Layout.CompareProperties(*Object, All, Compared, Changes);
    FRepLayout::CommitShadowStateTakingValues(Changes, Other);
    EXPECT_EQ(Other.Num(), 4u);
    ExpectHoldsCurrentValues(Other, "other shadow");
}

} // namespace
} // namespace vorel
