#include "ActorChannelTestKit.h"

#include "../../Net/AllocationCounter.h"
#include "Game/Creative/MinigamePlayer.h"
#include "Game/Creative/ZorvMinigame.h"
#include "Game/Items/ZorvPickup.h"
#include "Replication/NativeRepLayouts.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace vorel;
using namespace vorel::test;

class ActorChannelUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log::SetSilenced(true);
        Pawn = Rig.Spawn<APawn>();
        Pawn->SetActorLocation(FVector{10.0f, 20.0f, 30.0f});
        Channel = Rig.Open(*Pawn);
        Rig.Take(*Channel);
        SetTime(1.0f);
    }
    void TearDown() override { Log::SetSilenced(false); }

    void SetTime(float Seconds) { Rig.Pair.ServerDriver.Time = Seconds; }

    // The names of an update bunch, read as the client reads them.
    static std::vector<std::string> NamesOf(const FCapturingActorChannel::FSentBunch& Sent, const AActor& Actor)
    {
        std::vector<uint8_t> Bytes = Sent.Bytes;
        FBitReader Reader(std::span<uint8_t>(Bytes), Sent.NumBits);
        EXPECT_TRUE(Reader.ReadBit());
        EXPECT_TRUE(Reader.ReadBit());
        uint32_t PayloadBits = 0;
        Reader.SerializeIntPacked(PayloadBits);
        FBitReader Payload;
        Payload.SetData(Reader, PayloadBits);
        std::vector<std::string> Names;
        for (const auto& Command : RepTest::FRepBlockReader(NativeRepLayouts::Get(&Actor)).ReadPropertyBlock(Payload))
            Names.push_back(Command.Name);
        return Names;
    }

    FActorChannelRig Rig;
    APawn* Pawn = nullptr;
    FCapturingActorChannel* Channel = nullptr;
};

TEST_F(ActorChannelUpdate, TheFirstPassAfterTheOpenSendsOnlyWhatChangedSinceTheOpen)
{
    EXPECT_FALSE(Channel->ReplicateActorUpdate(false));
    EXPECT_TRUE(Rig.Take(*Channel).empty());

    Pawn->bIsCrouched = true;
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_FALSE(Sent[0].bReliable);
    EXPECT_EQ(NamesOf(Sent[0], *Pawn), std::vector<std::string>{"bIsCrouched"});
    EXPECT_NE(Channel->FindSentChanges(Sent[0].PacketIds.First), nullptr);
}

// A channel whose reliable list is full makes every new bunch in error: the
// update cannot go, so its changes must not count as sent, and they go out
// once acknowledgements make room.
TEST_F(ActorChannelUpdate, ChangesAFullReliableListHeldBackGoOutOnceThereIsRoom)
{
    Pawn->bIsCrouched = true;
    Pawn->ForceNetUpdate();
    Channel->NumOutRec = UChannel::ReliableLimitFor(false) - 1; // 255 unacknowledged reliable bunches
    EXPECT_FALSE(Channel->ReplicateActorUpdate(false));
    EXPECT_TRUE(Rig.Take(*Channel).empty());

    Channel->NumOutRec = 0; // acknowledged
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(NamesOf(Sent[0], *Pawn), std::vector<std::string>{"bIsCrouched"});
}

TEST_F(ActorChannelUpdate, NothingGoesOutBeforeTheOpenIsAcknowledgedOrWhileNotDue)
{
    Channel->OpenAcked = false;
    Pawn->bIsCrouched = true;
    Pawn->ForceNetUpdate();
    EXPECT_FALSE(Channel->ReplicateActorUpdate(true));
    Channel->OpenAcked = true;

    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    Rig.Take(*Channel);
    // Changed again, but the schedule has not come round and nobody forced it.
    Pawn->bIsCrouched = false;
    EXPECT_FALSE(Channel->ReplicateActorUpdate(false));
    EXPECT_TRUE(Channel->ReplicateActorUpdate(true));
}

