// The replication pass of a listening match world with synthetic players:
// channels open for newly relevant actors at the budget's rate, close for
// dormant, destroyed and torn-off actors, reopen on wake; the scan schedule;
// the parallel pass writes exactly what the sequential one writes; the
// immediate flushes and the owner lookup of the ability answers.

#include "Replication/Pass/PassTestWorld.h"
#include "TestKit/QuietLog.h"
#include "TestKit/WorldTestKit.h"

#include "Abilities/AbilityRpcs.h"
#include "Abilities/DamageRpcs.h"
#include "Abilities/PredictionKey.h"
#include "Channels/Actor/ActorChannel.h"
#include "Channels/Actor/MulticastParameters.h"
#include "Channels/Actor/RepDisableLog.h"
#include "Core/AssetRegistry.h"
#include "Core/ClassArray.h"
#include "Core/Log.h"
#include "Core/ProcessorCount.h"
#include "GameModes/GameModeBase.h"
#include "Net/ChannelSchedule.h"
#include "Net/IpConnection.h"
#include "Net/IpNetDriver.h"
#include "Net/NetConnection.h"
#include "Replication/ObjectSnapshot.h"
#include "Replication/RpcParams.h"
#include "Replication/Pass/ReplicationPass.h"
#include "Replication/Pass/ReplicationWorkers.h"
#include "World/MatchWorld.h"
#include "World/Pawn.h"
#include "World/PlayerController.h"
#include "World/PlayerState.h"
#include "World/ZorvBroadcastRemoteClientInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorel::test
{
namespace
{

// A minute of a match at 60 Hz. Under a sanitizer a tick costs ten to
// thirty times as much, so there the minute is ten seconds (600 ticks); the
// optimised tree runs all of it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int BadMinuteTicks = 600;
#else
constexpr int BadMinuteTicks = 3600;
#endif


TEST(ReplicationPass, NewlyRelevantActorsOpenAtTheBudgetPerScan)
{
    struct FCase
    {
        const char* Budget; // NEWLY_RELEVANT_PER_TICK, or null for the default
        std::vector<int> Opened;
    };
    const FCase Cases[] = {
        {nullptr, {4, 4, 2, 0}},
        {"3", {3, 3, 3, 1, 0}},
        {"0", {0, 0, 0}},
        {"-2", {0, 0, 0}},
        {"25", {10, 0}},
    };
    for (const FCase& Case : Cases)
    {
        FQuietLog Quiet;
        SCOPED_TRACE(Case.Budget != nullptr ? Case.Budget : "default");
        // The players' own actors open first, at the default budget.
        FPassWorld Pass({});
        Pass.Settle();
        if (Case.Budget != nullptr)
        {
            Pass.World->Options = Pass.World->Options.With({{"NEWLY_RELEVANT_PER_TICK", Case.Budget}});
        }
        std::vector<AActor*> Actors;
        for (int Index = 0; Index < 10; ++Index) Actors.push_back(Pass.SpawnAlwaysRelevant());

        std::vector<int> Opened;
        for (size_t Tick = 0; Tick < Case.Opened.size(); ++Tick)
        {
            Pass.Tick();
            Opened.push_back(Pass.Driver().GetLastPassStats().ChannelsOpened);
        }
        EXPECT_EQ(Opened, Case.Opened);
        // Snapshot order: the earliest actors got theirs first.
        int WithChannel = 0;
        for (AActor* Actor : Actors) WithChannel += FPassWorld::HasChannel(*Pass.Connections[0], *Actor) ? 1 : 0;
        int Expected = 0;
        for (int Count : Case.Opened) Expected += Count;
        EXPECT_EQ(WithChannel, Expected);
        for (int Index = 0; Index < Expected; ++Index)
            EXPECT_TRUE(FPassWorld::HasChannel(*Pass.Connections[0], *Actors[static_cast<size_t>(Index)])) << Index;
    }
}

// Once actors have come and gone, the network set's order is not the order
// the channel and dormant sets keep their actors in. Actors with a channel,
// with one closing for dormancy, or dormant are passed over wherever they
// stand; the others still open at the budget, in the network set's order.
TEST(ReplicationPass, AScanPassesOverChannelledAndDormantActorsWhereverTheyStand)
{
    FQuietLog QuietLog;
    FPassWorld Pass({});
    FPassWorld Other({});
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    UNetConnection& Connection = *Pass.Connections[0];
    std::vector<AActor*> Old;
    for (int Index = 0; Index < 6; ++Index) Old.push_back(Pass.SpawnAlwaysRelevant());
    Pass.Settle();
    for (AActor* Actor : Old) ASSERT_TRUE(FPassWorld::HasChannel(Connection, *Actor));

    // The next two actors take the places of the destroyed ones in the
    // network set, the last one freed first, and the object slots freed last,
    // the last one first. The object table is the process's: beneath those
    // lie the slots that the tests before this one freed, as many and in such
    // an order as their timing made, so both slots must be ones freed here,
    // in an order chosen here. Another world's actor gives up its slot beside
    // the second destroyed one, before or after it, so that the first new
    // actor, which stands after the second in the set, has the lower key.
    AActor* Spare = Other.SpawnAlwaysRelevant();
    ASSERT_NE(Spare, nullptr);
    const bool bSpareKeyLower = Spare->ObjectHandle() < Old[4]->ObjectHandle();
    Pass.World->Options = Pass.World->Options.With({{"NEWLY_RELEVANT_PER_TICK", "1"}});
    Old[1]->Destroy();
    if (bSpareKeyLower)
    {
        Old[4]->Destroy();
        Spare->Destroy();
    }
    else
    {
        Spare->Destroy();
        Old[4]->Destroy();
    }
    std::vector<AActor*> New;
    for (int Index = 0; Index < 2; ++Index) New.push_back(Pass.SpawnAlwaysRelevant());
    Old[0]->NetDormancy = 1;
    std::vector<AActor*> Opened;
    const auto CollectOpened = [&] {
        for (AActor* Actor : New)
            if (FPassWorld::HasChannel(Connection, *Actor) &&
                std::find(Opened.begin(), Opened.end(), Actor) == Opened.end())
                Opened.push_back(Actor);
    };
    Pass.Tick();
    CollectOpened();
    ASSERT_TRUE(Connection.DormantActors.contains(TWeakObjectPtr<UObject>(Old[0])));
    ASSERT_FALSE(FPassWorld::HasChannel(Connection, *Old[0]));

    for (int Index = 0; Index < 2; ++Index) New.push_back(Pass.SpawnAlwaysRelevant());
    // Its close for dormancy goes out on the next pass and stays unacknowledged.
    Old[3]->NetDormancy = 1;
    UActorChannel* Closing = FPassWorld::ChannelFor(Connection, *Old[3]);
    ASSERT_NE(Closing, nullptr);
    for (int Tick = 0; Tick < 5; ++Tick)
    {
        const size_t Before = Opened.size();
        Pass.World->Tick(1.0f / 30.0f);
        CollectOpened();
        EXPECT_LE(Opened.size(), Before + 1) << Tick;
        if (Tick == 0)
        {
            ASSERT_EQ(FPassWorld::ChannelFor(Connection, *Old[3]), Closing);
            ASSERT_TRUE(Closing->Closing);
            ASSERT_TRUE(Connection.DormantActors.contains(TWeakObjectPtr<UObject>(Old[3])));
        }
    }

    const std::vector<AActor*>& Snapshot = Pass.Driver().ActorSnapshot;
    const auto PlaceOf = [&](const AActor* Actor) {
        return std::find(Snapshot.begin(), Snapshot.end(), Actor) - Snapshot.begin();
    };
    std::vector<AActor*> InSetOrder = New;
    std::sort(InSetOrder.begin(), InSetOrder.end(),
              [&](const AActor* A, const AActor* B) { return PlaceOf(A) < PlaceOf(B); });
    std::vector<AActor*> InKeyOrder = New;
    std::sort(InKeyOrder.begin(), InKeyOrder.end(),
              [](const AActor* A, const AActor* B) { return A->ObjectHandle() < B->ObjectHandle(); });
    ASSERT_NE(InSetOrder, InKeyOrder) << "the case wants the two orders apart";
    // One a pass, in the network set's order.
    EXPECT_EQ(Opened, InSetOrder);
    EXPECT_FALSE(FPassWorld::HasChannel(Connection, *Old[0]));
    EXPECT_TRUE(Connection.DormantActors.contains(TWeakObjectPtr<UObject>(Old[0])));
    // Still closing (nothing was acknowledged), and not opened again beside it.
    EXPECT_EQ(FPassWorld::ChannelFor(Connection, *Old[3]), Closing);
    for (const size_t Index : {2u, 5u}) EXPECT_TRUE(FPassWorld::HasChannel(Connection, *Old[Index])) << Index;
}

TEST(ReplicationPass, NothingOpensBeforeTheControllersOwnChannel)
{
    FQuietLog Quiet;
    FPassWorld Pass({});
    Pass.Settle();
    UNetConnection& Connection = *Pass.Connections[0];
    UActorChannel* Own = FPassWorld::ChannelFor(Connection, Pass.Controller(0));
    ASSERT_NE(Own, nullptr);
    // Without the controller's channel the scan has nothing to measure for.
    Connection.ActorChannels.erase(TWeakObjectPtr<UObject>(&Pass.Controller(0)));
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    Pass.Tick();
    EXPECT_EQ(Pass.Driver().GetLastPassStats().ChannelsOpened, 0);
    EXPECT_FALSE(FPassWorld::HasChannel(Connection, *Actor));
    Connection.ActorChannels[TWeakObjectPtr<UObject>(&Pass.Controller(0))] = Own;
    EXPECT_EQ(FReplicationPass::OpenChannelsForNewlyRelevantActors(Pass.Driver(), Connection), 1);
    EXPECT_TRUE(FPassWorld::HasChannel(Connection, *Actor));
}

TEST(ReplicationPass, BeforeThePawnIsTakenOnlyThePlayersOwnActorsOpen)
{
    FQuietLog Quiet;
    FPassWorld Pass({}, 2);
    Pass.Settle();
    APlayerController& Viewer = Pass.Controller(0);
    UNetConnection& Connection = *Pass.Connections[0];
    Viewer.bClientPawnLoaded = false;
    Viewer.AcknowledgedPawn = nullptr;

    AActor* Foreign = Pass.SpawnAlwaysRelevant();
    Foreign->Owner = &Pass.Controller(1);
    AActor* OwnedByController = Pass.SpawnAlwaysRelevant();
    OwnedByController->Owner = &Viewer;
    AActor* OwnedByPawn = Pass.SpawnAlwaysRelevant();
    OwnedByPawn->Owner = Viewer.Pawn.Get();

    Pass.Tick();
    EXPECT_FALSE(FPassWorld::HasChannel(Connection, *Foreign));
    EXPECT_TRUE(FPassWorld::HasChannel(Connection, *OwnedByController));
    EXPECT_TRUE(FPassWorld::HasChannel(Connection, *OwnedByPawn));

    // Taking the pawn lifts the restriction.
    Viewer.AcknowledgedPawn = Viewer.Pawn;
    for (int Tick = 0; Tick < 10 && !FPassWorld::HasChannel(Connection, *Foreign); ++Tick) Pass.Tick();
    EXPECT_TRUE(FPassWorld::HasChannel(Connection, *Foreign));
}

TEST(ReplicationPass, ADormantActorsChannelClosesAndReopensOnWake)
{
    FLogCapture Capture;
    FPassWorld Pass({}, 2);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    AActor* Actor = Pass.SpawnAlwaysRelevant("DozyActor");
    Pass.Settle();
    for (UPassTestConnection* Connection : Pass.Connections) ASSERT_TRUE(FPassWorld::HasChannel(*Connection, *Actor));

    Actor->NetDormancy = 1;
    Pass.Tick();
    const TWeakObjectPtr<UObject> Key(Actor);
    for (UPassTestConnection* Connection : Pass.Connections)
    {
        EXPECT_FALSE(FPassWorld::HasChannel(*Connection, *Actor)) << "closed, and the close acknowledged";
        EXPECT_TRUE(Connection->DormantActors.contains(Key));
    }
    EXPECT_EQ(Capture.CountOf("UNetDriver: AActor went DORMANT (first one: 'DozyActor', ChIndex="), 1u) << Capture.Text();

    // Dormant: neither tested nor reopened by later scans, whatever the epoch.
    Pass.Driver().RelevancyEpoch.Advance();
    for (int Tick = 0; Tick < 10; ++Tick) Pass.Tick();
    for (UPassTestConnection* Connection : Pass.Connections) EXPECT_FALSE(FPassWorld::HasChannel(*Connection, *Actor));

    // Woken: out of every dormant set, one line per connection, and the
    // channel reopens on that same pass.
    EXPECT_TRUE(Actor->FlushNetDormancy());
    Pass.Tick();
    for (UPassTestConnection* Connection : Pass.Connections)
    {
        EXPECT_FALSE(Connection->DormantActors.contains(Key));
        EXPECT_TRUE(FPassWorld::HasChannel(*Connection, *Actor));
    }
    EXPECT_EQ(Capture.CountOf("UNetDriver: AActor 'DozyActor' WOKE from dormancy - its channel reopens on this pass."),
              2u);
}

TEST(ReplicationPass, ADormantActorKeepsItsChannelUntilItsOpenIsAcknowledged)
{
    FQuietLog Quiet;
    FPassWorld Pass({});
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    Actor->NetDormancy = 1;
    // Opened on this pass, not acknowledged yet: the next pass keeps it.
    Pass.World->Tick(1.0f / 30.0f);
    Pass.World->Tick(1.0f / 30.0f);
    UActorChannel* Channel = FPassWorld::ChannelFor(*Pass.Connections[0], *Actor);
    ASSERT_NE(Channel, nullptr);
    EXPECT_FALSE(Channel->Closing);
    // Acknowledged: the pass after closes it for dormancy.
    Pass.Connections[0]->AcknowledgeEverythingSent();
    Pass.Tick();
    EXPECT_FALSE(FPassWorld::HasChannel(*Pass.Connections[0], *Actor));
    EXPECT_TRUE(Pass.Connections[0]->DormantActors.contains(TWeakObjectPtr<UObject>(Actor)));
}

TEST(ReplicationPass, WithDormancyOffTheChannelStays)
{
    FQuietLog Quiet;
    FPassWorld Pass({{"NET_DORMANCY", "0"}});
    Pass.Settle();
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    Pass.Settle();
    Actor->NetDormancy = 1;
    for (int Tick = 0; Tick < 5; ++Tick) Pass.Tick();
    EXPECT_TRUE(FPassWorld::HasChannel(*Pass.Connections[0], *Actor));
}

TEST(ReplicationPass, ADestroyedActorsChannelClosesOnTheNextPass)
{
    FQuietLog Quiet;
    FPassWorld Pass({}, 2);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    Pass.Settle();
    UActorChannel* Channel = FPassWorld::ChannelFor(*Pass.Connections[0], *Actor);
    ASSERT_NE(Channel, nullptr);
    const int32_t ChIndex = Channel->ChIndex;

    Actor->Destroy();
    EXPECT_FALSE(Pass.Driver().GetNetworkObjects().Contains(Actor));
    Pass.World->Tick(1.0f / 30.0f);
    // The close went out (the channel is closing until the client acknowledges it).
    EXPECT_TRUE(Channel->Closing);
    EXPECT_EQ(Pass.Driver().GetLastPassStats().ChannelsClosed, 2);
    for (UPassTestConnection* Connection : Pass.Connections) Connection->AcknowledgeEverythingSent();
    EXPECT_EQ(Pass.Connections[0]->Channels.Get(ChIndex), nullptr);
}

// An actor destroyed and freed, and a new one spawned where its memory was:
// nothing the driver and its connections keep of the old actor across ticks
// (its channel, its GUID, its place in a dormant set) is taken for the new
// one, which opens a channel of its own under a GUID of its own everywhere.
TEST(ReplicationPass, ANewActorInADestroyedActorsMemoryIsNotTakenForIt)
{
    for (const bool bDormant : {false, true})
    {
        SCOPED_TRACE(bDormant ? "dormant when destroyed" : "awake when destroyed");
        FQuietLog Quiet;
        FPassWorld Pass({}, 2);
        Pass.Settle();
        ASSERT_TRUE(ChannelsOpenForReal(Pass));
        AActor* Old = Pass.SpawnAlwaysRelevant("Departed");
        Pass.Settle();
        const FNetworkGUID OldGuid = Pass.Driver().GuidCache.GetNetGUID(Old);
        ASSERT_TRUE(OldGuid.IsValid());
        if (bDormant)
        {
            Old->NetDormancy = 1;
            Pass.Tick();
            for (UPassTestConnection* Connection : Pass.Connections)
                ASSERT_TRUE(Connection->DormantActors.contains(TWeakObjectPtr<UObject>(Old)));
        }

        // The close (or the destruction info) goes out, and the actor is
        // freed at the end of the tick.
        [[maybe_unused]] const void* const Address = Old;
        Old->Destroy();
        Pass.Tick();

        AActor* New = Pass.SpawnAlwaysRelevant("Successor");
        // The sanitizer's allocator never reuses freed memory; there the new
        // actor is only a new actor. Elsewhere freed memory usually comes
        // back first, but other frees of that size can stand before it, and
        // a block freed beside other free blocks is merged with them and
        // comes back at another address: spawn on until one lands on it (the
        // others are plain new actors replicating beside it), and say so
        // when the allocator never hands it back.
#if !defined(__SANITIZE_ADDRESS__)
        for (int Spawned = 1; Spawned < 64 && static_cast<const void*>(New) != Address; ++Spawned)
            New = Pass.SpawnAlwaysRelevant("Successor");
        if (static_cast<const void*>(New) != Address)
            GTEST_SKIP() << "the allocator merged the destroyed actor's memory with its neighbours and never gave it "
                            "back to a new actor";
#endif
        Pass.Settle();
        const FNetworkGUID NewGuid = Pass.Driver().GuidCache.GetNetGUID(New);
        EXPECT_TRUE(NewGuid.IsValid());
        EXPECT_NE(NewGuid, OldGuid);
        EXPECT_EQ(Pass.Driver().GuidCache.GetObjectFromNetGUID(OldGuid), nullptr);
        for (UPassTestConnection* Connection : Pass.Connections)
        {
            EXPECT_FALSE(Connection->DormantActors.contains(TWeakObjectPtr<UObject>(New)));
            const UActorChannel* Channel = FPassWorld::ChannelFor(*Connection, *New);
            ASSERT_NE(Channel, nullptr) << "the new actor has no channel";
            EXPECT_EQ(Channel->GetActor(), New);
            EXPECT_EQ(Channel->ActorNetGUID, NewGuid);
            EXPECT_TRUE(Channel->OpenAcked);
        }
    }
}

// A destroyed actor's channel keeps its entry until the client acknowledges
// its close. A new actor given the destroyed one's object slot meanwhile
// shares that slot with the entry's key, and is still not taken for it: it
// opens a channel of its own at the next scan.
TEST(ReplicationPass, AnActorInTheObjectSlotOfOneStillClosingOpensItsOwnChannel)
{
    FQuietLog Quiet;
    FPassWorld Pass({});
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    UNetConnection& Connection = *Pass.Connections[0];
    AActor* Old = Pass.SpawnAlwaysRelevant("Departed");
    Pass.Settle();
    ASSERT_TRUE(FPassWorld::HasChannel(Connection, *Old));
    const TWeakObjectPtr<UObject> OldKey(Old);
    const int32_t OldSlot = Old->ObjectHandle().Index;

    Old->Destroy();
    // Nothing is acknowledged from here on.
    Pass.World->Tick(1.0f / 30.0f);
    AActor* New = Pass.SpawnAlwaysRelevant("Successor");
    ASSERT_EQ(New->ObjectHandle().Index, OldSlot) << "the case wants the new actor in the freed slot";
    for (int Tick = 0; Tick < 12 && !FPassWorld::HasChannel(Connection, *New); ++Tick)
    {
        Pass.World->Tick(1.0f / 30.0f);
        ASSERT_TRUE(Connection.ActorChannels.contains(OldKey)) << "the close was taken as acknowledged";
    }
    const UActorChannel* Channel = FPassWorld::ChannelFor(Connection, *New);
    ASSERT_NE(Channel, nullptr) << "the new actor was taken for the one whose close is unacknowledged";
    EXPECT_EQ(Channel->GetActor(), New);
}

TEST(ReplicationPass, ADormantActorThatIsDestroyedGetsADestructionInfo)
{
    FLogCapture Capture;
    FPassWorld Pass({}, 2);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    AActor* First = Pass.SpawnAlwaysRelevant("FirstDormant");
    AActor* Second = Pass.SpawnAlwaysRelevant("SecondDormant");
    Pass.Settle();
    First->NetDormancy = 1;
    Second->NetDormancy = 1;
    Pass.Tick();
    UPassTestConnection& Connection = *Pass.Connections[0];
    ASSERT_TRUE(Connection.DormantActors.contains(TWeakObjectPtr<UObject>(First)));

    const int64_t Before = Connection.Stats.BunchesOut;
    const size_t ChannelsBefore = Connection.OpenChannels.size();
    First->Destroy();
    // A fresh channel on each connection that held it dormant, carrying the
    // destruction info now, not on the next pass.
    EXPECT_FALSE(Connection.DormantActors.contains(TWeakObjectPtr<UObject>(First)));
    EXPECT_GT(Connection.Stats.BunchesOut, Before);
    EXPECT_GE(Connection.OpenChannels.size(), ChannelsBefore);
    Second->Destroy();
    EXPECT_EQ(Capture.CountOf("UNetDriver.NotifyActorDestroyed: AActor was DORMANT on this connection, so a "
                              "channel-free destruction info went instead of a channel close. THIS IS WHAT LETS "
                              "DESTROYABLE ACTORS BE DORMANT. ONE LINE PER CLASS."),
              1u);
}

TEST(ReplicationPass, AnActorThatNeverGotAGuidSendsNothingWhenDestroyed)
{
    FQuietLog Quiet;
    FPassWorld Pass({});
    Pass.Settle();
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    // Dormant on the connection without ever having had a channel (no GUID).
    Pass.Connections[0]->DormantActors.insert(TWeakObjectPtr<UObject>(Actor));
    const int64_t Before = Pass.Connections[0]->Stats.BunchesOut;
    const size_t Channels = Pass.Connections[0]->OpenChannels.size();
    Actor->Destroy();
    EXPECT_EQ(Pass.Connections[0]->Stats.BunchesOut, Before);
    EXPECT_EQ(Pass.Connections[0]->OpenChannels.size(), Channels);
}

TEST(ReplicationPass, ATornOffActorClosesEverywhereAndIsFinishedOnce)
{
    FLogCapture Capture;
    FPassWorld Pass({}, 3);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    AActor* Actor = Pass.SpawnAlwaysRelevant("Shed");
    Pass.Settle();
    Actor->TearOff();
    Pass.Tick();
    for (UPassTestConnection* Connection : Pass.Connections) EXPECT_FALSE(FPassWorld::HasChannel(*Connection, *Actor));
    EXPECT_FALSE(Pass.Driver().GetNetworkObjects().Contains(Actor));
    EXPECT_EQ(Capture.CountOf("AActor.FinishTearOff: Shed left the replication list"), 1u);
    // Never opened again.
    for (int Tick = 0; Tick < 5; ++Tick) Pass.Tick();
    for (UPassTestConnection* Connection : Pass.Connections) EXPECT_FALSE(FPassWorld::HasChannel(*Connection, *Actor));
}

// Actors torn off in one pass are finished in the order of the connections
// (and of each connection's walk), as on the tick thread alone, also when
// the workers' jobs queue them in another order: the first connection meets
// them last of all its channels and in the opposite order from the others.
// Which is finished first decides which of their places in the driver's list
// the next new actor takes, and so the order in which later scans open
// channels.
TEST(ReplicationPass, ActorsTornOffInOnePassAreFinishedInTheConnectionsOrder)
{
    FQuietLog Quiet;
    for (const char* Parallel : {"0", "1"})
    {
        SCOPED_TRACE(Parallel);
        FPassWorld Pass({{"REP_PARALLEL", Parallel}, {"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "4"}}, 6);
        Pass.Settle();
        // Out of everyone's reach, so no scan opens them: the channels below
        // are the only ones, in the order they are opened.
        const auto SpawnFar = [&Pass](std::string_view Name = {}) {
            AActor* Actor = Pass.SpawnAlwaysRelevant(Name);
            Actor->bAlwaysRelevant = false;
            Actor->SetActorLocation(FVector{900000.0f, 900000.0f, 0.0f});
            return Actor;
        };
        AActor* First = SpawnFar("TornFirst");
        AActor* Second = SpawnFar("TornSecond");
        // The first connection's walk is the longest, and meets them last.
        for (int Index = 0; Index < 400; ++Index) FPassWorld::OpenChannel(*Pass.Connections[0], *SpawnFar());
        FPassWorld::OpenChannel(*Pass.Connections[0], *Second);
        FPassWorld::OpenChannel(*Pass.Connections[0], *First);
        for (size_t Index = 1; Index < Pass.Connections.size(); ++Index)
        {
            FPassWorld::OpenChannel(*Pass.Connections[Index], *First);
            FPassWorld::OpenChannel(*Pass.Connections[Index], *Second);
        }
        Pass.Tick();
        First->TearOff();
        Second->TearOff();
        Pass.Tick();
        EXPECT_EQ(Pass.Driver().GetLastPassStats().bParallel, Parallel[0] == '1');
        ASSERT_FALSE(Pass.Driver().GetNetworkObjects().Contains(First));
        ASSERT_FALSE(Pass.Driver().GetNetworkObjects().Contains(Second));

        // Finished second and first: the place freed last (the first actor's)
        // goes to the next new actor, the other to the one after it.
        AActor* Next = SpawnFar("Next");
        AActor* After = SpawnFar("After");
        std::vector<AActor*> Order;
        Pass.Driver().GetNetworkObjects().Snapshot(Order);
        const auto Position = [&Order](const AActor* Actor) {
            return std::find(Order.begin(), Order.end(), Actor) - Order.begin();
        };
        ASSERT_LT(Position(Next), static_cast<std::ptrdiff_t>(Order.size()));
        ASSERT_LT(Position(After), static_cast<std::ptrdiff_t>(Order.size()));
        EXPECT_LT(Position(Next), Position(After));
    }
}

// The walk passes over channels on their schedule entries and reads ahead
// those it will look at; what it does must still be what each channel's own
// gate and state decide, in a connection with more channels than it reads
// ahead and with every kind of channel next to every other.
TEST(ReplicationPass, TheWalkDoesWhatEachChannelsGateAndStateDecide)
{
    FQuietLog Quiet;
    enum class EClose
    {
        Open,
        Closing,
        Dormant,
    };
    struct FCase
    {
        const char* Name;
        bool bDue;          // its next update time has come
        bool bChanged;      // a replicated property changed since the last send
        bool bForced;       // ForceNetUpdate
        bool bUnacked;      // the client has not acknowledged the open
        bool bDormant;      // NetDormancy 1
        bool bDestroyed;
        bool bTornOff;
        bool bClosedBefore; // the channel was closed before the pass
        // Expected:
        bool bSends;
        bool bCadence; // the gate let it through: the next update time moved on
        EClose Close;
    };
    // clang-format off
    const FCase Cases[] = {
        {"not due",                  false, false, false, false, false, false, false, false, false, false, EClose::Open},
        {"changed, not due",         false, true,  false, false, false, false, false, false, false, false, EClose::Open},
        {"due, quiet",               true,  false, false, false, false, false, false, false, false, true,  EClose::Open},
        {"due, changed",             true,  true,  false, false, false, false, false, false, true,  true,  EClose::Open},
        {"forced while not due",     false, true,  true,  false, false, false, false, false, true,  true,  EClose::Open},
        {"due, open unacknowledged", true,  true,  false, true,  false, false, false, false, false, false, EClose::Open},
        {"dormant, not due",         false, false, false, false, true,  false, false, false, false, false, EClose::Dormant},
        {"dormant, due and changed", true,  true,  false, false, true,  false, false, false, true,  true,  EClose::Open},
        {"destroyed, not due",       false, false, false, false, false, true,  false, false, false, false, EClose::Closing},
        {"torn off, not due",        false, false, false, false, false, false, true,  false, false, false, EClose::Closing},
        {"closed, due and changed",  true,  true,  false, false, false, false, false, true,  false, false, EClose::Closing},
    };
    // clang-format on
    constexpr int Rounds = 2;
    FPassWorld Pass({});
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    UPassTestConnection& Connection = *Pass.Connections[0];
    // Each case twice, the cases interleaved: every case sits next to every
    // other and at more than one distance from the end.
    std::vector<AActor*> Actors;
    for (int Round = 0; Round < Rounds; ++Round)
        for (size_t Each = 0; Each < std::size(Cases); ++Each)
        {
            AActor* Actor = Pass.SpawnAlwaysRelevant();
            Actor->NetUpdateFrequency = 10.0f;
            Actors.push_back(Actor);
        }
    Pass.Settle();

    std::vector<UActorChannel*> Channels;
    std::vector<float> NextBefore;
    const float Before = Pass.Driver().Time;
    const int32_t PacketBefore = Connection.OutPacketId;
    for (size_t Index = 0; Index < Actors.size(); ++Index)
    {
        const FCase& Case = Cases[Index % std::size(Cases)];
        AActor& Actor = *Actors[Index];
        UActorChannel* Channel = FPassWorld::ChannelFor(Connection, Actor);
        ASSERT_NE(Channel, nullptr) << Case.Name;
        ASSERT_TRUE(Channel->OpenAcked && !Channel->Closing) << Case.Name;
        // Due: the next update time is the one the pass before had reached,
        // within an interval of the pass's time (a steady cadence). Not due:
        // far ahead.
        Channel->NextUpdateTime = Case.bDue ? Before : Before + 1.0f;
        Channel->SeenUpdateCounter = Actor.NetUpdateCounter;
        // One of the two properties a plain actor replicates.
        if (Case.bChanged)
            Actor.Role = Actor.Role == ENetRole::Authority ? ENetRole::SimulatedProxy : ENetRole::Authority;
        if (Case.bForced) Actor.ForceNetUpdate();
        if (Case.bUnacked) Channel->OpenAcked = false;
        // The pass knows each channel's next update time from its
        // connection's schedule: moved by hand here, the channel says so, as
        // a forced update does.
        Channel->Reschedule();
        if (Case.bDormant) Actor.NetDormancy = 1;
        if (Case.bClosedBefore) Channel->Close(EChannelCloseReason::Relevancy);
        Channels.push_back(Channel);
        NextBefore.push_back(Channel->NextUpdateTime);
    }
    // Last, so that no channel is closed before the loop above found it.
    for (size_t Index = 0; Index < Actors.size(); ++Index)
    {
        const FCase& Case = Cases[Index % std::size(Cases)];
        if (Case.bDestroyed) Actors[Index]->Destroy();
        if (Case.bTornOff) Actors[Index]->TearOff();
    }

    Pass.World->Tick(1.0f / 30.0f);
    const float Now = Pass.Driver().Time;
    // An update bunch went into one of this tick's packets.
    const auto Sent = [&](const UActorChannel& Channel) {
        for (int32_t Packet = PacketBefore; Packet <= Connection.OutPacketId; ++Packet)
            if (Channel.FindSentChanges(Packet) != nullptr) return true;
        return false;
    };
    int32_t Sends = 0;
    for (size_t Index = 0; Index < Channels.size(); ++Index)
    {
        const FCase& Case = Cases[Index % std::size(Cases)];
        const UActorChannel& Channel = *Channels[Index];
        const float Interval = 1.0f / 10.0f;
        SCOPED_TRACE(fmt::format("{} (channel {} of {})", Case.Name, Index, Channels.size()));
        EXPECT_EQ(Sent(Channel), Case.bSends);
        Sends += Case.bSends ? 1 : 0;
        if (!Case.bCadence)
        {
            EXPECT_EQ(Channel.NextUpdateTime, NextBefore[Index]);
        }
        else if (Case.bDue)
        {
            EXPECT_EQ(Channel.NextUpdateTime, NextBefore[Index] + Interval) << "the steady cadence";
        }
        else
        {
            EXPECT_EQ(Channel.NextUpdateTime, Now + Interval * UActorChannel::PhaseForChannelIndex(Channel.ChIndex))
                << "a new phase after a forced update";
        }
        EXPECT_EQ(Channel.Closing, Case.Close != EClose::Open);
        if (!Case.bDestroyed)
        {
            EXPECT_EQ(Connection.DormantActors.contains(TWeakObjectPtr<UObject>(Actors[Index])),
                      Case.Close == EClose::Dormant);
        }
    }
    EXPECT_EQ(Pass.Driver().GetLastPassStats().ChannelsUpdated, Sends);
    // The channels with nothing to do are passed over on their entries (the
    // connection's other channels may be too).
    int32_t Idle = 0;
    for (size_t Index = 0; Index < Channels.size(); ++Index)
    {
        const FCase& Case = Cases[Index % std::size(Cases)];
        Idle += !Case.bDue && !Case.bForced && !Case.bUnacked && !Case.bDormant && !Case.bDestroyed &&
                !Case.bTornOff && !Case.bClosedBefore;
    }
    EXPECT_GE(Pass.Driver().GetLastPassStats().ChannelsPassedOver, Idle);
    for (UPassTestConnection* Each : Pass.Connections) Each->AcknowledgeEverythingSent();
}

// A forced update may move a channel's next update earlier than the pass
// had it (an actor's frequency raised again while its next update lies
// further ahead than the new interval): the change made after it must go out
// at the new time, not wait for the old one.
TEST(ReplicationPass, AForcedUpdateThatMovesTheNextUpdateEarlierIsNotPassedOver)
{
    FQuietLog Quiet;
    FPassWorld Pass({});
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    UPassTestConnection& Connection = *Pass.Connections[0];
    AActor& Actor = *Pass.SpawnAlwaysRelevant();
    // Ten a second when the channel first updates (its class cap is taken
    // then), then once a second.
    Actor.NetUpdateFrequency = 10.0f;
    Pass.Settle();
    UActorChannel* Channel = FPassWorld::ChannelFor(Connection, Actor);
    ASSERT_NE(Channel, nullptr);
    ASSERT_TRUE(Channel->OpenAcked);
    Actor.NetUpdateFrequency = 1.0f;
    // Right after an update at once a second: the next one is most of a second away.
    for (int Tick = 0; Tick < 90 && !(Channel->NextUpdateTime - Pass.Driver().Time > 0.8f); ++Tick) Pass.Tick();
    const float OldNext = Channel->NextUpdateTime;
    ASSERT_GT(OldNext - Pass.Driver().Time, 0.8f);

    Actor.NetUpdateFrequency = 10.0f;
    Pass.Driver().FlushActorProperties(Actor);
    const float NewNext = Channel->NextUpdateTime;
    ASSERT_LT(NewNext - Pass.Driver().Time, 0.11f) << "the flush starts a new phase of the new interval";

    Actor.Role = Actor.Role == ENetRole::Authority ? ENetRole::SimulatedProxy : ENetRole::Authority;
    const int32_t PacketBefore = Connection.OutPacketId;
    bool bSent = false;
    for (int Tick = 0; Tick < 8 && !bSent; ++Tick)
    {
        Pass.World->Tick(1.0f / 30.0f);
        for (int32_t Packet = PacketBefore; Packet <= Connection.OutPacketId; ++Packet)
            bSent = bSent || Channel->FindSentChanges(Packet) != nullptr;
        Connection.AcknowledgeEverythingSent();
        if (!bSent)
        {
            EXPECT_LT(Pass.Driver().Time, NewNext) << "due at the new time and not sent";
        }
    }
    EXPECT_TRUE(bSent);
    EXPECT_LT(Pass.Driver().Time, OldNext - 0.5f);
}

// A due update that the schedule entry says would be quiet is taken from the
// entry alone (the channel is not read); anything that could make the update
// send or close must defeat that, between two passes, without telling the
// channel. Each case runs the same world twice, with the shared comparison
// (whose entries say quiet) and with every getter called per connection
// (whose entries never do): the connections must get the same bytes and the
// channel the same next update time on every tick, and the shared world's
// entry must have said quiet before the change. The channel watched is the
// second connection's: the first one's update of each pass evaluates the
// actor for the frame, and the others' are then decided on their entries.
TEST(ReplicationPass, ADueUpdateFoundQuietOnItsEntryDoesWhatTheUpdateWouldDo)
{
    using FChange = void (*)(FPassWorld& Pass, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel& Channel);
    struct FCase
    {
        const char* Name;
        // What changes between two passes, once the channel is quiet.
        FChange Change;
        bool bSends;  // the channel sends a property bunch after the change
        bool bCloses; // the channel closes
        // The packets of the first tick after the change in which the
        // channel sent are reported lost this many ticks after the change
        // (nothing is acknowledged until then).
        int LossAfter = 0;
        const char* RepDisable = "";
    };
    const FCase Cases[] = {
        {"nothing", [](FPassWorld&, AZorvBroadcastRemoteClientInfo&, UActorChannel&) {}, false, false},
        {"a property",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.bActive = !Actor.bActive; },
         true, false},
        {"a per-connection property",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) {
             Actor.Role = ENetRole::SimulatedProxy;
         },
         true, false},
        {"the remote role",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.RemoteRole = ENetRole::None; },
         true, false},
        // As whatever moves the gate's fields outside a pass does.
        {"a per-connection property, then the entry written again",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel& Channel) {
             Actor.Role = ENetRole::SimulatedProxy;
             Channel.Reschedule();
         },
         true, false},
        // Seen by this connection as a simulated proxy still; its new owner
        // is sent.
        {"an autonomous proxy of another connection",
         [](FPassWorld& Pass, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) {
             Actor.Owner = &Pass.Controller(0);
             Actor.RemoteRole = ENetRole::AutonomousProxy;
         },
         true, false},
        // The world starts without "Role" in the actor's set.
        {"the property set",
         [](FPassWorld& Pass, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) {
             Pass.World->Options = Pass.World->Options.With({{"REP_DISABLE", ""}});
             Actor.MarkReplicatedPropertySetChanged();
         },
         true, false, 0, "AZorvBroadcastRemoteClientInfo:Role"},
        {"an update lost once the channel was quiet again",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.bActive = !Actor.bActive; },
         true, false, 5},
        {"a per-connection update lost once the channel was quiet again",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) {
             Actor.Role = ENetRole::SimulatedProxy;
         },
         true, false, 5},
        {"the frequency",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.NetUpdateFrequency = 7.0f; },
         false, false},
        {"a forced update",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.ForceNetUpdate(); }, false,
         false},
        {"an immediate flush",
         [](FPassWorld& Pass, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) {
             Actor.bActive = !Actor.bActive;
             Pass.Driver().FlushActorProperties(Actor);
         },
         true, false},
        {"dormancy", [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.NetDormancy = 1; },
         false, true},
        {"destruction", [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.Destroy(); },
         false, true},
        {"tear-off", [](FPassWorld&, AZorvBroadcastRemoteClientInfo& Actor, UActorChannel&) { Actor.TearOff(); }, false,
         true},
        {"a close",
         [](FPassWorld&, AZorvBroadcastRemoteClientInfo&, UActorChannel& Channel) {
             Channel.Close(EChannelCloseReason::Relevancy);
         },
         false, true},
    };
    struct FRun
    {
        std::string Digests;
        std::vector<float> NextUpdateTimes;
        bool bQuietBefore = false;
        // Ticks after the change in which the channel sent a property bunch.
        std::vector<int> Sent;
        bool bClosing = false;
    };
    constexpr int TicksAfter = 24;
    const std::filesystem::path DisableLog =
        std::filesystem::temp_directory_path() / ("vorel-" + std::to_string(::getpid()) + "-quiet-REP_DISABLE.log");
    FRepDisableLog::SetPathForTests(DisableLog.string());
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto Run = [&Case](bool bShared) {
            FQuietLog Quiet;
            FRun Result;
            FPassWorld Pass({{"REP_DISABLE", Case.RepDisable}, {"REP_SHARED_COMPARE", bShared ? "1" : "0"}}, 2,
                            0x9E11);
            Pass.Settle();
            auto& Actor = *static_cast<AZorvBroadcastRemoteClientInfo*>(
                Pass.World->SpawnActor(GUClassArray::StaticClass<AZorvBroadcastRemoteClientInfo>()));
            Actor.bAlwaysRelevant = true;
            Actor.SetReplicates(true);
            // Due on every 30 Hz tick on every connection (the first one's
            // update evaluates the actor for the others), and now in the
            // steady cadence, now in a new phase once it fell behind.
            Actor.NetUpdateFrequency = 45.0f;
            Pass.Settle();
            UPassTestConnection& Connection = *Pass.Connections[1];
            UActorChannel* Channel = FPassWorld::ChannelFor(Connection, Actor);
            EXPECT_NE(Channel, nullptr);
            if (Channel == nullptr) return Result;
            for (UPassTestConnection* Each : Pass.Connections) Each->Digest = Each->Bits = Each->Packets = 0;
            for (int Tick = 0; Tick < 10; ++Tick) Pass.Tick();
            const FChannelScheduleEntry* Entry = Connection.ChannelSchedule.Find(*Channel);
            Result.bQuietBefore = Entry != nullptr && Entry->QuietFrame >= 0;
            Case.Change(Pass, Actor, *Channel);
            const bool bDestroyed = Actor.bActorIsBeingDestroyed;
            int32_t LostFrom = -1;
            int32_t LostTo = -1;
            for (int Tick = 0; Tick < TicksAfter; ++Tick)
            {
                const int32_t PacketBefore = Connection.OutPacketId;
                Pass.World->Tick(1.0f / 30.0f);
                bool bSentNow = false;
                for (int32_t Packet = PacketBefore; Packet < Connection.OutPacketId; ++Packet)
                    bSentNow = bSentNow || Channel->FindSentChanges(Packet) != nullptr;
                if (bSentNow && LostFrom < 0 && Case.LossAfter > 0)
                {
                    LostFrom = PacketBefore;
                    LostTo = Connection.OutPacketId - 1;
                }
                for (UPassTestConnection* Each : Pass.Connections)
                {
                    if (Each != &Connection || Case.LossAfter == 0)
                    {
                        Each->AcknowledgeEverythingSent();
                        continue;
                    }
                    if (Tick < Case.LossAfter) continue;
                    while (Connection.LastNotifiedPacketId < Connection.OutPacketId - 1)
                    {
                        const int32_t Id = ++Connection.LastNotifiedPacketId;
                        if (Id >= LostFrom && Id <= LostTo)
                            Connection.ReceivedNak(Id);
                        else
                            Connection.ReceivedAck(Id);
                    }
                    Connection.ReleaseCleanedUpChannels();
                }
                // The channel lives on until its close is acknowledged; a
                // destroyed actor is freed at the end of its tick.
                if (bDestroyed || !FPassWorld::HasChannel(Connection, Actor))
                {
                    Result.bClosing = true;
                    break;
                }
                Result.NextUpdateTimes.push_back(Channel->NextUpdateTime);
                Result.bClosing = Result.bClosing || Channel->Closing;
                if (bSentNow) Result.Sent.push_back(Tick);
            }
            for (const UPassTestConnection* Each : Pass.Connections)
                Result.Digests += fmt::format("{}:{}:{:016X} ", Each->Packets, Each->Bits, Each->Digest);
            return Result;
        };
        const FRun Shared = Run(true);
        const FRun PerConnection = Run(false);
        EXPECT_TRUE(Shared.bQuietBefore) << "the entry did not say quiet";
        EXPECT_FALSE(PerConnection.bQuietBefore);
        EXPECT_EQ(Shared.Digests, PerConnection.Digests);
        EXPECT_EQ(Shared.NextUpdateTimes, PerConnection.NextUpdateTimes);
        EXPECT_EQ(Shared.Sent, PerConnection.Sent);
        EXPECT_EQ(!Shared.Sent.empty(), Case.bSends);
        // A lost update goes out again, after the loss was reported.
        if (Case.LossAfter > 0)
        {
            EXPECT_FALSE(Shared.Sent.empty() || Shared.Sent.back() < Case.LossAfter)
                << ::testing::PrintToString(Shared.Sent);
        }
        EXPECT_EQ(Shared.bClosing, Case.bCloses);
        EXPECT_EQ(PerConnection.bClosing, Case.bCloses);
    }
    FRepDisableLog::Flush();
    std::error_code Ignored;
    std::filesystem::remove(DisableLog, Ignored);
}

