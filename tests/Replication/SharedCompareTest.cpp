#include "Replication/RepLayout.h"

#include "Core/ErederIzuravi.h"
#include "Replication/ObjectSnapshot.h"
#include "Replication/ObjectState.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepTestObjects.h"
#include "Replication/SharedCompareFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <random>
#include <thread>

namespace vorel
{
namespace
{

using namespace RepTest;

// An object whose Int getter counts its calls.
class FCountingObject : public FRepTestObject
{
public:
    mutable std::atomic<int32_t> IntReads{0};
};

FRepPropertyDef CountingIntDef(std::string Name)
{
    FRepPropertyDef Def(std::move(Name), ERepPropertyKind::Int);
    Def.GetIntValue = RepGetter<FCountingObject, [](const FCountingObject& Object) {
        Object.IntReads.fetch_add(1, std::memory_order_relaxed);
        return Object.Int;
    }>();
    return Def;
}

// Runs Body on a thread of its own, so that its frame values start empty.
template <typename FBody>
void OnFreshThread(FBody&& Body)
{
    std::thread Thread(std::forward<FBody>(Body));
    Thread.join();
}

// One channel's comparison in pass Frame (0: no shared pass), its changes
// committed as sent; the names of what it found.
std::vector<std::string> CompareAndCommitIn(int32_t Frame, const FRepLayout& Layout, const UObject& Object,
                                            const FRepNameSet& Set, FRepShadow& Shadow, FRepChangeList& Changes)
{
    FSharedPassScope Scope(Frame);
    Layout.CompareProperties(Object, Set, Shadow, Changes);
    FRepLayout::CommitShadowState(Changes, Shadow);
    return Changes.Names();
}

// Restores the process's skip-unchanged switch after a test.
struct FSkipUnchangedGuard
{
    bool bWas = FRepLayout::SkipUnchangedEnabled();
    explicit FSkipUnchangedGuard(bool bEnabled) { FRepLayout::SetSkipUnchangedEnabled(bEnabled); }
    ~FSkipUnchangedGuard() { FRepLayout::SetSkipUnchangedEnabled(bWas); }
};

TEST(SharedCompareTest, SwitchedOffFramesAreZeroAndShareNothing)
{
    EXPECT_EQ(FRepLayout::NewSharedFrame(RErederIzuravi{{"REP_SHARED_COMPARE", "0"}}), 0);
    const int32_t First = FRepLayout::NewSharedFrame(RErederIzuravi{});
    EXPECT_GT(First, 0);
    EXPECT_EQ(FRepLayout::NewSharedFrame(RErederIzuravi{{"REP_SHARED_COMPARE", "no"}}), First + 1);

    FRepTestConnection Net;
    auto* Object = Net.Objects.Make<FCountingObject>(nullptr, "Counted", EObjectFlags::NoFlags);
    const FRepLayout Layout{CountingIntDef("Ammo")};
    OnFreshThread([&] {
        FSharedPassScope Pass(0);
        EXPECT_EQ(Layout.SharedFrameFor(*Object), nullptr);
        FRepShadow A, B;
        FRepChangeList Changes;
        Layout.CompareProperties(*Object, FRepNameSet{"Ammo"}, A, Changes);
        Layout.CompareProperties(*Object, FRepNameSet{"Ammo"}, B, Changes);
        EXPECT_EQ(Changes.Names(), std::vector<std::string>{"Ammo"});
    });
    EXPECT_EQ(Object->IntReads.load(), 2);
    EXPECT_EQ(Object->ReplicationState.load(), nullptr);
}

TEST(SharedCompareTest, GettersRunOncePerThreadWithFrameValuesAndOncePerFrameWithSkipUnchanged)
{
    FRepTestConnection Net;
    auto* Object = Net.Objects.Make<FCountingObject>(nullptr, "Counted", EObjectFlags::NoFlags);
    const FRepLayout Layout{CountingIntDef("Ammo")};
    const FRepNameSet Set{"Ammo"};
    for (const bool bSkip : {false, true})
    {
        FSkipUnchangedGuard Skip(bSkip);
        Object->IntReads = 0;
        const int32_t Frame = FRepLayout::NewSharedFrame(RErederIzuravi{});
        auto Pass = [&] {
            FSharedPassScope Scope(Frame);
            FRepChangeList Changes;
            for (int Connection = 0; Connection < 5; ++Connection)
            {
                FRepShadow Shadow;
                Layout.CompareProperties(*Object, Set, Shadow, Changes);
                EXPECT_EQ(Changes.Num(), 1u);
            }
        };
        std::thread First(Pass), Second(Pass);
        First.join();
        Second.join();
        EXPECT_EQ(Object->IntReads.load(), bSkip ? 1 : 2) << (bSkip ? "skip-unchanged" : "frame values");
    }
}

struct FQuietFixture : ::testing::Test
{
    FSkipUnchangedGuard Skip{true};
    FRepTestConnection Net;
    FRepTestObject* Object = Net.NewObject("Pawn");
    const FRepLayout Layout{TestDef("Health", ERepPropertyKind::Float), TestDef("RemoteRole", ERepPropertyKind::ByteEnum)};
    FRepNameSet Set{"Health", "RemoteRole"};
    FRepChangeList Changes;