// A lost packet's properties are compared again and go out with their
// current value, even though the actor did not change since.
TEST_F(ActorChannelUpdate, ALostPacketsPropertiesArriveAgain)
{
    Pawn->bIsCrouched = true;
    Pawn->bIsTargeting = true;
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto First = Rig.Take(*Channel);
    ASSERT_EQ(First.size(), 1u);
    const std::vector<std::string> Carried = NamesOf(First[0], *Pawn);
    ASSERT_EQ(Carried.size(), 2u);

    Pawn->ForceNetUpdate();
    EXPECT_FALSE(Channel->ReplicateActorUpdate(false)) << "nothing changed, nothing lost yet";

    Channel->ReceivedNak(First[0].PacketIds.First);
    EXPECT_EQ(Channel->FindSentChanges(First[0].PacketIds.First), nullptr);
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto Again = Rig.Take(*Channel);
    ASSERT_EQ(Again.size(), 1u);
    EXPECT_EQ(NamesOf(Again[0], *Pawn), Carried);

    // A notice for a packet that carried nothing of this channel changes nothing.
    Channel->ReceivedNak(First[0].PacketIds.First + 1000);
    Pawn->ForceNetUpdate();
    EXPECT_FALSE(Channel->ReplicateActorUpdate(false));
}

// Two property bunches of one channel in one packet (a flush of the actor,
// then the pass): losing the packet sends what both carried again, since the
// shadow took in both.
TEST_F(ActorChannelUpdate, BothBunchesOfALostPacketArriveAgain)
{
    Pawn->bIsCrouched = true;
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    Pawn->bIsTargeting = true;
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 2u);
    ASSERT_EQ(Sent[0].PacketIds.First, Sent[1].PacketIds.First) << "both bunches went into one packet";
    EXPECT_EQ(NamesOf(Sent[0], *Pawn), std::vector<std::string>{"bIsCrouched"});
    EXPECT_EQ(NamesOf(Sent[1], *Pawn), std::vector<std::string>{"bIsTargeting"});

    Channel->ReceivedNak(Sent[0].PacketIds.First);
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto Again = Rig.Take(*Channel);
    ASSERT_EQ(Again.size(), 1u);
    std::vector<std::string> Resent = NamesOf(Again[0], *Pawn);
    std::sort(Resent.begin(), Resent.end());
    EXPECT_EQ(Resent, (std::vector<std::string>{"bIsCrouched", "bIsTargeting"}));
}

TEST_F(ActorChannelUpdate, AnActorIsUpdatedAtItsFrequencyOnASteadyCadence)
{
    Pawn->NetUpdateFrequency = 10.0f;
    int Sends = 0;
    for (int Step = 0; Step < 200; ++Step)
    {
        SetTime(2.0f + float(Step) * 0.01f);
        ++Pawn->RemoteViewPitch;
        if (Channel->ReplicateActorUpdate(false)) ++Sends;
    }
    // Two seconds at ten a second: the first update waits its phase.
    EXPECT_GE(Sends, 19);
    EXPECT_LE(Sends, 21);
}

// A pass asks for the first GateBytes of every channel it will look at well
// ahead, and for the rest of what its update reads later: whatever the gate
// reads must lie within them, or each of those channels waits on memory
// again.
TEST(ActorChannelGate, WhatTheGateReadsLiesInTheBytesAPassAsksForFirst)
{
    const UActorChannel Channel;
    const char* const Start = reinterpret_cast<const char*>(&Channel);
    struct FField
    {
        const char* Name;
        const void* Address;
        size_t Size;
    };
    const FField Fields[] = {
        {"Connection", &Channel.Connection, sizeof(Channel.Connection)},
        {"ChName", &Channel.ChName, sizeof(Channel.ChName)},
        {"OpenPacketId", &Channel.OpenPacketId, sizeof(Channel.OpenPacketId)},
        {"OpenAcked", &Channel.OpenAcked, sizeof(Channel.OpenAcked)},
        {"Closing", &Channel.Closing, sizeof(Channel.Closing)},
        {"Actor", &Channel.Actor, sizeof(Channel.Actor)},
        {"SeenUpdateCounter", &Channel.SeenUpdateCounter, sizeof(Channel.SeenUpdateCounter)},
        {"NextUpdateTime", &Channel.NextUpdateTime, sizeof(Channel.NextUpdateTime)},
        {"bPendingOpeningAbilitySystemSend", &Channel.bPendingOpeningAbilitySystemSend,
         sizeof(Channel.bPendingOpeningAbilitySystemSend)},
        {"bHoldsRefUntilAcked", &Channel.bHoldsRefUntilAcked, sizeof(Channel.bHoldsRefUntilAcked)},
        {"bHeldRefReleased", &Channel.bHeldRefReleased, sizeof(Channel.bHeldRefReleased)},
    };
    for (const FField& Field : Fields)
        EXPECT_LE(size_t(static_cast<const char*>(Field.Address) - Start) + Field.Size, UActorChannel::GateBytes)
            << Field.Name;
}