// The words the driver keeps beside its network actors for the replication
// engine are as many as the most actors the set held at once, however many
// come and go: a minute of a match that spawns and destroys 100,000 actors
// (a few tens a tick, each living a few ticks, every one replicated and
// relevant to a viewer) ends with a few chunks of words, not 100,000. And a
// new actor that takes a place over does not take over the last one's word.
TEST(ReplicationPass, TheWordsOfTheNetworkActorsAreBoundedByTheActorsAtOnce)
{
    FQuietLog Quiet;
    constexpr int Ticks = BadMinuteTicks;
    constexpr int Spawned = 100000;
    constexpr int Lifetime = 6;
    FPassWorld Pass({});
    Pass.Settle();
    const FNetworkObjectList& Set = Pass.Driver().GetNetworkObjects();
    const size_t Base = Set.Num();
    std::vector<std::vector<AActor*>> ByTick(static_cast<size_t>(Ticks));
    int Made = 0;
    size_t MostAtOnce = 0;
    for (int Tick = 0; Tick < Ticks; ++Tick)
    {
        const int Due = int(int64_t(Spawned) * (Tick + 1) / Ticks) - Made;
        for (int Index = 0; Index < Due; ++Index)
        {
            AActor* Actor = Pass.SpawnAlwaysRelevant();
            Actor->Role = ENetRole::Authority;
            ByTick[size_t(Tick)].push_back(Actor);
        }
        Made += Due;
        if (Tick >= Lifetime)
            for (AActor* Actor : ByTick[size_t(Tick - Lifetime)]) Actor->Destroy();
        MostAtOnce = std::max(MostAtOnce, Set.Num());
        Pass.World->Tick(1.0f / 60.0f);
        Pass.Connections[0]->AcknowledgeEverythingSent();
        MostAtOnce = std::max(MostAtOnce, Set.Num());
        // The world's own systems spawn and destroy actors of their own
        // within its tick, where no count between ticks sees them: a chunk
        // of words more than the most counted at once.
        const size_t Bound = (MostAtOnce + FNetworkObjectList::ChangeFramesPerChunk - 1) /
                                 FNetworkObjectList::ChangeFramesPerChunk * FNetworkObjectList::ChangeFramesPerChunk +
                             FNetworkObjectList::ChangeFramesPerChunk;
        ASSERT_LE(Set.NumChangeFrames(), Bound) << "tick " << Tick;
    }
    EXPECT_EQ(Made, Spawned);
    // Each tick's actors and the ones before them live at once, over what
    // the world holds.
    EXPECT_LT(MostAtOnce, Base + size_t(Lifetime + 2) * size_t(Spawned / Ticks + 1));
    EXPECT_LE(Set.NumChangeFrames(), size_t(2 * FNetworkObjectList::ChangeFramesPerChunk));

    // Destroyed actors' places go to new ones, which start unknown; an
    // actor the pass has compared has its word.
    for (int Tick = std::max(0, Ticks - Lifetime); Tick < Ticks; ++Tick)
        for (AActor* Actor : ByTick[size_t(Tick)]) Actor->Destroy();
    Pass.Settle();
    AActor* Seen = Pass.SpawnAlwaysRelevant();
    Pass.Settle();
    ASSERT_NE(Seen->NetChangeFrames, nullptr);
    EXPECT_NE(Seen->NetChangeFrames->load(), FNetworkObjectList::Unknown);
    std::atomic<uint64_t>* const Place = Seen->NetChangeFrames;
    Seen->Destroy();
    EXPECT_EQ(Seen->NetChangeFrames, nullptr);
    AActor* Next = Pass.SpawnAlwaysRelevant();
    EXPECT_EQ(Next->NetChangeFrames, Place);
    EXPECT_EQ(Next->NetChangeFrames->load(), FNetworkObjectList::Unknown);
}

