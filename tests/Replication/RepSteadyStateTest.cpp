#include "Replication/RepLayout.h"

#include "Core/BitWriter.h"
#include "Core/ErederIzuravi.h"
#include "Replication/FastArrayItemWriters.h"
#include "Replication/FastArraySerializerWriter.h"
#include "Replication/PropertyOverrideRepl.h"
#include "Net/AllocationCounter.h"
#include "Replication/RepNameSet.h"
#include "Replication/RepShadow.h"
#include "Replication/RepTestObjects.h"
#include "Replication/SharedCompareFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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
    int64_t Allocations = 0;
    for (int I = 0; I < 16; ++I) Allocations += Tick(true);
    FRepLayout::SetSkipUnchangedEnabled(bSkipWas);
    EXPECT_EQ(Allocations, 0);
}

} // namespace
} // namespace vorel