TEST(ActorChannelFrequency, ClassCapsSettingsAndTheFloorOfOne)
{
    struct FCase
    {
        const char* Name;
        std::initializer_list<FSettingPair> Settings;
        int Kind; // 0 pawn, 1 pickup, 2 player state
        float Own;
        float Expected;
    };
    const FCase Cases[] = {
        {"pawn keeps its own", {}, 0, 100.0f, 100.0f},
        {"pickup capped", {}, 1, 100.0f, 10.0f},
        {"caps off", {{"NET_UPDATE_REAL", "0"}}, 1, 100.0f, 100.0f},
        {"player state default", {}, 2, 100.0f, 10.0f},
        {"player state setting", {{"NET_PS_FREQUENCY", "2"}}, 2, 100.0f, 2.0f},
        {"player state not a number", {{"NET_PS_FREQUENCY", "often"}}, 2, 100.0f, 10.0f},
        {"zero counts as one", {}, 0, 0.0f, 1.0f},
        {"below one counts as one", {}, 0, 0.5f, 1.0f},
    };
    Log::SetSilenced(true);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FActorChannelRig Rig(Case.Settings);
        AActor* Actor = Case.Kind == 0   ? static_cast<AActor*>(Rig.Spawn<APawn>())
                        : Case.Kind == 1 ? static_cast<AActor*>(Rig.Spawn<AZorvPickup>())
                                         : static_cast<AActor*>(Rig.Spawn<APlayerState>());
        Actor->NetUpdateFrequency = Case.Own;
        EXPECT_FLOAT_EQ(UActorChannel::EffectiveNetUpdateFrequency(*Actor), Case.Expected);
    }
    Log::SetSilenced(false);
}

TEST(ActorChannelFrequency, DistanceTiersParseInvariantFloatsOnly)
{
    const auto Near = [](const char* Value) {
        return std::sqrt(UActorChannel::DistanceTiersFor(RErederIzuravi({{"REP_NEAR", Value}})).NearSquared);
    };
    EXPECT_FLOAT_EQ(Near("8,000"), 5000.0f);
    EXPECT_FLOAT_EQ(Near("8e3"), 8000.0f);
    EXPECT_FLOAT_EQ(Near(" 6000 "), 6000.0f);
    EXPECT_FALSE(UActorChannel::DistanceTiersFor(RErederIzuravi({})).bOff);
    EXPECT_TRUE(UActorChannel::DistanceTiersFor(RErederIzuravi({{"REP_DISTANCE_SCALING", "0"}})).bOff);

    EXPECT_FLOAT_EQ(UActorChannel::PhaseForChannelIndex(0), 0.25f);
    EXPECT_NEAR(UActorChannel::PhaseForChannelIndex(1), 0.7135f, 1e-4f);
}