// The schedule a pass walks holds an entry for every open channel, in the
// list's order, while channels open, close and leave the list around each
// other; and each channel finds its own entry.
TEST(ReplicationPass, TheScheduleFollowsTheOpenChannelList)
{
    FQuietLog Quiet;
    FPassWorld Pass({}, 2);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    const auto InStep = [&Pass](const char* When) {
        for (UPassTestConnection* Connection : Pass.Connections)
        {
            FChannelSchedule& Schedule = Connection->ChannelSchedule;
            ASSERT_EQ(Schedule.Num(), Connection->OpenChannels.size()) << When;
            for (size_t Index = 0; Index < Schedule.Num(); ++Index)
            {
                UChannel& Channel = *Connection->OpenChannels[Index];
                EXPECT_EQ(Schedule[Index].Channel, &Channel) << When << ", entry " << Index;
                EXPECT_EQ(Schedule.Find(Channel), &Schedule[Index]) << When << ", entry " << Index;
            }
        }
    };
    std::vector<AActor*> Actors;
    for (int Index = 0; Index < 12; ++Index) Actors.push_back(Pass.SpawnAlwaysRelevant());
    Pass.Settle();
    InStep("opened");
    // Channels leave the list from the middle and the front, and new ones
    // come at the back, over several ticks.
    for (int Index : {5, 0, 9}) Actors[size_t(Index)]->Destroy();
    Pass.Tick();
    Actors[3]->TearOff();
    Actors[7]->NetDormancy = 1;
    for (int Index = 0; Index < 3; ++Index) Pass.SpawnAlwaysRelevant();
    Pass.Settle();
    InStep("after closes and opens");
    Actors[7]->FlushNetDormancy();
    Pass.Settle();
    InStep("after a wake");
}