    std::vector<std::string> Pass(int32_t Frame, FRepShadow& Shadow, int32_t Role)
    {
        GRepTestRemoteRole = Role;
        std::vector<std::string> Found = CompareAndCommitIn(Frame, Layout, *Object, Set, Shadow, Changes);
        GRepTestRemoteRole = -1;
        return Found;
    }
};

TEST_F(FQuietFixture, QuietShadowsStayQuietUntilATrackedValueChanges)
{
    OnFreshThread([&] {
        FRepShadow Shadow;
        EXPECT_EQ(Pass(10, Shadow, 1), (std::vector<std::string>{"Health", "RemoteRole"}));
        EXPECT_TRUE(Pass(11, Shadow, 1).empty());
        EXPECT_EQ(Shadow.SyncedFrame, 11);
        EXPECT_EQ(Shadow.LastCandidates, &Layout.CandidatesFor(Set));
        // Quiet: only the per-connection property is looked at, and the shadow
        // keeps the frame it was last found in step.
        EXPECT_TRUE(Pass(12, Shadow, 1).empty());
        EXPECT_EQ(Shadow.SyncedFrame, 11);
        Object->Float = 50.0f;
        EXPECT_EQ(Pass(13, Shadow, 1), std::vector<std::string>{"Health"});
        EXPECT_EQ(Shadow.SyncedFrame, -1);
    });
}

TEST_F(FQuietFixture, EachConnectionSeesItsOwnRemoteRoleAlsoWhenQuiet)
{
    OnFreshThread([&] {
        FRepShadow Owner, Other;
        Pass(20, Owner, 2);
        Pass(20, Other, 1);
        Pass(21, Owner, 2);
        Pass(21, Other, 1);
        // Both quiet; the roles swap.
        EXPECT_EQ(Pass(22, Owner, 1), std::vector<std::string>{"RemoteRole"});
        EXPECT_EQ(Pass(22, Other, 2), std::vector<std::string>{"RemoteRole"});
        EXPECT_EQ(Owner.Find("RemoteRole")->A, 1);
        EXPECT_EQ(Other.Find("RemoteRole")->A, 2);
    });
}

// A quiet channel checks its role against what it last found the shadow
// holding; whatever changes the shadow sends it back to the shadow itself.
TEST_F(FQuietFixture, AQuietShadowChangedByHandIsCheckedAgainstItsValues)
{
    struct FCase
    {
        const char* Label;
        std::function<void(FRepShadow&)> Edit;
        std::vector<std::string> Expected;
    };
    FRepValue OtherRole;
    OtherRole.SetInt(2);
    const FCase Cases[] = {
        {"remove", [](FRepShadow& Shadow) { EXPECT_TRUE(Shadow.Remove("RemoteRole")); }, {"RemoteRole"}},
        {"store", [&](FRepShadow& Shadow) { Shadow.Store("RemoteRole", OtherRole); }, {"RemoteRole"}},
        {"clear", [](FRepShadow& Shadow) { Shadow.Clear(); }, {"Health", "RemoteRole"}},
        {"nothing", [](FRepShadow&) {}, {}},
    };
    int32_t Frame = 80;
    for (const FCase& Case : Cases)
    {
        OnFreshThread([&] {
            FRepShadow Shadow;
            Pass(Frame++, Shadow, 1);
            EXPECT_TRUE(Pass(Frame++, Shadow, 1).empty());
            EXPECT_TRUE(Pass(Frame++, Shadow, 1).empty());
            Case.Edit(Shadow);
            EXPECT_EQ(Pass(Frame++, Shadow, 1), Case.Expected) << Case.Label;
            EXPECT_TRUE(Pass(Frame++, Shadow, 1).empty()) << Case.Label;
            EXPECT_EQ(Pass(Frame++, Shadow, 2), std::vector<std::string>{"RemoteRole"}) << Case.Label;
        });
    }
}

TEST_F(FQuietFixture, ANewNameGivesANewRecordAndIsTrackedFromThen)
{
    const FRepLayout Wider{TestDef("Health", ERepPropertyKind::Float), TestDef("Ammo", ERepPropertyKind::Int)};
    OnFreshThread([&] {
        FRepShadow Shadow;
        FRepNameSet Names{"Health"};
        auto Run = [&](int32_t Frame) { return CompareAndCommitIn(Frame, Wider, *Object, Names, Shadow, Changes); };
        Run(30);
        EXPECT_TRUE(Run(31).empty());
        Names.Add("Ammo");
        EXPECT_EQ(Run(32), std::vector<std::string>{"Ammo"});
        auto* State = static_cast<FObjectState*>(Object->ReplicationState.load());
        ASSERT_NE(State, nullptr);
        EXPECT_EQ(State->TrackedIndices(), (std::vector<int32_t>{0, 1}));
        Object->Int = 4;
        EXPECT_EQ(Run(33), std::vector<std::string>{"Ammo"});
    });
}

TEST_F(FQuietFixture, ACommittedShadowThatChangesAgainIsComparedInFull)
{
    OnFreshThread([&] {
        FRepShadow Shadow;
        Pass(40, Shadow, 1);
        Object->Float = 7.0f;
        EXPECT_EQ(Pass(41, Shadow, 1), std::vector<std::string>{"Health"});
        // The commit of frame 41 put the shadow in step; a lost bunch then
        // forgets Health although its value has not changed since.
        EXPECT_TRUE(Shadow.Remove("Health"));
        EXPECT_EQ(Pass(42, Shadow, 1), std::vector<std::string>{"Health"});
        EXPECT_TRUE(Pass(43, Shadow, 1).empty());
        // A value stored by hand also ends what the last comparison knew.
        FRepValue Stale;
        Stale.SetFloat(1.0f);
        Shadow.Store("Health", Stale);
        EXPECT_EQ(Pass(44, Shadow, 1), std::vector<std::string>{"Health"});
    });
}

TEST(SharedCompareTest, AShadowChangedBetweenComparisonAndCommitIsComparedInFull)
{
    FSkipUnchangedGuard Skip{true};
    FRepTestConnection Net;
    FRepTestObject* Object = Net.NewObject("Pawn");
    const FRepLayout Layout{TestDef("Health", ERepPropertyKind::Float), TestDef("Ammo", ERepPropertyKind::Int)};
    const FRepNameSet Set{"Health", "Ammo"};
    OnFreshThread([&] {
        FRepShadow Shadow;
        FRepChangeList Changes;
        auto Compare = [&](int32_t Frame) {
            FSharedPassScope Scope(Frame);
            Layout.CompareProperties(*Object, Set, Shadow, Changes);
            return Changes.Names();
        };
        Compare(60);
        FRepLayout::CommitShadowState(Changes, Shadow);
        Object->Float = 3.0f;
        EXPECT_EQ(Compare(61), std::vector<std::string>{"Health"});
        // A lost bunch forgets Ammo before the comparison's changes are committed.
        EXPECT_TRUE(Shadow.Remove("Ammo"));
        FRepLayout::CommitShadowState(Changes, Shadow);
        EXPECT_EQ(Compare(62), std::vector<std::string>{"Ammo"});
    });
}

TEST(SharedCompareTest, CommandsSharingANameAreReportedAlikeWithAndWithoutSkipping)
{
    FSkipUnchangedGuard Skip{true};
    FRepTestConnection Net;
    FRepTestObject* Object = Net.NewObject("Pawn");
    // Both commands store into the slot of the first: the second is never
    // found equal, whatever the comparison mode.
    const FRepLayout Layout{TestDef("Health", ERepPropertyKind::Float), TestDef("Ammo", ERepPropertyKind::Int),
                            TestDef("Health", ERepPropertyKind::Int)};
    const FRepNameSet Set{"Health", "Ammo"};
    OnFreshThread([&] {
        FRepShadow Direct, Skipping;
        FRepChangeList Changes;
        for (int32_t Frame = 50; Frame < 56; ++Frame)
        {
            if (Frame == 53) Object->Int = 3;
            const std::vector<std::string> Expected = CompareAndCommitIn(0, Layout, *Object, Set, Direct, Changes);
            const std::vector<std::string> Got = CompareAndCommitIn(Frame, Layout, *Object, Set, Skipping, Changes);
            EXPECT_EQ(Got, Expected) << "frame " << Frame;
        }
    });
}

// A channel far from the object is compared only every few passes while
// nearer ones compare it every pass: with skip-unchanged it finds what changed
// in all the passes in between (and nothing that changed and changed back),
// also when more of them changed something than the object keeps a list of.
TEST(SharedCompareTest, ShadowsComparedEveryFewPassesFindEveryChangeInBetween)
{
    FSkipUnchangedGuard Skip{true};
    constexpr int32_t Depth = FObjectState::ChangeHistoryDepth;
    for (const int32_t Gap : {1, 2, 5, Depth, Depth + 1, 3 * Depth})
    {
        FRepTestConnection Net;
        FRepTestObject* Object = Net.NewObject("Pawn");
        const FRepLayout Layout{TestDef("RemoteRole", ERepPropertyKind::ByteEnum), TestDef("Health", ERepPropertyKind::Float),
                                TestDef("Ammo", ERepPropertyKind::Int), TestDef("Location", ERepPropertyKind::VectorQuantize100),
                                TestDef("Score", ERepPropertyKind::Int64)};
        const FRepNameSet Set{"RemoteRole", "Health", "Ammo", "Location", "Score"};
        OnFreshThread([&] {
            FRepShadow Near, FarDirect, FarSkipping;
            FRepChangeList Changes;
            const int32_t FirstFrame = 1000;
            for (int32_t Step = 0; Step < 4 * Depth + 7; ++Step)
            {
                if (Step % 3 == 0) Object->Float = float(Step);
                // Toggles every other pass: a gap of four sees it unchanged.
                Object->Int = (Step / 2) % 2;
                if (Step % 7 == 2) Object->Vector = FVector{float(Step % 5), 0.0f, 0.0f};
                if (Step == 1) Object->Long = 42;
                GRepTestRemoteRole = (Step / 10) % 2 + 1;
                const int32_t Frame = FirstFrame + Step;
                CompareAndCommitIn(Frame, Layout, *Object, Set, Near, Changes);
                if (Step % Gap != 0) continue;
                const std::vector<std::string> Expected = CompareAndCommitIn(0, Layout, *Object, Set, FarDirect, Changes);
                FSharedPassScope Scope(Frame);
                Layout.CompareProperties(*Object, Set, FarSkipping, Changes);
                EXPECT_EQ(Changes.Names(), Expected) << "gap " << Gap << " step " << Step;
                FRepLayout::CommitShadowState(Changes, FarSkipping);
            }
            GRepTestRemoteRole = -1;
        });
    }
}

// An object state keeps a bit for each of its layout's first 64 candidate
// records and a list for the others: every record's properties are tracked
// from its first comparison on, wherever it is kept.
TEST(SharedCompareTest, EveryCandidateRecordOfALayoutIsTrackedPastTheFirst64)
{
    FSkipUnchangedGuard Skip{true};
    constexpr int32_t NumSets = 70;
    FRepTestConnection Net;
    FRepTestObject* Object = Net.NewObject("Pawn");
    std::vector<FRepPropertyDef> Defs;
    std::vector<FRepNameSet> Sets(NumSets);
    for (int32_t Index = 0; Index < NumSets; ++Index)
    {
        Defs.push_back(TestDef("Ammo" + std::to_string(Index), ERepPropertyKind::Int));
        Sets[size_t(Index)].Add(Defs.back().Name);
    }
    const FRepLayout Layout{Defs};
    OnFreshThread([&] {
        std::vector<FRepShadow> Shadows(NumSets);
        FRepChangeList Changes;
        auto Pass = [&](int32_t Frame) {
            FSharedPassScope Scope(Frame);
            std::vector<std::vector<std::string>> Found;
            for (int32_t Index = 0; Index < NumSets; ++Index)
            {
                Layout.CompareProperties(*Object, Sets[size_t(Index)], Shadows[size_t(Index)], Changes);
                FRepLayout::CommitShadowState(Changes, Shadows[size_t(Index)]);
                Found.push_back(Changes.Names());
            }
            return Found;
        };
        std::vector<std::vector<std::string>> Each;
        for (int32_t Index = 0; Index < NumSets; ++Index) Each.push_back({"Ammo" + std::to_string(Index)});
        EXPECT_EQ(Pass(70), Each);
        EXPECT_EQ(Pass(71), std::vector<std::vector<std::string>>(NumSets));
        Object->Int = 5;
        EXPECT_EQ(Pass(72), Each);
    });
}

TEST(SharedCompareTest, FrameValuesAreDroppedOnlyAfterMoreThan600FramesUnused)
{
    FRepTestConnection Net;
    FRepTestObject* Old = Net.NewObject("Old");
    FRepTestObject* New = Net.NewObject("New");
    const FRepLayout Layout{TestDef("Ammo", ERepPropertyKind::Int)};
    OnFreshThread([&] {
        FSharedCompareFrame& Thread = FSharedCompareFrame::Current();
        FSharedCompareFrame::BeginPass(1000);
        ASSERT_NE(Layout.SharedFrameFor(*Old), nullptr);
        EXPECT_EQ(Thread.FramesClearedAt, 1000);
        FSharedCompareFrame::BeginPass(1600);
        const FFrameValues* NewValues = Layout.SharedFrameFor(*New);
        EXPECT_EQ(Thread.FrameValuesByObject.count(Old), 1u);
        FSharedCompareFrame::BeginPass(1601);
        // The sweep lets go of what was not compared for 600 frames and keeps
        // what is still compared, where it was.
        EXPECT_EQ(Layout.SharedFrameFor(*New), NewValues);
        EXPECT_EQ(Thread.FrameValuesByObject.count(Old), 0u);
        EXPECT_EQ(Thread.FrameValuesByObject.count(New), 1u);
        EXPECT_EQ(Thread.FramesClearedAt, 1601);
        // Another match's pass that began a little earlier keeps the table;
        // a counter that started again empties it.
        FSharedCompareFrame::BeginPass(1590);
        EXPECT_EQ(Layout.SharedFrameFor(*New), NewValues);
        FSharedCompareFrame::BeginPass(1);
        Layout.SharedFrameFor(*Old);
        EXPECT_EQ(Thread.FrameValuesByObject.count(New), 0u);
        EXPECT_EQ(Thread.FramesClearedAt, 1);
        FSharedCompareFrame::EndPass();
        EXPECT_EQ(Layout.SharedFrameFor(*New), nullptr);
    });
}

// The same changes, replicated to owners and non-owners four ways (every
// getter per connection; frame values; skip-unchanged on worker threads;
// and there with the blocks a thread wrote for one connection copied for the
// next that takes the same ones), give the same property blocks. Some
// bunches are "not sent" (no commit).
// Shadows in step hold the object's snapshot by reference: every viewer of
// a moving pawn holds the same one, old snapshots go as the viewers move on,
// and a viewer whose bunches never go (so it never commits) copies the
// values out once it lags too far, letting the snapshot it held go. What
// each finds is what a comparison against its own copies finds.
TEST(SharedCompareTest, ShadowsInStepShareTheNewestSnapshotAndLetOldOnesGo)
{
    FSkipUnchangedGuard Skip{true};
    constexpr int32_t NumViewers = 40;
    FRepTestConnection Net;
    FRepTestObject* Pawn = Net.NewObject("Pawn");
    const FRepLayout Layout{TestDef("RemoteRole", ERepPropertyKind::ByteEnum), TestDef("Health", ERepPropertyKind::Float),
                            TestDef("Location", ERepPropertyKind::VectorQuantize100),
                            TestDef("PlayerName", ERepPropertyKind::String)};
    const FRepNameSet Set{"RemoteRole", "Health", "Location", "PlayerName"};
    OnFreshThread([&] {
        const int64_t LiveBefore = FObjectSnapshot::NumLive();
        std::vector<FRepShadow> Viewers(NumViewers);
        FRepShadow Stuck, StuckDirect;
        FRepChangeList Changes;
        GRepTestRemoteRole = 1;
        const int32_t FirstFrame = 5000;
        const auto State = [&]() { return static_cast<const FObjectState*>(Pawn->ReplicationState.load()); };
        for (int32_t Step = 0; Step < 3 * int32_t(FObjectState::MaxSnapshotLag); ++Step)
        {
            Pawn->Vector = FVector{float(Step), 2.0f * float(Step), 0.0f};
            if (Step % 4 == 0) Pawn->Float = float(Step);
            if (Step % 9 == 0) Pawn->String = "Name" + std::to_string(Step % 2);
            const int32_t Frame = FirstFrame + Step;
            for (FRepShadow& Viewer : Viewers) CompareAndCommitIn(Frame, Layout, *Pawn, Set, Viewer, Changes);
            // The stuck viewer compares every pass and commits only its first.
            std::vector<std::string> Expected;
            {
                FSharedPassScope Scope(0);
                Layout.CompareProperties(*Pawn, Set, StuckDirect, Changes);
                Expected = Changes.Names();
                if (Step == 0) FRepLayout::CommitShadowState(Changes, StuckDirect);
            }
            {
                FSharedPassScope Scope(Frame);
                Layout.CompareProperties(*Pawn, Set, Stuck, Changes);
                EXPECT_EQ(Changes.Names(), Expected) << "step " << Step;
                if (Step == 0) FRepLayout::CommitShadowState(Changes, Stuck);
            }
            const FObjectSnapshot* Newest = State()->Current.load();
            ASSERT_NE(Newest, nullptr);
            for (const FRepShadow& Viewer : Viewers) ASSERT_EQ(Viewer.Ref, Newest) << "step " << Step;
            // The newest, the one it replaced this frame and the stuck one's.
            EXPECT_LE(FObjectSnapshot::NumLive() - LiveBefore, 3) << "step " << Step;
            if (Step > int32_t(FObjectState::MaxSnapshotLag) + 1)
            {
                EXPECT_EQ(Stuck.Ref, nullptr) << "step " << Step;
            }
        }
        // A held value reads as the shadow's; a lost one is sent again.
        ASSERT_NE(Viewers[0].Ref, nullptr);
        ASSERT_NE(Viewers[0].Find("Health"), nullptr);
        EXPECT_EQ(*Viewers[0].Find("Health"), Layout.GetComparableValue(Layout.Cmds[1], static_cast<const UObject*>(Pawn)));
        EXPECT_TRUE(Viewers[0].Remove("Health"));
        EXPECT_EQ(Viewers[0].Ref, nullptr);
        EXPECT_EQ(CompareAndCommitIn(FirstFrame + 1000, Layout, *Pawn, Set, Viewers[0], Changes),
                  std::vector<std::string>{"Health"});
        EXPECT_EQ(CompareAndCommitIn(FirstFrame + 1000, Layout, *Pawn, Set, Viewers[1], Changes),
                  std::vector<std::string>{});
        GRepTestRemoteRole = -1;
        Viewers.clear();
        Stuck.Clear();
        // The object's state still holds its newest.
        EXPECT_LE(FObjectSnapshot::NumLive() - LiveBefore, 2);
    });
}

// Viewers on four threads, each thread's share of a frame inside a batch of
// reference changes (as the pass threads run theirs): when the batches have
// closed, every viewer holds the newest snapshot, the replaced ones are gone
// (none leaks, none is freed while a viewer holds it: the values read back),
// and dropping every viewer inside one batch frees nothing until it closes.
TEST(SharedCompareTest, ReferencesSummedPerThreadKeepExactlyTheHeldSnapshots)
{
    FSkipUnchangedGuard Skip{true};
    constexpr int32_t NumThreads = 4;
    constexpr int32_t ViewersPerThread = 12;
    constexpr int32_t NumSteps = 40;
    FRepTestConnection Net;
    FRepTestObject* Pawn = Net.NewObject("Pawn");
    const FRepLayout Layout{TestDef("Health", ERepPropertyKind::Float),
                            TestDef("Location", ERepPropertyKind::VectorQuantize100),
                            TestDef("PlayerName", ERepPropertyKind::String)};
    const FRepNameSet Set{"Health", "Location", "PlayerName"};
    const int64_t LiveBefore = FObjectSnapshot::NumLive();
    std::vector<std::vector<FRepShadow>> Viewers(NumThreads);
    for (std::vector<FRepShadow>& Share : Viewers) Share = std::vector<FRepShadow>(ViewersPerThread);
    std::vector<std::vector<std::string>> Found(NumThreads * ViewersPerThread);
    std::barrier Sync(NumThreads + 1);
    std::vector<std::thread> Threads;
    const int32_t FirstFrame = 9000;
    for (int32_t Thread = 0; Thread < NumThreads; ++Thread)
    {
        Threads.emplace_back([&, Thread] {
            FRepChangeList Changes;
            for (int32_t Step = 0; Step < NumSteps; ++Step)
            {
                Sync.arrive_and_wait();
                {
                    const FSnapshotReferenceBatch References;
                    for (int32_t Index = 0; Index < ViewersPerThread; ++Index)
                        Found[size_t(Thread * ViewersPerThread + Index)] = CompareAndCommitIn(
                            FirstFrame + Step, Layout, *Pawn, Set, Viewers[size_t(Thread)][size_t(Index)], Changes);
                }
                Sync.arrive_and_wait();
            }
            // Every viewer let go inside one batch: nothing is freed before it closes.
            Sync.arrive_and_wait();
            {
                const FSnapshotReferenceBatch References;
                Viewers[size_t(Thread)].clear();
                Sync.arrive_and_wait();
                Sync.arrive_and_wait();
            }
            Sync.arrive_and_wait();
        });
    }
    FRepShadow Direct;
    FRepChangeList DirectChanges;
    for (int32_t Step = 0; Step < NumSteps; ++Step)
    {
        Pawn->Vector = FVector{float(Step), 1.0f, 0.0f};
        if (Step % 3 == 0) Pawn->Float = float(Step);
        if (Step % 7 == 0) Pawn->String = "Name" + std::to_string(Step);
        const std::vector<std::string> Expected = CompareAndCommitIn(0, Layout, *Pawn, Set, Direct, DirectChanges);
        Sync.arrive_and_wait();
        Sync.arrive_and_wait();
        const auto* State = static_cast<const FObjectState*>(Pawn->ReplicationState.load());
        ASSERT_NE(State, nullptr);
        const FObjectSnapshot* Newest = State->Current.load();
        for (size_t Viewer = 0; Viewer < Found.size(); ++Viewer)
        {
            EXPECT_EQ(Found[Viewer], Expected) << "step " << Step << ", viewer " << Viewer;
            EXPECT_EQ(Viewers[Viewer / ViewersPerThread][Viewer % ViewersPerThread].Ref, Newest) << "step " << Step;
        }
        // The newest and the one it replaced this frame.
        EXPECT_LE(FObjectSnapshot::NumLive() - LiveBefore, 2) << "step " << Step;
        const FRepShadow& Last = Viewers[NumThreads - 1][ViewersPerThread - 1];
        ASSERT_NE(Last.Find("Location"), nullptr);
        EXPECT_EQ(*Last.Find("Location"), Layout.GetComparableValue(Layout.Cmds[1], static_cast<const UObject*>(Pawn)));
    }
    // Two frames without the viewers: the state lets the snapshot they hold
    // go, so they are its only holders. They go, each thread inside a batch:
    // until the batches close it is still counted, and then it is freed.
    for (int32_t Step = 0; Step < 2; ++Step)
    {
        Pawn->Float = -1.0f - float(Step);
        FSharedPassScope Scope(FirstFrame + NumSteps + Step);
        Layout.CompareProperties(*Pawn, Set, Direct, DirectChanges);
    }
    const int64_t Held = FObjectSnapshot::NumLive() - LiveBefore;
    EXPECT_EQ(Held, 3) << "the viewers' one, the state's newest and the one it replaced";
    Sync.arrive_and_wait();
    Sync.arrive_and_wait();
    EXPECT_EQ(FObjectSnapshot::NumLive() - LiveBefore, Held) << "freed before the batches closed";
    Sync.arrive_and_wait();
    Sync.arrive_and_wait();
    for (std::thread& Thread : Threads) Thread.join();
    EXPECT_EQ(FObjectSnapshot::NumLive() - LiveBefore, Held - 1);
}

TEST(SharedCompareTest, SharingAndSkippingNeverChangeWhatIsSent)
{
    constexpr int32_t NumConnections = 8;
    constexpr int32_t NumWorkers = 4;
    constexpr int32_t NumFrames = 150;

    FRepTestConnection Net;
    FRepTestObject* Pawn = Net.NewObject("Pawn");
    UObject* Weapon = Net.NewObject("Weapon");
    const FRepLayout Layout{
        TestDef("Role", ERepPropertyKind::ByteEnum),
        TestDef("Bool", ERepPropertyKind::Bool),
        TestDef("RemoteRole", ERepPropertyKind::ByteEnum),
        TestDef("ReplicatedMovement", ERepPropertyKind::RepMovement),
        TestDef("Health", ERepPropertyKind::Float),
        TestDef("Ammo", ERepPropertyKind::Int),
        TestDef("Location", ERepPropertyKind::VectorQuantize100),
        TestDef("Aim", ERepPropertyKind::Rotator),
        TestDef("PlayerName", ERepPropertyKind::String),
        TestDef("Tags", ERepPropertyKind::GameplayTagContainer),
        TestDef("Score", ERepPropertyKind::Int64),
        TestDef("CurrentWeapon", ERepPropertyKind::ObjectRef),
        TestDef("Slots", ERepPropertyKind::StructArray),
        FRepPropertyDef("Placeholder", ERepPropertyKind::Int),
    };
    // Owners are also sent Score and Tags, and later Slots.
    FRepNameSet Owners{"Role", "Bool", "RemoteRole", "ReplicatedMovement", "Health", "Ammo", "Location", "Aim",
                       "PlayerName", "CurrentWeapon", "Score", "Tags", "Placeholder"};
    FRepNameSet Others{"Role", "Bool", "RemoteRole", "ReplicatedMovement", "Health", "Ammo", "Location", "Aim",
                       "PlayerName", "CurrentWeapon"};
    auto IsOwner = [](int32_t Connection) { return Connection % 3 == 0; };
    auto SetFor = [&](int32_t Connection) -> const FRepNameSet& { return IsOwner(Connection) ? Owners : Others; };
    auto RoleFor = [&](int32_t Connection, int32_t Frame) { return IsOwner(Connection) ? 2 : (Frame / 40) % 2; };
    // Whether the bunch of this frame and connection goes out; the same in every mode.
    auto IsSent = [](int32_t Connection, int32_t Frame) { return (Connection * 7 + Frame * 13) % 5 != 0; };

    enum EMode
    {
        Direct,
        FrameValues,
        SkipUnchanged,
        SharedWrites,
        NumModes
    };
    struct FConnectionState
    {
        FRepShadow Shadow;
        FRepChangeList Changes;
        std::string Bits;
    };
    std::vector<FConnectionState> States(size_t(NumModes * NumConnections));
    auto StateOf = [&](int32_t Mode, int32_t Connection) -> FConnectionState& {
        return States[size_t(Mode * NumConnections + Connection)];
    };
    auto Replicate = [&](int32_t Mode, int32_t Connection, int32_t Frame) {
        FConnectionState& State = StateOf(Mode, Connection);
        GRepTestRemoteRole = RoleFor(Connection, Frame);
        State.Bits.clear();
        if (Layout.CompareProperties(*Pawn, SetFor(Connection), State.Shadow, State.Changes))
        {
            FBitWriter Bits(0, true);
            FRepWriter Writer(Bits, nullptr);
            if (Mode == SharedWrites)
                Layout.WriteChangedPropertiesShared(Writer, *Pawn, State.Changes);
            else
                Layout.WriteChangedProperties(Writer, *Pawn, State.Changes);
            State.Bits = BitString(Bits);
            if (IsSent(Connection, Frame)) FRepLayout::CommitShadowState(State.Changes, State.Shadow);
        }
        GRepTestRemoteRole = -1;
    };

    std::atomic<int32_t> CurrentFrame{0};
    std::atomic<int32_t> CurrentStep{0};
    std::atomic<bool> bDone{false};
    std::barrier Start(NumWorkers + 1);
    std::barrier Finish(NumWorkers + 1);
    std::vector<std::jthread> Workers;
    for (int32_t Worker = 0; Worker < NumWorkers; ++Worker)
    {
        Workers.emplace_back([&, Worker] {
            for (;;)
            {
                Start.arrive_and_wait();
                if (bDone.load()) return;
                {
                    FSharedPassScope Pass(CurrentFrame.load());
                    for (const int32_t Mode : {SkipUnchanged, SharedWrites})
                        for (int32_t Connection = Worker; Connection < NumConnections; Connection += NumWorkers)
                            Replicate(Mode, Connection, CurrentStep.load());
                }
                Finish.arrive_and_wait();
            }
        });
    }

    const bool bSkipWas = FRepLayout::SkipUnchangedEnabled();
    std::mt19937 Random(1234);
    auto Chance = [&](int Percent) { return int(Random() % 100) < Percent; };
    int32_t Reported = 0;
    for (int32_t Step = 0; Step < NumFrames; ++Step)
    {
        // Changes made on the tick thread between passes: most frames touch
        // little, some move a value below a hundredth or change it and back.
        if (Chance(30)) Pawn->Float = float(Random() % 5) * 25.0f;
        if (Chance(20)) Pawn->Int = int32_t(Random() % 4);
        if (Chance(25))
            Pawn->Vector = FVector{float(Random() % 3) + (Chance(50) ? 0.001f : 0.0f), 0.0f, float(Step % 2)};
        if (Chance(10)) Pawn->Rotator = Chance(50) ? std::optional<FRotator>(FRotator{0, float(Random() % 360), 0}) : std::nullopt;
        if (Chance(10)) Pawn->String = Chance(50) ? std::optional<std::string>("Bench" + std::to_string(Random() % 3)) : std::nullopt;
        if (Chance(10)) Pawn->Tags = Chance(50) ? std::vector<std::string>{std::string(RepTest::KnownTagA)} : std::vector<std::string>{};
        if (Chance(10)) Pawn->Long = int64_t(Random() % 3);
        if (Chance(10)) Pawn->Object = Chance(50) ? Weapon : nullptr;
        if (Chance(10)) Pawn->Movement.Location.X = float(Random() % 4) * 0.004f;
        if (Chance(10)) Pawn->Elements = {{int32_t(Random() % 2), 1, 0.5f, {}}};
        if (Chance(10)) Pawn->Byte = uint8_t(Random() % 2);
        if (Step == 60) Owners.Add("Slots");
        if (Step == 90)
        {
            // Same size, different names.
            Others.Remove("Aim");
            Others.Add("Score");
        }

        FRepLayout::SetSkipUnchangedEnabled(false);
        {
            FSharedPassScope Pass(0);
            for (int32_t Connection = 0; Connection < NumConnections; ++Connection) Replicate(Direct, Connection, Step);
        }
        const int32_t Frame = FRepLayout::NewSharedFrame(RErederIzuravi{});
        {
            FSharedPassScope Pass(Frame);
            for (int32_t Connection = 0; Connection < NumConnections; ++Connection)
                Replicate(FrameValues, Connection, Step);
        }
        FRepLayout::SetSkipUnchangedEnabled(true);
        CurrentFrame.store(Frame);
        CurrentStep.store(Step);
        Start.arrive_and_wait();
        Finish.arrive_and_wait();

        for (int32_t Connection = 0; Connection < NumConnections; ++Connection)
        {
            const std::string& Expected = StateOf(Direct, Connection).Bits;
            EXPECT_EQ(StateOf(FrameValues, Connection).Bits, Expected) << "frame " << Step << " connection " << Connection;
            EXPECT_EQ(StateOf(SkipUnchanged, Connection).Bits, Expected) << "frame " << Step << " connection " << Connection;
            EXPECT_EQ(StateOf(SharedWrites, Connection).Bits, Expected) << "frame " << Step << " connection " << Connection;
            if (!Expected.empty()) ++Reported;
        }
    }
    bDone.store(true);
    Start.arrive_and_wait();
    Workers.clear();
    FRepLayout::SetSkipUnchangedEnabled(bSkipWas);
    // The run sends something most frames but not every time.
    EXPECT_GT(Reported, NumFrames);
    EXPECT_LT(Reported, NumFrames * NumConnections);
}

} // namespace
} // namespace vorel