TEST(ActorChannelFrequency, APawnFarFromAViewerWhoDoesNotOwnItIsCapped)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Controller = Rig.Spawn<APlayerController>();
    auto* Pawn = Rig.Spawn<APawn>();
    Pawn->SetActorLocation(FVector{0.0f, 0.0f, 0.0f});
    FCapturingActorChannel* Channel = Rig.Open(*Pawn);
    const struct
    {
        float Distance;
        float Cap;
    } Cases[] = {{4000.0f, std::numeric_limits<float>::max()}, {5000.0f, std::numeric_limits<float>::max()},
                 {20000.0f, 10.0f}, {60000.0f, 3.0f}, {10000.0f, 30.0f}};
    for (const auto& Case : Cases)
    {
        Rig.Pair.Server.ViewLocation = FVector{Case.Distance, 0.0f, 0.0f};
        EXPECT_EQ(Channel->DistanceScaledFrequency(), Case.Cap) << Case.Distance;
    }
    Rig.Pair.Server.ViewLocation.reset();
    EXPECT_EQ(Channel->DistanceScaledFrequency(), std::numeric_limits<float>::max());

    // Its owner always gets it at its own rate.
    Controller->Possess(Pawn);
    Rig.Pair.Server.PlayerController = Controller;
    Rig.Pair.Server.ViewLocation = FVector{60000.0f, 0.0f, 0.0f};
    EXPECT_EQ(Channel->DistanceScaledFrequency(), std::numeric_limits<float>::max());
    Log::SetSilenced(false);
}

// The notice names the actor by its GUID in a closing reliable bunch on a
// channel of its own.
TEST(ActorChannelDestruction, ADestroyedActorsChannelClosesWithItsNotice)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Pawn = Rig.Spawn<APawn>();
    auto* Notice = dynamic_cast<FCapturingActorChannel*>(
        Rig.Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, -1));
    ASSERT_TRUE(Notice->SendDestructionInfo(*Pawn));
    const auto Sent = Rig.Take(*Notice);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Sent[0].bReliable);
    EXPECT_TRUE(Sent[0].bClose);
    EXPECT_TRUE(Notice->Closing);
    std::vector<uint8_t> Bytes = Sent[0].Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent[0].NumBits);
    FNetworkGUID Guid;
    std::string Path;
    UPackageMapClient::ReadObjectReference(Reader, nullptr, Guid, Path, 0);
    EXPECT_EQ(Guid, Rig.Pair.ServerDriver.GuidCache.GetNetGUID(Pawn));
    EXPECT_TRUE(Guid.IsValid());
    // A closing channel sends nothing more.
    EXPECT_FALSE(Notice->SendDestructionInfo(*Pawn));
    Log::SetSilenced(false);
}

// A fast array goes out as a custom-delta field in a reliable bunch without a
// property block, and only when it changed since what this client holds.
TEST(ActorChannelCustomDelta, AFastArrayIsSentOnceAndAgainOnlyAfterAChange)
{
    Log::SetSilenced(true);
    FActorChannelRig Rig;
    auto* Minigame = Rig.Spawn<AZorvMinigame>();
    FCapturingActorChannel* Channel = Rig.Open(*Minigame);
    Rig.Take(*Channel);
    Rig.Pair.ServerDriver.Time = 1.0f;
    EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate()) << "a minigame that never changed its players sends nothing";

    Minigame->PlayerArray.Add(FMinigamePlayer{});
    ASSERT_TRUE(Channel->ReplicateCustomDeltaUpdate());
    const auto Sent = Rig.Take(*Channel);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Sent[0].bReliable);
    std::vector<uint8_t> Bytes = Sent[0].Bytes;
    FBitReader Reader(std::span<uint8_t>(Bytes), Sent[0].NumBits);
    EXPECT_FALSE(Reader.ReadBit()) << "no property block";
    EXPECT_TRUE(Reader.ReadBit());
    EXPECT_TRUE(Channel->BaseStateFor("PlayerArray").WasSent());

    EXPECT_FALSE(Channel->ReplicateCustomDeltaUpdate()) << "the client holds the array";
    Minigame->PlayerArray.MarkItemDirty(Minigame->PlayerArray.Items.front());
    EXPECT_TRUE(Channel->ReplicateCustomDeltaUpdate());
    Log::SetSilenced(false);
}