TEST(ReplicationPass, WithRepTickOffNothingReplicatesButConnectionsStillTick)
{
    FQuietLog Quiet;
    FPassWorld Pass({{"REP_TICK", "0"}});
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    const int64_t Packets = Pass.Connections[0]->Packets;
    for (int Tick = 0; Tick < 20; ++Tick) Pass.Tick();
    EXPECT_FALSE(FPassWorld::HasChannel(*Pass.Connections[0], *Actor));
    EXPECT_EQ(Pass.Driver().GetLastPassStats(), UNetDriver::FReplicationPassStats{});
    // Keep-alives still leave.
    EXPECT_GT(Pass.Connections[0]->Packets, Packets);
}

TEST(ReplicationPass, IdleScansAreSpreadOverTheInterval)
{
    FQuietLog Quiet;
    FPassWorld Pass({{"REL_SCAN_INTERVAL", "2"}}, 12);
    Pass.Settle();
    Pass.Tick();
    // Advance past every scheduled scan with nothing new, so each connection
    // schedules from an idle scan.
    for (int Tick = 0; Tick < 80; ++Tick) Pass.Tick();
    const float Now = Pass.World->TimeSeconds;
    std::vector<float> Due;
    for (UPassTestConnection* Connection : Pass.Connections)
    {
        const float Ahead = Connection->NextRelevancyScanTime - Now;
        EXPECT_LE(Ahead, 2.0f * 1.2495f + 1e-3f);
        EXPECT_GE(Ahead, -1.0f / 30.0f);
        Due.push_back(Connection->NextRelevancyScanTime);
    }
    std::sort(Due.begin(), Due.end());
    EXPECT_GT(std::unique(Due.begin(), Due.end()) - Due.begin(), 6) << "scans bunch together";

    // A new actor changes the epoch: every connection scans on the next pass.
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    Pass.Tick();
    for (UPassTestConnection* Connection : Pass.Connections) EXPECT_TRUE(FPassWorld::HasChannel(*Connection, *Actor));
}

// Two matches in one process: one spawns an actor every tick, which makes
// its own connections rescan every pass; the other's connections, with
// nothing new in their world, must not scan at all.
TEST(ReplicationPass, AWorldThatSpawnsEveryTickLeavesAnotherWorldsScansAlone)
{
    FQuietLog Quiet;
    FPassWorld Calm({{"REL_SCAN_INTERVAL", "1000"}}, 10);
    FPassWorld Busy({{"REL_SCAN_INTERVAL", "1000"}}, 1);
    Calm.Settle();
    Busy.Settle();
    int32_t CalmScans = 0;
    int32_t BusyScans = 0;
    for (int Tick = 0; Tick < 120; ++Tick)
    {
        Busy.SpawnAlwaysRelevant();
        Busy.Tick();
        BusyScans += Busy.Driver().GetLastPassStats().RelevancyScans;
        Calm.Tick();
        CalmScans += Calm.Driver().GetLastPassStats().RelevancyScans;
    }
    EXPECT_EQ(BusyScans, 120);
    EXPECT_EQ(CalmScans, 0);
}

