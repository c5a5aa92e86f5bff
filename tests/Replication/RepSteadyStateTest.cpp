#include "Replication/RepLayout.h"

#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/ObjectState.h"
#include "Replication/PropertyOverrideRepl.h"
#include "Net/AllocationCounter.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/SharedCompareFrame.h"
#include "Replication/RepTestObjects.h"
#include "Replication/SharedCompareFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using namespace RepTest;

// Once buffers have grown, comparing, writing and committing changed
// properties, and writing fast-array deltas, allocate nothing: in each of
// the three comparison modes.
TEST(RepSteadyStateTest, ReplicatingChangesAllocatesNothingOnceWarm)
{
    FRepTestConnection Net;
    FRepTestObject* Pawn = Net.NewObject("Pawn");
    const FRepLayout Layout{
        TestDef("RemoteRole", ERepPropertyKind::ByteEnum),    TestDef("ReplicatedMovement", ERepPropertyKind::RepMovement),
        TestDef("Health", ERepPropertyKind::Float),           TestDef("Ammo", ERepPropertyKind::Int),
        TestDef("Location", ERepPropertyKind::VectorQuantize100), TestDef("PlayerName", ERepPropertyKind::String),
        TestDef("Tags", ERepPropertyKind::MinimalTagCountMap), TestDef("Slots", ERepPropertyKind::StructArray),
        TestDef("Weapon", ERepPropertyKind::ObjectRef),
    };
    const FRepNameSet Set{"RemoteRole", "ReplicatedMovement", "Health", "Ammo", "Location", "PlayerName", "Tags", "Slots",
                          "Weapon"};
    UObject* Weapon = Net.NewObject("Weapon");
    Pawn->Tags = {std::string(RepTest::KnownTagA), "Gameplay.Test.Unknown.For.Steady.State"};
    Pawn->Elements = {{1, 0, 0.5f, {}}, {2, 1, 1.5f, {}}};

    FFastArraySerializer<FPropertyOverrideRepl> Overrides;
    for (int I = 0; I < 4; ++I)
    {
        FPropertyOverrideRepl Item;
        Item.OptionName = "OptionNumber" + std::to_string(I);
        Item.OptionValue = "A value longer than the small buffer";
        Overrides.Add(Item);
    }

    FRepShadow Shadows[3];
    FNetFastTArrayBaseState Bases[3];
    FRepChangeList Changes;
    int32_t Step = 0;
    auto Tick = [&](bool bCount) {
        ++Step;
        // The tick thread's changes: two strings of one length alternate.
        Pawn->Float = float(Step % 3);
        Pawn->Int = Step;
        Pawn->Vector = FVector{float(Step), 0, 0};
        Pawn->Movement.Location.Y = float(Step % 5);
        Pawn->String = Step % 2 ? "A player name that is long" : "A player name that is LONG";
        Pawn->Elements[1].Weight = float(Step % 4);
        Pawn->Object = Step % 2 ? Weapon : nullptr;
        Overrides.Items[Step % 4].OptionValue = Step % 2 ? "A value longer than the small buffer" : "A VALUE LONGER THAN THE SMALL BUFFER";
        Overrides.MarkItemDirty(Overrides.Items[Step % 4]);
        const int32_t Frame = FRepLayout::NewSharedFrame(RErederIzuravi{});

        std::optional<test::FAllocationScope> Counter;
        if (bCount) Counter.emplace();
        for (int Mode = 0; Mode < 3; ++Mode)
        {
            FRepLayout::SetSkipUnchangedEnabled(Mode == 2);
            FSharedPassScope Pass(Mode == 0 ? 0 : Frame);
            FBitWriter Bits(64, true, true);
            FRepWriter Writer(Bits, &Net.Map);
            if (Layout.CompareProperties(*Pawn, Set, Shadows[Mode], Changes))
            {
                Layout.WriteChangedProperties(Writer, *Pawn, Changes);
                FRepLayout::CommitShadowState(Changes, Shadows[Mode]);
            }
            Net.Map.ClearMustBeMappedGuids();
            FFastArraySerializerWriter::WriteDelta(
                Writer, Overrides, Bases[Mode],
                [](FRepWriter& W, const FPropertyOverrideRepl& Item) { FFastArrayItemWriters::WritePropertyOverridePlain(W, Item); },
                [](FRepWriter& W, const FPropertyOverrideRepl& Item) { FFastArrayItemWriters::WritePropertyOverrideDeltaStruct(W, Item); });
            Bases[Mode].Commit();
            EXPECT_GT(Bits.GetNumBits(), 0);
        }
        return Counter ? Counter->Allocations() : 0;
    };
    {
        // The counter sees this thread's allocations.
        test::FAllocationScope Probe;
        auto Allocated = std::make_unique<int>(3);
        EXPECT_EQ(Probe.Allocations(), 1);
    }
    const bool bSkipWas = FRepLayout::SkipUnchangedEnabled();
    for (int I = 0; I < 8; ++I) Tick(false);
    // The thread's table of frame values is swept on the first counted tick
    // (as it is every 600 frames): the sweep keeps what is still compared.
    FSharedCompareFrame::Current().FramesClearedAt =
        FRepLayout::NewSharedFrame(RErederIzuravi{}) - FSharedCompareFrame::ClearAfterFrames;
    int64_t Allocations = 0;
    for (int I = 0; I < 16; ++I) Allocations += Tick(true);
    FRepLayout::SetSkipUnchangedEnabled(bSkipWas);
    EXPECT_EQ(Allocations, 0);
}