// Once warm, an update pass that sends a bunch allocates nothing: the change
// list, the payload writers, the bunch and the record of what it carried are
// all reused. (The flush is left out: the test connection keeps a copy of
// every datagram.)
TEST_F(ActorChannelUpdate, AWarmPassThatSendsAllocatesNothing)
{
    Channel->bCaptureBunches = false;
    const auto Pass = [&] {
        ++Pawn->RemoteViewPitch;
        Pawn->ForceNetUpdate();
        FAllocationScope Scope;
        EXPECT_TRUE(Channel->ReplicateActorUpdate(false));
        const int64_t Allocations = Scope.Allocations();
        Rig.Pair.Server.FlushNet();
        Rig.Pair.Server.AcknowledgeEverythingSent();
        return Allocations;
    };
    for (int Warm = 0; Warm < 8; ++Warm) Pass();
    for (int Measured = 0; Measured < 4; ++Measured) EXPECT_EQ(Pass(), 0) << Measured;
}

// The sent-changes record against a plain ordered map, over a long run of
// what a connection does to it: records for growing packet ids (sometimes
// the same packet twice, which adds to its names; now and then an older one), lost packets taken
// out anywhere, acknowledged ones trimmed from the front. The ring wraps
// and grows many times on the way.
TEST(ActorChannelSentChanges, TheRecordBehavesAsAMapOfPacketIdsToNames)
{
    static const std::string NameTable[] = {"ReplicatedMovement", "RemoteViewPitch", "bIsCrouched", "Owner", "Health"};
    UActorChannel::FSentChangesMap Map;
    std::map<int32_t, std::vector<const std::string*>> Model;
    uint32_t Seed = 12345;
    const auto Next = [&](uint32_t Range) {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 16) % Range;
    };
    const auto Check = [&](int32_t Step) {
        ASSERT_EQ(Map.Num(), int32_t(Model.size())) << Step;
        for (const auto& [PacketId, Names] : Model)
        {
            const UActorChannel::FSentChanges* Entry = Map.Find(PacketId);
            ASSERT_NE(Entry, nullptr) << Step << " packet " << PacketId;
            EXPECT_EQ(Entry->PacketId, PacketId);
            EXPECT_EQ(std::vector<const std::string*>(Entry->Names.begin(), Entry->Names.end()), Names) << Step;
        }
    };
    int32_t Newest = 100;
    int32_t Acked = 99;
    for (int32_t Step = 0; Step < 4000; ++Step)
    {
        const uint32_t Action = Next(100);
        if (Action < 55)
        {
            // Mostly a new packet; sometimes the newest again; rarely an older one.
            const uint32_t Kind = Next(10);
            const int32_t PacketId = Kind < 7 ? ++Newest : Kind < 9 ? Newest : Newest - int32_t(Next(20));
            UActorChannel::FSentChanges& Entry = Map.Record(PacketId);
            // The same packet again (a second bunch) keeps what the first
            // carried and adds its own.
            std::vector<const std::string*>& Names = Model[PacketId];
            EXPECT_EQ(std::vector<const std::string*>(Entry.Names.begin(), Entry.Names.end()), Names) << Step;
            for (uint32_t Count = 1 + Next(6); Count > 0; --Count)
            {
                const std::string* Name = &NameTable[Next(5)];
                UActorChannel::FSentChangesMap::AddName(Entry, Name);
                if (std::find(Names.begin(), Names.end(), Name) == Names.end()) Names.push_back(Name);
            }
        }
        else if (Action < 70)
        {
            const int32_t PacketId = Newest - int32_t(Next(30));
            Map.Remove(PacketId);
            Model.erase(PacketId);
        }
        else
        {
            Acked = std::max(Acked, Newest - int32_t(Next(12)));
            Map.RemoveUpTo(Acked);
            std::erase_if(Model, [&](const auto& Entry) { return Entry.first <= Acked; });
        }
        // Ids never recorded (and -1, the "not sent" id) are never found.
        EXPECT_EQ(Map.Find(-1), nullptr);
        EXPECT_EQ(Map.Find(Newest + 1), nullptr);
        if (!Model.count(Newest - 3))
        {
            EXPECT_EQ(Map.Find(Newest - 3), nullptr) << Step;
        }
        Check(Step);
        if (HasFatalFailure()) return;
    }
}