TEST(ReplicationPass, TheParallelPassStartsAtTheMinimumAndClampsItsThreads)
{
    FQuietLog Quiet;
    {
        // One connection and the default minimum of 4: the tick thread alone.
        FPassWorld Pass({});
        Pass.Tick();
        EXPECT_FALSE(Pass.Driver().GetLastPassStats().bParallel);
        EXPECT_EQ(Pass.Driver().GetReplicationWorkers(), nullptr);
    }
    {
        FPassWorld Pass({}, 4);
        Pass.Tick();
        EXPECT_TRUE(Pass.Driver().GetLastPassStats().bParallel);
        EXPECT_EQ(Pass.Driver().GetReplicationWorkers(), &FReplicationWorkers::Shared());
        const int32_t Cores = ProcessorCount();
        const int32_t Participants = std::clamp(Cores / 2, 1, 8);
        EXPECT_EQ(Pass.Driver().GetReplicationHelpers(), std::max(1, Participants - 1));
        EXPECT_EQ(FReplicationWorkers::Shared().NumThreads(), std::max(1, Cores - 1));
        EXPECT_EQ(FReplicationWorkers::Shared().NumCores(), Cores);
    }
    {
        FLogCapture Capture;
        FPassWorld Pass({{"REP_PARALLEL_THREADS", "0"}, {"REP_PARALLEL_MIN", "2"}}, 2);
        Pass.Tick();
        ASSERT_NE(Pass.Driver().GetReplicationWorkers(), nullptr);
        EXPECT_EQ(Pass.Driver().GetReplicationHelpers(), 1);
    }
    {
        FPassWorld Pass({{"REP_PARALLEL", "0"}}, 6);
        Pass.Tick();
        EXPECT_FALSE(Pass.Driver().GetLastPassStats().bParallel);
    }
}

// A channel whose update throws (here: its connection's send fails while a
// full packet is flushed in the middle of the pass) loses only its own update
// for that pass: the connection's other channels, the other connections and
// the world's tick go on, and the next pass is whole again.
TEST(ReplicationPass, AnErrorInOneChannelSkipsOnlyThatChannelForThePass)
{
    FLogCapture Capture;
    for (const char* Parallel : {"0", "1"})
    {
        SCOPED_TRACE(Parallel);
        FPassWorld Pass({{"REP_PARALLEL", Parallel}, {"REP_PARALLEL_MIN", "2"}}, 4);
        Pass.Settle();
        ASSERT_TRUE(ChannelsOpenForReal(Pass));
        UPassTestConnection& Victim = *Pass.Connections[1];
        // Small packets, so the pass fills one and flushes it mid-update.
        Victim.MaxPacket = 96;
        int Errors = 0;
        bool bFailed = false;
        for (int Tick = 0; Tick < 30 && !bFailed; ++Tick)
        {
            for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
                if (APawn* Pawn = Pass.Controller(Index).Pawn.Get())
                    Pawn->SetActorLocation(FVector{Pawn->Location.X + 100.0f, Pawn->Location.Y + 50.0f, Pawn->Location.Z});
            // The world tick's network part, with the failure armed for the pass alone.
            const float Delta = 1.0f / 30.0f;
            Pass.World->TimeSeconds += Delta;
            Pass.Driver().TickDispatch(Delta);
            Victim.FailSends = 1;
            ASSERT_NO_THROW(Pass.Driver().ServerReplicateActors());
            bFailed = Victim.FailSends == 0;
            Victim.FailSends = 0;
            Errors += Pass.Driver().GetLastPassStats().ChannelErrors;
            for (UPassTestConnection* Connection : Pass.Connections)
            {
                Connection->Tick(Delta);
                Connection->AcknowledgeEverythingSent();
            }
        }
        ASSERT_TRUE(bFailed) << "no packet was flushed during a pass";
        EXPECT_EQ(Errors, 1);
        EXPECT_EQ(Pass.Driver().GetLastPassStats().bParallel, Parallel[0] == '1');

        // Whole again: every connection replicates, none fails.
        Victim.MaxPacket = 1024;
        for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
            if (APawn* Pawn = Pass.Controller(Index).Pawn.Get())
                Pawn->SetActorLocation(FVector{Pawn->Location.X + 100.0f, Pawn->Location.Y + 50.0f, Pawn->Location.Z});
        for (int Tick = 0; Tick < 3; ++Tick) Pass.Tick();
        EXPECT_EQ(Pass.Driver().GetLastPassStats().ChannelErrors, 0);
        for (UPassTestConnection* Connection : Pass.Connections) EXPECT_EQ(Connection->State, EConnectionState::Open);
    }
    // The same class and error are reported once in the process.
    EXPECT_EQ(Capture.CountOf("that channel is skipped this pass (once per class and error type)"), 1u)
        << Capture.Text();
    EXPECT_TRUE(Capture.Contains(" threw the test connection refused a packet - "));
}

// Clients that stop acknowledging while a pass over the workers writes them
// more reliable bunches than their channel holds: each overflow is counted,
// and the close it asks for (strict here, so it is carried out) is held until
// the pass's updates are done and made on the tick thread, whichever thread
// updated the connection; the other connections go on.
TEST(ReplicationPass, AReliableOverflowInAThreadedPassClosesItsConnectionOnTheTickThreadAfterThePass)
{
    FLogCapture Capture;
    constexpr int Players = 8;
    FPassWorld Pass({{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "8"}, {"NET_STRICT_CLOSE", "1"}},
                    Players);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    std::vector<UPassTestConnection*> Victims;
    std::vector<UPassTestConnection*> Others;
    for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
    {
        UPassTestConnection& Connection = *Pass.Connections[Index];
        if (Index % 2 == 1)
        {
            Others.push_back(&Connection);
            continue;
        }
        // The inventory's channel two bunches short of full, and a batch of
        // new items for the pass to write there in several pieces.
        AZorvInventory* Inventory = Pass.Controller(Index).WorldInventory.Get();
        ASSERT_NE(Inventory, nullptr);
        UActorChannel* Channel = FPassWorld::ChannelFor(Connection, *Inventory);
        ASSERT_NE(Channel, nullptr);
        FillReliableBuffer(*Channel, UChannel::ReliableLimitFor(false) - 2);
        ASSERT_EQ(Channel->NumOutRec, UChannel::ReliableLimitFor(false) - 2);
        GiveNewItems(*Pass.World, *Inventory, 40, fmt::format("OverflowItem{}", Index));
        Victims.push_back(&Connection);
    }
    for (UPassTestConnection* Connection : Pass.Connections) EXPECT_EQ(Connection->Stats.ReliableOverflows, 0);

    Pass.World->Tick(1.0f / 30.0f);
    EXPECT_TRUE(Pass.Driver().GetLastPassStats().bParallel);
    for (UPassTestConnection* Connection : Victims)
    {
        EXPECT_EQ(Connection->Stats.ReliableOverflows, 1) << Connection->Stats.ToString();
        EXPECT_EQ(Connection->State, EConnectionState::Closed);
        EXPECT_FALSE(Connection->HasDeferredClose());
        // The control channel's close went in the last packet, from here.
        EXPECT_EQ(Connection->LastSendThread, std::this_thread::get_id());
    }
    for (UPassTestConnection* Connection : Others)
    {
        EXPECT_EQ(Connection->Stats.ReliableOverflows, 0);
        EXPECT_EQ(Connection->State, EConnectionState::Open);
    }
    EXPECT_EQ(Capture.CountOf("RELIABLE BUFFER OVERFLOW"), Victims.size()) << Capture.Text();
    EXPECT_EQ(Capture.CountOf("UNetConnection.Close ENFORCED: requested by Channel.cpp:"), Victims.size());
    EXPECT_EQ(Capture.CountOf("- legacy close at Channel.cpp:"), Victims.size());

    // The next dispatch cleans the closed ones up; the others replicate on.
    Pass.Connections = Others;
    for (int Tick = 0; Tick < 5; ++Tick) Pass.Tick();
    EXPECT_EQ(Pass.Driver().GetClientConnections().size(), Others.size());
    for (UPassTestConnection* Connection : Others) EXPECT_EQ(Connection->State, EConnectionState::Open);
}

// A world's driver that goes before the world's actors (a world frees its
// actors after its driver; here the world listens again) leaves them nothing
// of its own: no actor keeps the word of its place in the driver's set, no
// controller its connection. Through the next driver, a player who joins is
// sent the actors that were the first driver's and were evaluated there:
// one that joins the new driver's set, and one that only gets a channel (as
// the join opens the match actors' channels). Under AddressSanitizer a word
// kept from the first driver is a write to freed memory on the first update.
TEST(ReplicationPass, ActorsThatOutliveTheirDriverAreReplicatedByTheNextOne)
{
    FQuietLog Quiet;
    for (const char* Parallel : {"0", "1"})
    {
        SCOPED_TRACE(Parallel);
        FPassWorld Pass({{"REP_PARALLEL", Parallel}, {"REP_PARALLEL_MIN", "2"}}, 3);
        AActor* Rejoins = Pass.SpawnAlwaysRelevant("RejoinsTheNextDriver");
        AActor* Channeled = Pass.SpawnAlwaysRelevant("OnlyChanneledByTheNextDriver");
        Pass.Settle();
        ASSERT_TRUE(ChannelsOpenForReal(Pass));
        ASSERT_TRUE(FPassWorld::HasChannel(*Pass.Connections[0], *Channeled));
        ASSERT_NE(Rejoins->NetChangeFrames, nullptr);
        ASSERT_NE(Channeled->NetChangeFrames, nullptr);
        std::vector<APlayerController*> Controllers;
        for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
        {
            Controllers.push_back(&Pass.Controller(Index));
            ASSERT_EQ(Controllers.back()->NetConnection, Pass.Connections[Index]);
        }

        Pass.Connections.clear();
        Pass.World->NetDriver.reset();
        EXPECT_EQ(Rejoins->NetChangeFrames, nullptr);
        EXPECT_EQ(Channeled->NetChangeFrames, nullptr);
        for (const APlayerController* Controller : Controllers) EXPECT_EQ(Controller->NetConnection, nullptr);

        ASSERT_TRUE(Pass.World->Listen());
        Pass.World->AddNetworkActor(Rejoins);
        EXPECT_NE(Rejoins->NetChangeFrames, nullptr);
        UPassTestConnection& Joined = Pass.AddPlayer();
        Pass.AddPlayer();
        FPassWorld::OpenChannel(Joined, *Channeled);
        Pass.Settle();
        EXPECT_EQ(Pass.Driver().GetLastPassStats().bParallel, Parallel[0] == '1');
        EXPECT_TRUE(FPassWorld::HasChannel(Joined, *Rejoins));
        EXPECT_EQ(Channeled->NetChangeFrames, nullptr);
        for (AActor* Actor : {Rejoins, Channeled})
        {
            const int64_t Before = Joined.Bits;
            Actor->SetActorLocation(FVector{Actor->Location.X + 300.0f, Actor->Location.Y, Actor->Location.Z});
            for (int Tick = 0; Tick < 10; ++Tick) Pass.Tick();
            EXPECT_GT(Joined.Bits, Before) << Actor->Name.ToString();
        }
        EXPECT_EQ(Joined.State, EConnectionState::Open);
    }
}

// The pass gathers the movement of exactly the actors that replicate it and
// takes the wakes, however and whenever either flag went on: before the
// actor joined the set, while in it, again after the pass let it go, and not
// for an actor that takes the place of a mover that left. An actor that
// outlives its set may still change either flag.
TEST(ReplicationPass, MovementIsGatheredAndWakesTakenWheneverTheirFlagsWentOn)
{
    FQuietLog Quiet;
    FPassWorld Pass({}, 1);
    AActor* Mover = Pass.SpawnAlwaysRelevant("TurnsItsMovementOn");
    AActor* Joiner = Pass.SpawnAlwaysRelevant("MovesBeforeItJoins");
    Pass.Settle();
    const auto Nudge = [&](AActor& Actor) {
        Actor.SetActorLocation(FVector{Actor.Location.X + 50.0f, Actor.Location.Y, Actor.Location.Z});
    };
    const auto Gathered = [](const AActor& Actor) { return Actor.ReplicatedMovement.Location == Actor.Location; };

    Nudge(*Mover);
    Pass.Tick();
    EXPECT_FALSE(Gathered(*Mover)) << "its movement is not replicated";
    Mover->SetReplicateMovement(true);
    for (const bool bOn : {true, false, true})
    {
        SCOPED_TRACE(bOn);
        Mover->SetReplicateMovement(bOn);
        Pass.Tick();
        Nudge(*Mover);
        Pass.Tick();
        EXPECT_EQ(Gathered(*Mover), bOn);
    }

    UNetDriver& Driver = Pass.Driver();
    ASSERT_TRUE(Driver.RemoveNetworkActor(*Joiner));
    Joiner->SetReplicateMovement(true);
    Joiner->NetDormancy = 1;
    EXPECT_TRUE(Joiner->FlushNetDormancy());
    Pass.World->AddNetworkActor(Joiner);
    Nudge(*Joiner);
    Pass.Tick();
    EXPECT_TRUE(Gathered(*Joiner));
    EXPECT_FALSE(Joiner->IsPendingWake()) << "the pass took the wake of an actor woken outside the set";

    // The mover leaves; a still actor takes its place in the set.
    ASSERT_TRUE(Driver.RemoveNetworkActor(*Mover));
    AActor* Still = Pass.SpawnAlwaysRelevant("TakesTheMoversPlace");
    Pass.Tick();
    Nudge(*Still);
    Pass.Tick();
    EXPECT_FALSE(Gathered(*Still));

    Pass.Connections.clear();
    Pass.World->NetDriver.reset();
    for (AActor* Actor : {Joiner, Still})
    {
        Actor->SetReplicateMovement(false);
        Actor->SetReplicateMovement(true);
        Actor->NetDormancy = 1;
        EXPECT_TRUE(Actor->FlushNetDormancy());
    }
}