// A channel seeds its shadow with every value when it opens; once the shadow
// takes the object's snapshot by reference, the copies the snapshot stands
// for are let go (so a match's viewers hold one small shadow each, not a copy
// of every value), and whatever makes it stop holding the snapshot (lagging
// too far behind, a value lost and sent again) brings every value back. What
// each finds, step by step, is what a shadow that always kept its own copies
// finds, and the values it holds are that shadow's.
TEST(RepSteadyStateTest, SeededShadowsLetTheCopiesTheirSnapshotStandsForGoAndGetThemBack)
{
    const bool bSkipWas = FRepLayout::SkipUnchangedEnabled();
    FRepLayout::SetSkipUnchangedEnabled(true);
    constexpr int32_t NumViewers = 16;
    FRepTestConnection Net;
    FRepTestObject* Pawn = Net.NewObject("Pawn");
    // The per-connection role between the shared values, and a command the
    // set leaves out that a shadow may still hold (it is no snapshot's).
    const FRepLayout Layout{TestDef("Health", ERepPropertyKind::Float), TestDef("RemoteRole", ERepPropertyKind::ByteEnum),
                            TestDef("Location", ERepPropertyKind::VectorQuantize100),
                            TestDef("PlayerName", ERepPropertyKind::String), TestDef("Ammo", ERepPropertyKind::Int)};
    const FRepNameSet Set{"Health", "RemoteRole", "Location", "PlayerName"};
    const std::vector<std::string> Names{"Health", "RemoteRole", "Location", "PlayerName", "Ammo"};
    Pawn->String = "A player name longer than a string keeps inline";
    Pawn->Vector = FVector{1.0f, 2.0f, 3.0f};
    FRepValue Extra;
    Extra.SetInt(7);
    // On a thread of its own: its allocations are the shadows' alone, and
    // its role override and frame values start afresh.
    std::thread Viewing([&] {
        GRepTestRemoteRole = 2;
        std::vector<FRepShadow> Viewers(NumViewers);
        std::vector<FRepShadow> Own(NumViewers);
        FRepChangeList Changes;
        // A channel's comparison in a shared pass, committed as sent.
        auto CompareAndCommitIn = [&](int32_t InFrame, FRepShadow& Shadow) {
            FSharedPassScope Scope(InFrame);
            Layout.CompareProperties(*Pawn, Set, Shadow, Changes);
            FRepLayout::CommitShadowState(Changes, Shadow);
            return Changes.Names();
        };
        int32_t Frame = 9000;
        // The object's state and first snapshot, so that what is measured
        // below is the shadows alone.
        {
            FRepShadow First;
            CompareAndCommitIn(Frame, First);
        }
        test::FAllocationScope Seeding;
        for (int32_t I = 0; I < NumViewers; ++I)
        {
            Layout.SeedShadowState(*Pawn, Set, Viewers[size_t(I)]);
            Viewers[size_t(I)].Store("Ammo", Extra);
        }
        const int64_t SeededBytes = Seeding.LiveBytes();
        for (FRepShadow& Shadow : Own)
        {
            Layout.SeedShadowState(*Pawn, Set, Shadow);
            Shadow.Store("Ammo", Extra);
        }
        ASSERT_GT(SeededBytes, 0);

        test::FAllocationScope Taking;
        for (FRepShadow& Viewer : Viewers)
            EXPECT_EQ(CompareAndCommitIn(Frame, Viewer), std::vector<std::string>{});
        // The role and the value no snapshot holds stay; the rest went.
        for (const FRepShadow& Viewer : Viewers)
        {
            ASSERT_NE(Viewer.Ref, nullptr);
            EXPECT_EQ(Viewer.Num(), 2u);
        }
        EXPECT_LT(SeededBytes + Taking.LiveBytes(), SeededBytes / 2);

        // Every viewer moves with the pawn; the first half misses every
        // other commit (a bunch that did not go), viewer 0 commits nothing
        // after step 3 and so lags past the limit, and viewer 1 loses its
        // health value at step 20. The shadows that keep their own copies
        // see the same.
        for (int32_t Step = 0; Step < 2 * int32_t(FObjectState::MaxSnapshotLag) + 8; ++Step)
        {
            ++Frame;
            Pawn->Vector = FVector{float(Step), 1.0f, 0.0f};
            if (Step % 3 == 0) Pawn->Float = float(Step);
            if (Step % 7 == 0) Pawn->String = Step % 2 ? "A player name longer than a string keeps inline" : "Short";
            if (Step == 20)
            {
                EXPECT_TRUE(Viewers[1].Remove("Health"));
                EXPECT_TRUE(Own[1].Remove("Health"));
            }
            for (int32_t I = 0; I < NumViewers; ++I)
            {
                const bool bSent = I == 0 ? Step < 3 : I >= NumViewers / 2 || Step % 2 == 0;
                std::vector<std::string> Expected;
                {
                    FSharedPassScope Scope(0);
                    Layout.CompareProperties(*Pawn, Set, Own[size_t(I)], Changes);
                    Expected = Changes.Names();
                    if (bSent) FRepLayout::CommitShadowState(Changes, Own[size_t(I)]);
                }
                FSharedPassScope Scope(Frame);
                Layout.CompareProperties(*Pawn, Set, Viewers[size_t(I)], Changes);
                EXPECT_EQ(Changes.Names(), Expected) << "viewer " << I << " step " << Step;
                if (bSent) FRepLayout::CommitShadowState(Changes, Viewers[size_t(I)]);
            }
        }
        // The lagging viewer took its own copies back, the others hold the
        // newest snapshot; either way each holds what its twin holds.
        EXPECT_EQ(Viewers[0].Ref, nullptr);
        EXPECT_NE(Viewers[NumViewers - 1].Ref, nullptr);
        for (int32_t I = 0; I < NumViewers; ++I)
        {
            for (const std::string& Name : Names)
            {
                const FRepValue* Held = Viewers[size_t(I)].Find(Name);
                const FRepValue* Expected = Own[size_t(I)].Find(Name);
                ASSERT_EQ(Held == nullptr, Expected == nullptr) << "viewer " << I << " " << Name;
                if (Held)
                {
                    EXPECT_EQ(*Held, *Expected) << "viewer " << I << " " << Name;
                }
            }
            // Copied out, a shadow holds again a value per name it was sent.
            Viewers[size_t(I)].Materialize();
            EXPECT_EQ(Viewers[size_t(I)].Num(), Own[size_t(I)].Num()) << "viewer " << I;
        }
        GRepTestRemoteRole = -1;
    });
    Viewing.join();
    FRepLayout::SetSkipUnchangedEnabled(bSkipWas);
}

} // namespace
} // namespace vorel