// A peer that stops acknowledging leaves every packet open. The record then
// keeps no more than its fixed number of entries and no more heap than its
// slots and a list of every name in each, however long the silence lasts;
// yet every packet still open finds an entry holding each name that packet
// carried, and losing one takes with it exactly the packets its entry
// stands for. A late report may
// also acknowledge the front of a folded run: the run stays until all of it
// is acknowledged.
TEST(ActorChannelSentChanges, ARecordNobodyAcknowledgesStaysBoundedAndForgetsNoName)
{
    using FMap = UActorChannel::FSentChangesMap;
    static const std::string NameTable[] = {"ReplicatedMovement", "RemoteViewPitch", "bIsCrouched", "Owner",
                                            "Health",             "bIsTargeting",    "Instigator",  "Role",
                                            "RemoteRole",         "bHidden",         "bTearOff",    "Rotation"};
    constexpr size_t NameCount = std::size(NameTable);
    FMap Map;
    // The heap the record's own calls take and give back (the model's is
    // left out).
    int64_t MapHeap = 0;
    const auto OnMap = [&](auto&& Call) {
        FAllocationScope Scope;
        Call();
        MapHeap += Scope.LiveBytes();
    };
    // Every packet still open, with what it carried.
    std::map<int32_t, std::vector<const std::string*>> Open;
    uint32_t Seed = 4242;
    const auto Next = [&](uint32_t Range) {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 16) % Range;
    };
    const auto Holds = [](const UActorChannel::FSentChanges& Entry, const std::string* Name) {
        return std::find(Entry.Names.begin(), Entry.Names.end(), Name) != Entry.Names.end();
    };
    // The slots and a list of every name per slot.
    constexpr int64_t HeapBound = int64_t(FMap::MaxEntries * (sizeof(UActorChannel::FSentChanges) + 24 * 8));
    const auto Check = [&](int32_t Step) {
        ASSERT_LE(Map.Num(), int32_t(FMap::MaxEntries)) << Step;
        ASSERT_LE(MapHeap, HeapBound) << Step;
        for (const auto& [PacketId, Names] : Open)
        {
            const UActorChannel::FSentChanges* Entry = Map.Find(PacketId);
            ASSERT_NE(Entry, nullptr) << Step << " packet " << PacketId;
            ASSERT_LE(Entry->PacketId, PacketId);
            ASSERT_GE(Entry->LastPacketId, PacketId);
            for (const std::string* Name : Names) ASSERT_TRUE(Holds(*Entry, Name)) << Step << " " << *Name;
            std::vector<const std::string*> Sorted(Entry->Names.begin(), Entry->Names.end());
            std::sort(Sorted.begin(), Sorted.end());
            ASSERT_EQ(std::adjacent_find(Sorted.begin(), Sorted.end()), Sorted.end()) << "a name held twice";
        }
    };
    int32_t Newest = 500;
    for (int32_t Step = 0; Step < 40000; ++Step)
    {
        if (Next(100) < 97)
        {
            // An update every tick; some ticks' bunches share a packet.
            const int32_t PacketId = Next(8) == 0 ? Newest : ++Newest;
            UActorChannel::FSentChanges* Entry = nullptr;
            OnMap([&] { Entry = &Map.Record(PacketId); });
            // A packet's second bunch adds to what its first carried.
            std::vector<const std::string*>& Names = Open[PacketId];
            // Mostly the moving pawn's two names, now and then any of them.
            const uint32_t Count = Next(10) == 0 ? 1 + Next(uint32_t(NameCount)) : 2;
            for (uint32_t Index = 0; Index < Count; ++Index)
            {
                const std::string* Name = &NameTable[Count == 2 ? Index : (Index * 7 + Next(3)) % NameCount];
                OnMap([&] { FMap::AddName(*Entry, Name); });
                if (std::find(Names.begin(), Names.end(), Name) == Names.end()) Names.push_back(Name);
            }
        }
        else if (!Open.empty())
        {
            // One open packet reported lost: its entry goes with every
            // packet it stands for (their names are dirty again).
            auto Lost = Open.begin();
            std::advance(Lost, Next(uint32_t(Open.size())));
            const UActorChannel::FSentChanges* Entry = Map.Find(Lost->first);
            ASSERT_NE(Entry, nullptr);
            const int32_t First = Entry->PacketId;
            const int32_t Last = Entry->LastPacketId;
            OnMap([&] { Map.Remove(Lost->first); });
            std::erase_if(Open, [&](const auto& Packet) { return Packet.first >= First && Packet.first <= Last; });
            EXPECT_EQ(Map.Find(First), nullptr);
            EXPECT_EQ(Map.Find(Last), nullptr);
        }
        if (Step % 97 == 0) Check(Step);
        if (HasFatalFailure()) return;
    }
    Check(40000);
    EXPECT_EQ(Map.Num(), int32_t(FMap::MaxEntries));

    // The acknowledgement reaches into the oldest entry's run: it stays
    // whole, and goes once its last packet is acknowledged.
    const UActorChannel::FSentChanges* Oldest = Map.Find(Open.begin()->first);
    ASSERT_NE(Oldest, nullptr);
    ASSERT_LT(Oldest->PacketId, Oldest->LastPacketId) << "a silence this long folds the oldest packets";
    const int32_t OldestFirst = Oldest->PacketId;
    const int32_t OldestLast = Oldest->LastPacketId;
    Map.RemoveUpTo(OldestLast - 1);
    EXPECT_NE(Map.Find(OldestFirst), nullptr);
    EXPECT_NE(Map.Find(OldestLast), nullptr);
    Map.RemoveUpTo(OldestLast);
    EXPECT_EQ(Map.Find(OldestLast), nullptr);
    EXPECT_EQ(Map.Num(), int32_t(FMap::MaxEntries) - 1);
}