// The replication threads of the process: the shared pool's, named so.
size_t ReplicationThreadsOfThisProcess()
{
    size_t Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream Comm(Entry.path() / "comm");
        std::string Name;
        std::getline(Comm, Name);
        if (Name.starts_with("Replication ")) ++Count;
    }
    return Count;
}

// Matches side by side share the process's one pool: three worlds whose
// passes all run in parallel start no replication thread of their own, and
// disposing them leaves the pool for the next.
TEST(ReplicationPass, WorldsSideBySideShareOneReplicationPool)
{
    FQuietLog Quiet;
    const size_t Pool = static_cast<size_t>(FReplicationWorkers::Shared().NumThreads());
    EXPECT_EQ(ReplicationThreadsOfThisProcess(), Pool);
    {
        std::vector<std::unique_ptr<FPassWorld>> Worlds;
        for (int Index = 0; Index < 3; ++Index)
            Worlds.push_back(std::make_unique<FPassWorld>(
                std::initializer_list<FSettingPair>{{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "8"}}, 4));
        for (int Tick = 0; Tick < 5; ++Tick)
            for (const std::unique_ptr<FPassWorld>& Pass : Worlds)
            {
                Pass->Tick();
                EXPECT_TRUE(Pass->Driver().GetLastPassStats().bParallel);
                EXPECT_EQ(Pass->Driver().GetReplicationWorkers(), &FReplicationWorkers::Shared());
            }
        EXPECT_EQ(ReplicationThreadsOfThisProcess(), Pool);
    }
    EXPECT_EQ(ReplicationThreadsOfThisProcess(), Pool);
}

// Two worlds built the same way, one replicating on the tick thread alone and
// one over the workers, with pawns moving the same way every tick: every
// connection must send the very same bytes.
TEST(ReplicationPass, ThePoolSendsTheSameBitsAsTheTickThread)
{
    FQuietLog Quiet;
    constexpr int Players = 12;
    // One seed for both: the floor loot's pickups carry ids from the world's draws.
    FPassWorld Sequential({{"REP_PARALLEL", "0"}}, Players, 41);
    FPassWorld Parallel({{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "8"}}, Players, 41);
    // The opening bunches carry a random id per player (its hero id), so the
    // two worlds are compared from the point where every player's own
    // channels are open; sizes must agree from the start.
    for (FPassWorld* Pass : {&Sequential, &Parallel})
    {
        Pass->Settle();
        for (int Index = 0; Index < 6; ++Index) Pass->SpawnAlwaysRelevant();
    }
    for (int Index = 0; Index < Players; ++Index)
    {
        UPassTestConnection& A = *Sequential.Connections[static_cast<size_t>(Index)];
        UPassTestConnection& B = *Parallel.Connections[static_cast<size_t>(Index)];
        ASSERT_EQ(A.Bits, B.Bits) << Index;
        A.Digest = B.Digest = 0;
        A.Bits = B.Bits = 0;
        A.Packets = B.Packets = 0;
    }

    for (int Tick = 0; Tick < 60; ++Tick)
    {
        for (FPassWorld* Pass : {&Sequential, &Parallel})
        {
            for (int Index = 0; Index < Players; ++Index)
            {
                APawn* Pawn = Pass->Controller(static_cast<size_t>(Index)).Pawn.Get();
                ASSERT_NE(Pawn, nullptr);
                const float Angle = 0.05f * static_cast<float>(Tick + 7 * Index);
                Pawn->SetActorLocation(FVector{1000.0f * std::cos(Angle) + 50.0f * static_cast<float>(Index),
                                               1000.0f * std::sin(Angle), 3900.0f + static_cast<float>(Tick)});
                Pawn->Rotation.Yaw = static_cast<float>((Tick * 13 + Index * 29) % 360);
            }
            Pass->Tick();
        }
        ASSERT_FALSE(Sequential.Driver().GetLastPassStats().bParallel);
        ASSERT_TRUE(Parallel.Driver().GetLastPassStats().bParallel);
        // How many due channels a pass finds quiet on their schedule entries
        // depends on which thread first evaluates each actor in the frame:
        // the channels of an actor no thread has evaluated yet take the full
        // update, which finds the same nothing to send.
        ASSERT_EQ(
            [&] {
                UNetDriver::FReplicationPassStats Stats = Sequential.Driver().GetLastPassStats();
                Stats.ChannelsFoundQuiet = 0;
                return Stats;
            }(),
            [&] {
                UNetDriver::FReplicationPassStats Stats = Parallel.Driver().GetLastPassStats();
                Stats.bParallel = false;
                Stats.ChannelsFoundQuiet = 0;
                return Stats;
            }())
            << "tick " << Tick;
    }
    ASSERT_TRUE(ChannelsOpenForReal(Sequential));
    for (int Index = 0; Index < Players; ++Index)
    {
        const UPassTestConnection& A = *Sequential.Connections[static_cast<size_t>(Index)];
        const UPassTestConnection& B = *Parallel.Connections[static_cast<size_t>(Index)];
        EXPECT_GT(A.Bits, 0);
        EXPECT_EQ(A.Packets, B.Packets) << Index;
        EXPECT_EQ(A.Bits, B.Bits) << Index;
        EXPECT_EQ(A.Digest, B.Digest) << Index;
    }
}

TEST(ReplicationPass, TheViewPointIsTheFreshCameraThenThePawnThenTheSpectatedPawn)
{
    FQuietLog Quiet;
    const float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        const char* Timeout; // CAMERA_VIEWPOINT_TIMEOUT, null for the default
        bool bCamera;
        float ReportAge;
        bool bPawn;
        bool bSpectating;
        char Expected; // 'c' camera, 'p' pawn, 's' spectated pawn, '-' none
    };
    const FCase Cases[] = {
        {nullptr, true, 1.0e6f, true, false, 'c'}, // the default never lets a report go stale
        {"2", true, 1.0f, true, false, 'c'},
        {"2", true, 2.0f, true, false, 'c'},       // exactly at the timeout still counts
        {"2", true, 3.0f, true, false, 'p'},
        {"-1", true, 0.0f, true, false, 'p'},      // a negative timeout never uses the camera
        {"1,000", true, 999.0f, true, false, 'c'}, // thousands separators
        {nullptr, false, 0.0f, true, true, 'p'},
        {nullptr, false, 0.0f, false, true, 's'},
        {"2", true, 5.0f, false, true, 's'},
        {nullptr, false, 0.0f, false, false, '-'},
    };
    for (const FCase& Case : Cases)
    {
        std::initializer_list<FSettingPair> None = {};
        auto World = Case.Timeout != nullptr ? MakeWorldForTest({{"CAMERA_VIEWPOINT_TIMEOUT", Case.Timeout}})
                                             : MakeWorldForTest(None);
        World->InitializeActorsForPlay(LoopbackUrlForTest(), true);
        ASSERT_TRUE(World->Listen());
        auto* Viewer = World->SpawnActor<APlayerController>(GUClassArray::StaticClass<APlayerController>());
        auto* Own = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        auto* Watched = World->SpawnActor<APawn>(GUClassArray::StaticClass<APawn>());
        Own->SetActorLocation(FVector{1.0f, 0.0f, 0.0f});
        Watched->SetActorLocation(FVector{2.0f, 0.0f, 0.0f});
        const float Time = 100.0f;
        if (Case.bCamera)
        {
            Viewer->CameraLocation = FVector{3.0f, 0.0f, 0.0f};
            Viewer->CameraUpdateTime = Time - Case.ReportAge;
        }
        if (Case.bPawn) Viewer->Pawn = Own;
        if (Case.bSpectating) Viewer->SpectatingTarget = Watched;
        const std::optional<FVector> At = FReplicationPass::ViewLocationOf(*World->NetDriver, Viewer, Time);
        const char Got = !At ? '-' : At->X == 3.0f ? 'c' : At->X == 1.0f ? 'p' : At->X == 2.0f ? 's' : '?';
        EXPECT_EQ(Got, Case.Expected) << (Case.Timeout ? Case.Timeout : "default") << " age " << Case.ReportAge;
        (void)Inf;
        World->DisposeAsync().get();
    }
}

TEST(ReplicationPass, DistanceCullingIsReportedOncePerClassAndPerSource)
{
    std::optional<FLogCapture> Capture;
    Capture.emplace();
    FPassWorld Pass({}, 2);
    Pass.Settle();
    // Each connection reported its measuring point once, from its pawn.
    EXPECT_EQ(Capture->CountOf("(the pawn - no fresh camera report) - "), 2u) << Capture->Text();
    EXPECT_TRUE(Capture->Contains(" channel-less actors out of range this tick ("));

    Capture.emplace();
    for (int Index = 0; Index < 3; ++Index)
    {
        AActor* Far = Pass.World->SpawnActor(GUClassArray::StaticClass<AActor>());
        Far->SetActorLocation(FVector{900000.0f, 900000.0f, 0.0f});
        Far->SetReplicates(true);
    }
    for (int Tick = 0; Tick < 10; ++Tick) Pass.Tick();
    // Refused on every scan of both connections, reported once per driver.
    EXPECT_EQ(Capture->CountOf("ServerReplicateActors: distance culling is REFUSING AActor (first one: '"), 1u)
        << Capture->Text();
    EXPECT_TRUE(Capture->Contains("' at (900000.00, 900000.00, 0.00), viewer at ("));
    // The source did not change: no new measuring line.
    EXPECT_FALSE(Capture->Contains("distance culling measuring from")) << Capture->Text();

    // A camera report changes connection 0's source: one more line, for it alone.
    APlayerController& Viewer = Pass.Controller(0);
    Viewer.CameraLocation = FVector{0.0f, 0.0f, 0.0f};
    Viewer.CameraUpdateTime = Pass.World->TimeSeconds;
    Pass.Driver().RelevancyEpoch.Advance();
    Pass.Tick();
    Pass.Tick();
    EXPECT_EQ(Capture->CountOf("distance culling measuring from (0.00, 0.00, 0.00) (the CLIENT'S CAMERA, as real QZE "
                               "measures from) - "),
              1u)
        << Capture->Text();
    EXPECT_EQ(Capture->CountOf("distance culling measuring from"), 1u);
}

TEST(ReplicationPass, AnImmediateFlushOpensNothing)
{
    FQuietLog Quiet;
    FPassWorld Pass({{"NEWLY_RELEVANT_PER_TICK", "0"}}, 2);
    AActor* Actor = Pass.SpawnAlwaysRelevant();
    const size_t Channels = Pass.Connections[0]->OpenChannels.size();
    Pass.Driver().FlushActorProperties(*Actor);
    Pass.Driver().FlushAbilitySystemComponent(*Actor);
    EXPECT_EQ(Pass.Connections[0]->OpenChannels.size(), Channels);
    EXPECT_FALSE(FPassWorld::HasChannel(*Pass.Connections[0], *Actor));
}