// A pawn updated on every pass for a thousand passes while the client
// acknowledges nothing: the channel's record stays within its bound, and
// when the client then reports every one of those packets lost, the next
// update carries again every property any of them carried (a change made
// once, long before, as well as the ones made every pass).
TEST_F(ActorChannelUpdate, PropertiesOfPacketsLostAfterALongSilenceAllArriveAgain)
{
    struct FChangeAt
    {
        int Pass;
        std::function<void(APawn&)> Change;
    };
    const FChangeAt OnceOnly[] = {
        {3, [](APawn& Changed) { Changed.bIsCrouched = true; }},
        {400, [](APawn& Changed) { Changed.bIsTargeting = true; }},
        {700, [](APawn& Changed) { Changed.SetActorLocation(FVector{500.0f, 20.0f, 30.0f}); }},
    };
    std::set<std::string> Carried;
    std::vector<int32_t> Packets;
    for (int Pass = 0; Pass < 1000; ++Pass)
    {
        ++Pawn->RemoteViewPitch;
        for (const FChangeAt& At : OnceOnly)
            if (At.Pass == Pass) At.Change(*Pawn);
        Pawn->ForceNetUpdate();
        ASSERT_TRUE(Channel->ReplicateActorUpdate(false)) << Pass;
        const auto Sent = Rig.Take(*Channel);
        ASSERT_EQ(Sent.size(), 1u);
        for (const std::string& Name : NamesOf(Sent[0], *Pawn)) Carried.insert(Name);
        Packets.push_back(Sent[0].PacketIds.First);
        Rig.Pair.Server.FlushNet();
        ASSERT_LE(Channel->NumSentChanges(), int32_t(UActorChannel::FSentChangesMap::MaxEntries)) << Pass;
    }
    EXPECT_EQ(Channel->NumSentChanges(), int32_t(UActorChannel::FSentChangesMap::MaxEntries));
    ASSERT_TRUE(Carried.contains("bIsCrouched") && Carried.contains("bIsTargeting")) << "the changes went out";

    // The late report, oldest packet first, as the connection reports.
    for (const int32_t PacketId : Packets) Channel->ReceivedNak(PacketId);
    EXPECT_EQ(Channel->NumSentChanges(), 0);
    Pawn->ForceNetUpdate();
    ASSERT_TRUE(Channel->ReplicateActorUpdate(false));
    const auto Again = Rig.Take(*Channel);
    ASSERT_EQ(Again.size(), 1u);
    const std::vector<std::string> Resent = NamesOf(Again[0], *Pawn);
    for (const std::string& Name : Carried)
        EXPECT_NE(std::find(Resent.begin(), Resent.end(), Name), Resent.end()) << Name << " was not sent again";
}