// A multicast's parameters written once (FMulticastParameters): every
// connection gets the bytes it would have written itself, whether its client
// needs the object a parameter names exported or already has it, and RPCs on
// two actors in one multicast keep their own values. The same world runs with
// and without the multicast open; the connections' digests must agree. For
// each multicast the match sends many of: a shot's damage cue and a gameplay
// cue with parameters (gadgets', launches' and explosions' cues).
TEST(ReplicationPass, AMulticastWrittenOnceSendsEveryConnectionWhatItWouldHaveWritten)
{
    FQuietLog Quiet;
    constexpr int Players = 4;
    UObject* const Cue = UAssetRegistry::GetOrCreate("/Game/Effects/Multicast/MulticastTestCue.MulticastTestCue");
    using FSend = std::function<void(UActorChannel&, bool bFirst, APawn& Other)>;
    const FSend DamageCues = [&](UActorChannel& Channel, bool bFirst, APawn& Other) {
        SendNetMulticastOrvaneBatchedDamageCues(
            Channel, bFirst ? FVector{100.0f, 200.0f, 300.0f} : FVector{-5.0f, 0.0f, 9.0f}, FVector{0.0f, 0.0f, 1.0f},
            bFirst ? 12.5f : 3.0f, bFirst ? 0x21 : 0x04, Cue, bFirst ? &Other : nullptr);
    };
    const FSend CueWithParameters = [&](UActorChannel& Channel, bool bFirst, APawn&) {
        FRpcCueParameters Parameters;
        Parameters.Object = Cue;
        Parameters.Location = bFirst ? FVector{100.0f, 200.0f, 300.0f} : FVector{-5.0f, 0.0f, 9.0f};
        if (bFirst) Parameters.Normal = FVector{0.0f, 0.0f, 1.0f};
        SendGameplayCueExecutedWithParams(Channel, bFirst ? 3 : 5, Parameters);
    };
    const auto Run = [&](bool bOnce, const FSend& Send) {
        FPassWorld Pass({}, Players, 0xCE11);
        Pass.Settle();
        for (UPassTestConnection* Each : Pass.Connections) Each->Digest = Each->Bits = Each->Packets = 0;
        // Connection 2's client has been told of the cue's object already.
        if (UActorChannel* Own = FPassWorld::ChannelFor(*Pass.Connections[2], Pass.Controller(2)))
            Own->SendObjectRpc("ClientSetHUD", Cue);
        APawn* First = Pass.Controller(0).Pawn.Get();
        APawn* Second = Pass.Controller(1).Pawn.Get();
        EXPECT_TRUE(First != nullptr && Second != nullptr);
        if (First == nullptr || Second == nullptr) return std::string();
        const int64_t TakenBefore = FMulticastParameters::NumTaken();
        int Sends = 0;
        {
            std::optional<FMulticastParameters> Multicast;
            if (bOnce) Multicast.emplace();
            for (APawn* Pawn : {First, Second})
                for (UPassTestConnection* Connection : Pass.Connections)
                    if (UActorChannel* Channel = FPassWorld::ChannelFor(*Connection, *Pawn))
                    {
                        Send(*Channel, Pawn == First, *Second);
                        ++Sends;
                    }
        }
        // Every send but the first of each actor's took the kept payload.
        EXPECT_EQ(FMulticastParameters::NumTaken() - TakenBefore, bOnce ? Sends - 2 : 0);
        EXPECT_EQ(Sends, 2 * Players);
        for (int Tick = 0; Tick < 3; ++Tick) Pass.Tick();
        EXPECT_TRUE(Pass.Connections[0]->PackageMap->HasExported(Pass.Driver().GuidCache.GetNetGUID(Cue)));
        EXPECT_TRUE(Pass.Connections[3]->PackageMap->HasExported(Pass.Driver().GuidCache.GetNetGUID(Cue)));
        std::string Digests;
        for (const UPassTestConnection* Each : Pass.Connections)
            Digests += fmt::format("{}:{}:{:016X} ", Each->Packets, Each->Bits, Each->Digest);
        return Digests;
    };
    for (const auto& [Name, Send] : {std::pair{"damage cues", DamageCues}, std::pair{"cue with parameters", CueWithParameters}})
    {
        const std::string Once = Run(true, Send);
        const std::string Each = Run(false, Send);
        EXPECT_FALSE(Once.empty()) << Name;
        EXPECT_EQ(Once, Each) << Name;
    }
}

TEST(ReplicationPass, AbilityAnswersGoToTheOwnersConnectionOrToEveryoneWithALine)
{
    FLogCapture Capture;
    FPassWorld Pass({}, 3);
    APawn* Pawn = Pass.Controller(1).Pawn.Get();
    ASSERT_NE(Pawn, nullptr);
    AActor* Gadget = Pass.SpawnAlwaysRelevant();
    Gadget->Owner = Pawn;

    struct FCase
    {
        AActor* Actor;
        std::vector<size_t> Owners;
    };
    const FCase Cases[] = {
        {&Pass.Controller(1), {1}},
        {Pawn, {1}},
        {Pass.Controller(2).PlayerState.Get(), {2}},
        {Gadget, {1}},
    };
    for (const FCase& Case : Cases)
    {
        ASSERT_NE(Case.Actor, nullptr);
        std::vector<UNetConnection*> Expected;
        for (size_t Index : Case.Owners) Expected.push_back(Pass.Connections[Index]);
        EXPECT_EQ(FReplicationPass::OwningConnectionsOf(Pass.Driver(), *Case.Actor, "SendClientEndAbility"), Expected);
    }
    EXPECT_FALSE(Capture.Contains("no connection OWNS"));

    AActor* Neutral = Pass.SpawnAlwaysRelevant("NeutralThing");
    EXPECT_EQ(FReplicationPass::OwningConnectionsOf(Pass.Driver(), *Neutral, "SendClientEndAbility").size(), 3u);
    EXPECT_EQ(FReplicationPass::OwningConnectionsOf(Pass.Driver(), *Neutral, "SendClientEndAbility").size(), 3u);
    EXPECT_EQ(Capture.CountOf("\aUNetDriver.SendClientEndAbility: no connection OWNS NeutralThing (AActor) - falling "
                              "back to every connection that can see it. An owner-only ability RPC is about to reach "
                              "clients that only observe this actor."),
              2u);
}

TEST(ReplicationPass, AnAbilityAnswerReachesOnlyTheOwnersConnection)
{
    FQuietLog Quiet;
    FPassWorld Pass({}, 3);
    Pass.Settle();
    ASSERT_TRUE(ChannelsOpenForReal(Pass));
    // Player states reach every connection; player 1's belongs to connection 1.
    APlayerState* State = Pass.Controller(1).PlayerState.Get();
    ASSERT_NE(State, nullptr);
    ASSERT_NE(State->AbilitySystemComponent, nullptr);
    for (UPassTestConnection* Connection : Pass.Connections) ASSERT_TRUE(FPassWorld::HasChannel(*Connection, *State));

    std::vector<int64_t> Before;
    for (UPassTestConnection* Connection : Pass.Connections) Before.push_back(Connection->Stats.BunchesOut);
    const FPredictionKey Key{};
    Pass.Driver().SendClientEndAbility(*State, *State->AbilitySystemComponent, 7, Key);
    Pass.Driver().SendClientActivateAbilitySucceed(*State, *State->AbilitySystemComponent, 7, Key);
    for (UPassTestConnection* Connection : Pass.Connections) Connection->FlushNet();
    std::vector<int64_t> Sent;
    for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
        Sent.push_back(Pass.Connections[Index]->Stats.BunchesOut - Before[Index]);
    EXPECT_EQ(Sent, (std::vector<int64_t>{0, 2, 0}));
}

// What each connection of one seeded world is sent (a digest per
// connection) while owners and non-owners see pawns move, always-relevant
// actors are spawned, destroyed, torn off, go dormant and wake, a player
// joins late, every connection loses one packet in twenty (the lost changes
// are re-dirtied and sent again), one connection acknowledges nothing for a
// minute (BadMinuteTicks) before it catches up, and over the same
// minute another loses three packets in four, so its shadows are out of step
// most of the while. After the digests, how many passes ran over the workers.
constexpr int LossyWorldSilentFrom = 100;
constexpr int LossyWorldTicks = LossyWorldSilentFrom + BadMinuteTicks + 300;

// The passes that ran over the workers, and of those, the ones that were
// given a helper, are added to the counts given.
std::string LossyWorldDigests(std::initializer_list<FSettingPair> Settings, uint64_t Seed = 0x5EED42,
                              int* HelpedPasses = nullptr)
{
    constexpr int Players = 8;
    constexpr int SilentFrom = LossyWorldSilentFrom;
    constexpr int SilentUntil = SilentFrom + BadMinuteTicks;
    FPassWorld Pass(Settings, Players, Seed);
    std::vector<AActor*> Spawned;
    const auto Notify = [](UPassTestConnection& Connection, bool bLoseMost) {
        while (Connection.LastNotifiedPacketId < Connection.OutPacketId - 1)
        {
            const int32_t PacketId = ++Connection.LastNotifiedPacketId;
            if (PacketId % 20 == 7 || (bLoseMost && PacketId % 4 != 0))
                Connection.ReceivedNak(PacketId);
            else
                Connection.ReceivedAck(PacketId);
        }
        Connection.ReleaseCleanedUpChannels();
    };
    int ParallelPasses = 0;
    for (int Tick = 0; Tick < LossyWorldTicks; ++Tick)
    {
        for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
        {
            APawn* Pawn = Pass.Controller(Index).Pawn.Get();
            if (Pawn == nullptr) continue;
            // Some pawns stand still for a while, so shadows fall in and out of step.
            if ((Tick / 40 + int(Index)) % 5 == 0) continue;
            const float Angle = 0.02f * static_cast<float>(Tick + 11 * int(Index));
            Pawn->SetActorLocation(FVector{800.0f * std::cos(Angle) + 70.0f * static_cast<float>(Index),
                                           800.0f * std::sin(Angle), 3900.0f + static_cast<float>(Tick % 90)});
            Pawn->Rotation.Yaw = static_cast<float>((Tick * 7 + int(Index) * 31) % 360);
        }
        if (Tick == 15)
            for (int Index = 0; Index < 7; ++Index) Spawned.push_back(Pass.SpawnAlwaysRelevant());
        if (Tick == 40) Pass.AddPlayer();
        if (Tick == 60) Spawned[2]->NetDormancy = 1;
        if (Tick == 90) Spawned[0]->Destroy();
        if (Tick == 200) Spawned[2]->FlushNetDormancy();
        // Two torn off in one pass free two places in the driver's list,
        // which the next two spawned actors take in the order they were freed.
        if (Tick == 260)
        {
            Spawned[6]->TearOff();
            Spawned[5]->TearOff();
        }
        if (Tick == 290)
            for (int Index = 0; Index < 2; ++Index) Spawned.push_back(Pass.SpawnAlwaysRelevant());
        Pass.World->Tick(1.0f / 60.0f);
        ParallelPasses += Pass.Driver().GetLastPassStats().bParallel ? 1 : 0;
        if (HelpedPasses != nullptr && Pass.Driver().GetLastPassStats().bParallel)
            *HelpedPasses += Pass.Driver().GetLastPassHelpers() > 0 ? 1 : 0;
        const bool bBadMinute = Tick >= SilentFrom && Tick < SilentUntil;
        for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
            if (Index != 3 || !bBadMinute) Notify(*Pass.Connections[Index], Index == 5 && bBadMinute);
    }
    std::string Digests;
    for (const UPassTestConnection* Connection : Pass.Connections)
        Digests += fmt::format("{}:{}:{:016X} ", Connection->Packets, Connection->Bits, Connection->Digest);
    return Digests + fmt::format("PARALLEL {}", ParallelPasses);
}


// The shared paths (frame values, skip-unchanged, the property blocks one
// thread writes once for every connection that takes the same ones) against
// every getter called and every block written per connection, each on the
// tick thread alone and spread over the workers (up to four participants, as
// many as the machine's cores allow): the same bytes for every connection all
// four ways. Objects first referenced during a parallel pass are named in the
// order the tick thread alone names them, so the workers change no GUID.
// Each world runs in a fresh copy of the test binary, as the wire digest's do.
TEST(ReplicationPass, SharedAndPerConnectionPathsSendEveryConnectionTheSameBytes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct FLeg
    {
        const char* Name;
        bool bShared;
        bool bParallel;
    };
    const FLeg Legs[] = {
        {"shared, tick thread", true, false},
        {"per connection, tick thread", false, false},
        {"shared, workers", true, true},
        {"per connection, workers", false, true},
    };
    const auto RunWorld = [](const FLeg& Leg) {
        if (!Leg.bParallel)
            return Leg.bShared ? LossyWorldDigests({{"REP_PARALLEL", "0"}})
                               : LossyWorldDigests({{"REP_PARALLEL", "0"}, {"REP_SHARED_COMPARE", "0"}});
        return Leg.bShared ? LossyWorldDigests({{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "4"}})
                           : LossyWorldDigests({{"REP_PARALLEL_MIN", "2"},
                                                {"REP_PARALLEL_THREADS", "4"},
                                                {"REP_SHARED_COMPARE", "0"}});
    };
    std::vector<std::string> Lines;
    for (const FLeg& Leg : Legs)
        Lines.push_back(LineFromFreshBinary("DIGESTS", [&] { return RunWorld(Leg); }, Leg.Name));
    std::vector<std::string> Digests;
    for (size_t Index = 0; Index < std::size(Legs); ++Index)
    {
        const std::string& Line = Lines[Index];
        ASSERT_FALSE(Line.empty()) << Legs[Index].Name;
        const size_t Parallel = Line.find("PARALLEL ");
        ASSERT_NE(Parallel, std::string::npos) << Line;
        // Every pass of a leg on the workers ran there, none of the others.
        const int Passes = std::stoi(Line.substr(Parallel + 9));
        if (Legs[Index].bParallel)
            EXPECT_EQ(Passes, LossyWorldTicks) << Legs[Index].Name;
        else
            EXPECT_EQ(Passes, 0) << Legs[Index].Name;
        Digests.push_back(Line.substr(0, Parallel));
    }
    for (size_t Index = 1; Index < std::size(Legs); ++Index)
        EXPECT_EQ(Digests[Index], Digests[0]) << Legs[Index].Name << " against " << Legs[0].Name;
    // Every connection got something, the late one and the silent one too.
    EXPECT_EQ(std::count(Digests[0].begin(), Digests[0].end(), ' '), 10) << Digests[0];
    EXPECT_EQ(Digests[0].find(" 0:"), std::string::npos) << Digests[0];
}

// Matches side by side in one process, the way the benchmark runs them: each
// on a thread of its own, their parallel passes on the process's one pool,
// which gives each pass the helpers its cores allow, against the same matches
// with every pass on its tick thread alone. Each match's connections must get the same
// bytes both ways. Each way runs in a fresh copy of the test binary.
TEST(ReplicationPass, MatchesSideBySideSendTheSameBytesOnTheirTickThreadsAndOverThePool)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int Matches = 3;
    const auto RunSideBySide = [](bool bPool) {
        std::vector<std::string> Digests(Matches);
        std::vector<int> Helped(Matches, 0);
        std::vector<std::thread> Threads;
        for (int Index = 0; Index < Matches; ++Index)
            Threads.emplace_back([&, Index] {
                const uint64_t Seed = 0x5EED42 + uint64_t(Index);
                Digests[size_t(Index)] =
                    bPool ? LossyWorldDigests({{"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "4"}}, Seed,
                                              &Helped[size_t(Index)])
                          : LossyWorldDigests({{"REP_PARALLEL", "0"}}, Seed);
            });
        for (std::thread& Thread : Threads) Thread.join();
        std::string Line;
        int HelpedPasses = 0;
        for (int Index = 0; Index < Matches; ++Index)
        {
            const std::string& Digest = Digests[size_t(Index)];
            // The pass count differs between the ways; the bytes may not.
            Line += Digest.substr(0, Digest.find("PARALLEL ")) + "| ";
            HelpedPasses += Helped[size_t(Index)];
        }
        return fmt::format("{}HELPED {}", Line, HelpedPasses);
    };
    std::vector<std::string> Outputs;
    for (const bool bPool : {false, true})
        Outputs.push_back(LineFromFreshBinary("SIDEBYSIDE", [&] { return RunSideBySide(bPool); },
                                              bPool ? "over the pool" : "on the tick threads"));
    std::vector<std::string> Lines;
    std::vector<int> Helped;
    for (const std::string& Output : Outputs)
    {
        ASSERT_FALSE(Output.empty());
        const std::string Line = Output.substr(11);
        const size_t At = Line.find("HELPED ");
        ASSERT_NE(At, std::string::npos) << Line;
        Lines.push_back(Line.substr(0, At));
        Helped.push_back(std::stoi(Line.substr(At + 7)));
    }
    EXPECT_EQ(Lines[1], Lines[0]);
    EXPECT_EQ(Helped[0], 0);
    // Three matches leave a machine of eight cores or more helpers to give.
    if (ProcessorCount() >= 8)
    {
        EXPECT_GT(Helped[1], 0);
    }
    // Every connection of every match got something.
    EXPECT_EQ(std::count(Lines[0].begin(), Lines[0].end(), '|'), Matches) << Lines[0];
    EXPECT_EQ(Lines[0].find(" 0:"), std::string::npos) << Lines[0];
}

// The snapshots of shared frames that shadows hold by reference, while one
// connection never acknowledges anything, another loses three packets in
// four and the rest acknowledge everything, counted over a minute (3,600
// ticks at 60 Hz; ten seconds under a sanitizer, see BadMinuteTicks) once
// the world's channels are open: every pawn moves on every tick, so each
// pass makes a snapshot of each of them.
// What is held must stay what a world whose connections all acknowledge
// holds, give or take one snapshot per channel of the bad connections (a
// shadow holds at most one), must not grow with the minute, and must all go
// with the world. (A reference kept on the path a lost packet takes, which
// re-dirties properties, held 6,900 snapshots ten seconds into the minute,
// against about 200, and more on every tick.)
TEST(ReplicationPass, SharedFramesStayBoundedWhileAConnectionNeverAcknowledges)
{
    FQuietLog Quiet;
    constexpr int Players = 6;
    constexpr size_t Silent = 2;
    constexpr size_t Lossy = 4;
    // The world's channels open over its first fifteen seconds or so (the
    // scans' budget and schedule); the bad connections are bad from the start.
    constexpr int WarmTicks = 1200;
    struct FHeld
    {
        std::vector<int64_t> Snapshots; // six times over the minute
        size_t Channels = 0;            // the bad connections' channels
        bool bParallel = false;         // the last pass ran over the workers
    };
    const auto Run = [&](bool bBadConnections, const char* Parallel) {
        const int64_t Before = FObjectSnapshot::NumLive();
        FHeld Held;
        {
            FPassWorld Pass({{"REP_PARALLEL", Parallel}, {"REP_PARALLEL_MIN", "2"}, {"REP_PARALLEL_THREADS", "4"}},
                            Players, 0x5EED42);
            for (int Tick = 0; Tick < WarmTicks + BadMinuteTicks; ++Tick)
            {
                for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
                {
                    APawn* Pawn = Pass.Controller(Index).Pawn.Get();
                    if (Pawn == nullptr) continue;
                    const float Angle = 0.02f * static_cast<float>(Tick + 11 * int(Index));
                    Pawn->SetActorLocation(FVector{800.0f * std::cos(Angle) + 70.0f * static_cast<float>(Index),
                                                   800.0f * std::sin(Angle), 3900.0f});
                }
                Pass.World->Tick(1.0f / 60.0f);
                for (size_t Index = 0; Index < Pass.Connections.size(); ++Index)
                {
                    UPassTestConnection& Connection = *Pass.Connections[Index];
                    if (bBadConnections && Index == Silent) continue;
                    while (Connection.LastNotifiedPacketId < Connection.OutPacketId - 1)
                    {
                        const int32_t PacketId = ++Connection.LastNotifiedPacketId;
                        if (bBadConnections && Index == Lossy && PacketId % 4 != 0)
                            Connection.ReceivedNak(PacketId);
                        else
                            Connection.ReceivedAck(PacketId);
                    }
                    Connection.ReleaseCleanedUpChannels();
                }
                const int Into = Tick + 1 - WarmTicks;
                if (Into > 0 && Into % (BadMinuteTicks / 6) == 0)
                    Held.Snapshots.push_back(FObjectSnapshot::NumLive() - Before);
            }
            Held.Channels =
                Pass.Connections[Silent]->OpenChannels.size() + Pass.Connections[Lossy]->OpenChannels.size();
            Held.bParallel = Pass.Driver().GetLastPassStats().bParallel;
        }
        // Nothing is left once the world is gone.
        EXPECT_EQ(FObjectSnapshot::NumLive(), Before);
        return Held;
    };
    // What all-acknowledging connections hold does not depend on the
    // threads (the parallel pass keeps the sequential one's shadows), so the
    // reference world runs once.
    const FHeld Good = Run(false, "0");
    EXPECT_FALSE(Good.bParallel);
    const int64_t GoodMost = *std::max_element(Good.Snapshots.begin(), Good.Snapshots.end());
    EXPECT_GT(GoodMost, 0) << "shadows held snapshots by reference";
    for (const char* Parallel : {"0", "1"})
    {
        SCOPED_TRACE(Parallel);
        const FHeld Bad = Run(true, Parallel);
        ASSERT_EQ(Bad.Snapshots.size(), 6u);
        for (size_t Index = 0; Index < Bad.Snapshots.size(); ++Index)
            EXPECT_LE(Bad.Snapshots[Index], GoodMost + static_cast<int64_t>(Bad.Channels))
                << "tick " << (Index + 1) * (BadMinuteTicks / 6);
        // Not growing: the minute's last sixth holds no more than the most of its first half.
        EXPECT_LE(Bad.Snapshots.back(), *std::max_element(Bad.Snapshots.begin(), Bad.Snapshots.begin() + 3));
        EXPECT_EQ(Bad.bParallel, Parallel[0] == '1');
    }
}

// Everything twelve players of one seeded world are sent over four seconds
// (their own channels opening, pawns moving, actors spawned and destroyed),
// as one digest per world. Two such worlds must send the same bytes, and
// both must send what the tree sent when the digest was recorded: a change
// that only reorganises the code must not move a single bit on the wire.
void TwelvePlayerWireDigest(uint64_t& Digest)
{
    constexpr int Players = 12;
    FPassWorld Pass({{"REP_PARALLEL", "0"}}, Players, 0xD16E57);

    std::vector<AActor*> Spawned;
    for (int Tick = 0; Tick < 120; ++Tick)
    {
        for (int Index = 0; Index < Players; ++Index)
        {
            APawn* Pawn = Pass.Controller(static_cast<size_t>(Index)).Pawn.Get();
            if (Pawn == nullptr) continue;
            const float Angle = 0.05f * static_cast<float>(Tick + 7 * Index);
            Pawn->SetActorLocation(FVector{1000.0f * std::cos(Angle) + 50.0f * static_cast<float>(Index),
                                           1000.0f * std::sin(Angle), 3900.0f + static_cast<float>(Tick)});
            Pawn->Rotation.Yaw = static_cast<float>((Tick * 13 + Index * 29) % 360);
        }
        if (Tick == 20)
            for (int Index = 0; Index < 6; ++Index) Spawned.push_back(Pass.SpawnAlwaysRelevant());
        if (Tick == 70)
        {
            Spawned[1]->Destroy();
            Spawned[4]->Destroy();
        }
        Pass.Tick();
    }

    Digest = 14695981039346656037ull;
    auto Mix = [&Digest](uint64_t Value) {
        for (int Byte = 0; Byte < 8; ++Byte) Digest = (Digest ^ ((Value >> (8 * Byte)) & 0xFF)) * 1099511628211ull;
    };
    for (const UPassTestConnection* Connection : Pass.Connections)
    {
        EXPECT_GT(Connection->Packets, 0);
        Mix(static_cast<uint64_t>(Connection->Packets));
        Mix(static_cast<uint64_t>(Connection->Bits));
        Mix(Connection->Digest);
    }
}

// The bytes two seeded twelve-player worlds send, recorded as the history
// below says.
constexpr std::string_view RecordedWireDigest = "23EA63EB4BBEBE92";

// Each world runs in a fresh copy of the test binary, so that nothing an
// earlier test of the process did can reach its bytes.
TEST(WireDigest, TwoSeededTwelvePlayerWorldsSendTheRecordedBytes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Recorded when the item tables landed (the players' attribute sets with
    // their real defaults, cue parameters in the client's mask order,
    // handles from the process-wide counter (which gave a lone world the
    // handles its own counter gives it now), the starting rifle with a full
    // magazine and the starting resources and consumables under their table
    // paths), again when the map's ten dynamic foundations began to
    // replicate to every client, and again when floor loot and supply llamas
    // came into the world (their pickups and llamas travel to every player in
    // reach), again when the map generator placed the foundations and moved
    // the towns onto the players' building grid (the foundations'
    // translations and the floor loot in the towns moved), and again when
    // foraged items began to grow (the warmup patch's foods travel to the
    // players on the island), and again when the login's building tools,
    // edit tool and pickaxe took the names the building rules know and the
    // warm-up ring found its ground in every source of it (the inventory's
    // item paths and the warm-up items' and foods' heights moved), and again
    // when the vehicle spawners began to work (the spawners within reach of
    // the players spawn three vehicles a second, which travel to every player
    // in reach), and again when the fiend encounter's mutator took its
    // playlist path and the map kept the fiend zone clear (the towns and
    // lakes that stood there moved, and the dynamic foundations and vehicle
    // spawners with them), and again when the rift skydive's default grant
    // took the ability path the sky teleport looks for (the grant's path
    // travels in every player's ability list), and again when the map's
    // ziplines began to replicate (each of the 68 lines goes once to every
    // player in reach, then sleeps) and the seat weapons took three drawn
    // guns' places in the item tables (the supply llamas' loot rolls moved),
    // and again when the light bullets took the name the creative inventory
    // grants them by (the starting light bullets' item path travels in every
    // player's inventory), and when the default match took the default solo
    // playlist's two mutators (each opens a channel to every joining player,
    // before the game state's), and again when the loot tables came to hand
    // out the trap table's traps, every gadget and only weapons with stats
    // rows, each in lists a roll reaches and no more than one stack (the
    // floor loot's items moved), and again when the stats rows went first to
    // the guns the creative inventory can feed and the trap table took the
    // creative inventory's trap names (the loot's guns and traps moved); a
    // change that only reorganises the code
    // must not move a single bit.
    const std::string Recorded = fmt::format("WIRE DIGEST {}", RecordedWireDigest);
    for (int World = 0; World < 2; ++World)
        EXPECT_EXIT(
            {
                FQuietLog Quiet;
                uint64_t Digest = 0;
                TwelvePlayerWireDigest(Digest);
                std::fprintf(stderr, "WIRE DIGEST %s\n", fmt::format("{:016X}", Digest).c_str());
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), Recorded)
            << "world " << World;
}

// Worlds side by side in one process keep their match state to themselves:
// the same seeded world sends the recorded bytes again after other worlds of
// the process have joined players, granted abilities and placed actors.
TEST(WireDigest, ASeededTwelvePlayerWorldSendsTheRecordedBytesWhateverRanBeforeItInTheProcess)
{
    FQuietLog Quiet;
    const std::string Recorded(RecordedWireDigest);
    for (int World = 0; World < 2; ++World)
    {
        // Another match first: its players, grants and actors.
        {
            FPassWorld Other({{"REP_PARALLEL", "0"}}, 5, 0xBEEF + uint64_t(World));
            for (int Tick = 0; Tick < 30; ++Tick)
            {
                if (Tick == 5) Other.SpawnAlwaysRelevant();
                Other.Tick();
            }
        }
        uint64_t Digest = 0;
        TwelvePlayerWireDigest(Digest);
        EXPECT_EQ(fmt::format("{:016X}", Digest), Recorded) << "world " << World;
    }
}

} // namespace
} // namespace vorel::test
