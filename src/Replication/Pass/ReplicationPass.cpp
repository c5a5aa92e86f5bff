// The net driver's replication pass: once per tick, after dispatch, every
// client connection's actor channels are updated, closed for actors that were
// destroyed, torn off or went dormant, and the connection is scanned for
// actors that became relevant. The scan itself lives in
// ReplicationRelevancy.cpp, the immediate flushes in
// ReplicationImmediateFlush.cpp; property comparison and writing live in the
// actor channel. Here is the scheduling, on the tick thread or spread over
// the replication workers, and what the driver calls.

#include "Channels/Actor/ActorChannel.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/ObjectArray.h"
#include "Core/ProcessorCount.h"
#include "Net/ChannelSchedule.h"
#include "Net/NetConnection.h"
#include "Net/NetDriver.h"
#include "Net/NetSettings.h"
#include "Replication/Pass/ReplicationPass.h"
#include "Replication/ObjectSnapshot.h"
#include "Replication/ObjectState.h"
#include "Replication/Pass/ReplicationWorkers.h"
#include "Replication/RepLayout.h"
#include "Replication/SharedCompareFrame.h"
#include "World/Actor.h"
#include "World/PlayerController.h"
#include "World/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <typeinfo>

namespace vorel
{

namespace
{

// Timing diagnostics stay quiet below this.
constexpr double PassDebugThresholdMs = 10.0;

std::string PassClassName(const UObject& Object)
{
    return Object.Class != nullptr ? Object.Class->Name.ToString() : std::string("UObject");
}

// A small number per thread for the parallel timing line.
int32_t PassThreadId()
{
    static std::atomic<int32_t> NextId{1};
    thread_local const int32_t Id = NextId.fetch_add(1, std::memory_order_relaxed);
    return Id;
}

// The name looked up once: the per-channel loop compares it, nothing more.
const FName& ActorChannelName()
{
    static const FName Name(EName::Actor);
    return Name;
}

// An actor channel is the one channel class made for the name Actor, so the
// name tells it apart without a dynamic cast in the per-channel loop.
UActorChannel* AsActorChannel(UChannel* Channel)
{
    return Channel != nullptr && Channel->ChName == ActorChannelName() ? static_cast<UActorChannel*>(Channel)
                                                                         : nullptr;
}

// Whether a pass may pass over a channel on its schedule entry alone: what
// the pass would do with it is stop at its frequency gate and then find its
// actor neither gone, destroyed, torn off nor dormant (each of which closes
// the channel). It reads the entry and one line of the actor, where asking
// the channel read three lines of the channel and that line.
bool PassesOver(const FChannelScheduleEntry& Entry, float Now, bool bDormancy)
{
    if (!(Now < Entry.WakeTime)) return false;
    if (!Entry.Actor.IsSet()) return true;
    const auto* Actor = static_cast<const AActor*>(FUObjectArray::Resolve(Entry.Actor));
    return Actor != nullptr && Actor->NetUpdateCounter == Entry.SeenUpdateCounter && !Actor->bActorIsBeingDestroyed &&
           !Actor->bTearOff && !(bDormancy && Actor->NetDormancy == 1);
}

// A channel that a pass does look at waits on memory for its lines: a match
// holds tens of thousands of channels, far more than the caches. The entries
// say which channels will be looked at: those get the lines of their gate
// asked for this many entries ahead, and the rest of what their update reads
// half as far ahead (asking for everything at once fills the queue of lines
// in flight). Every entry's actor is asked for too: passing over a channel
// or updating it both begin with the actor's update counter, and without
// asking, that read was the walk's longest wait.
constexpr size_t PassGateLookahead = 8;
constexpr size_t PassUpdateLookahead = 4;

//
// An entry that says its due update would be quiet most likely is: of its
// channel, only the next update time is written (PassQuietUpdate), and of
// its actor the word of its evaluations is read.
//
// A due update that is not known quiet most likely compares its actor in
// full, which first evaluates the actor's shared state (FObjectState): the
// actor's slot for it is asked for with the gate's lines, the state's first
// lines with the update's, and what they point at two entries ahead.
constexpr size_t PassStateLookahead = 2;

// The shared state in an actor's replication slot; only FObjectStates are
// put there.
const FObjectState* PassStateOf(const FChannelScheduleEntry& Entry)
{
    const UObjectBase* Actor = FUObjectArray::Resolve(Entry.Actor);
    if (Actor == nullptr) return nullptr;
    return static_cast<const FObjectState*>(
        static_cast<const AActor*>(Actor)->ReplicationState.load(std::memory_order_acquire));
}

void PassPrefetchAhead(const FChannelSchedule& Schedule, size_t Index, size_t Count, float Now)
{
    if (Index + PassGateLookahead < Count)
    {
        const FChannelScheduleEntry& Entry = Schedule[Index + PassGateLookahead];
        const UObjectBase* Actor = FUObjectArray::Resolve(Entry.Actor);
        if (Actor != nullptr) __builtin_prefetch(&static_cast<const AActor*>(Actor)->NetUpdateCounter);
        if (!(Now < Entry.WakeTime))
        {
            if (Entry.QuietFrame >= 0)
            {
                __builtin_prefetch(&static_cast<UActorChannel*>(Entry.Channel)->NextUpdateTime, 1);
            }
            else
            {
                UActorChannel::PrefetchGateOf(Entry.Channel);
                if (Actor != nullptr) __builtin_prefetch(&static_cast<const AActor*>(Actor)->ReplicationState);
            }
        }
    }
    if (Index + PassUpdateLookahead < Count)
    {
        const FChannelScheduleEntry& Entry = Schedule[Index + PassUpdateLookahead];
        // Only an actor channel's entry names an actor.
        if (!(Now < Entry.WakeTime) && Entry.Actor.IsSet())
        {
            if (Entry.QuietFrame < 0)
            {
                static_cast<const UActorChannel*>(Entry.Channel)->PrefetchForUpdate();
                if (const FObjectState* State = PassStateOf(Entry)) State->PrefetchForEvaluation();
            }
            else if (const UObjectBase* Actor = FUObjectArray::Resolve(Entry.Actor))
            {
                __builtin_prefetch(static_cast<const AActor*>(Actor)->NetChangeFrames);
            }
        }
    }
    if (Index + PassStateLookahead < Count)
    {
        const FChannelScheduleEntry& Entry = Schedule[Index + PassStateLookahead];
        if (!(Now < Entry.WakeTime) && Entry.Actor.IsSet() && Entry.QuietFrame < 0)
            if (const FObjectState* State = PassStateOf(Entry)) State->PrefetchValuesForEvaluation();
    }
}

struct FPassTiming
{
    double Start = 0.0;
    double End = 0.0;
    int32_t Thread = 0;
};

} // namespace

// ---- The pass ------------------------------------------------------------------------------

int32_t FReplicationPass::ServerReplicateActors(UNetDriver& Driver)
{
    if (!Driver.RepTickEnabled()) return 0;
    Driver.SharedFrame = FRepLayout::NewSharedFrame(Driver.WorldOptions());
    // The tick thread's context is ended whatever happens, so a failed pass
    // does not leave later comparisons thinking a shared pass still runs.
    const FSharedPassScope Scope(Driver.SharedFrame);
    return ServerReplicateActorsShared(Driver);
}

int32_t FReplicationPass::ServerReplicateActorsShared(UNetDriver& Driver)
{
    Driver.LastPassStats = {};
    const float Now = Driver.World != nullptr ? Driver.World->TimeSeconds : 0.0f;
    // Read here, on the tick thread, so that the workers only ever read the cached value.
    Driver.DormancyEnabled();

    Driver.NetworkObjects.Snapshot(Driver.ActorSnapshot, Driver.ActorSnapshotKeys);

    // One walk for both, over the actors the set knows move or were woken
    // (every other actor needs neither): each is read once, while it is in
    // the cache, and kept for the next pass while it still moves. Gathering
    // one actor's movement and waking another touch nothing of each other.
    Driver.NetworkObjects.ForEachMoverOrWoken([&](AActor& Actor) {
        if (Actor.ReplicatesMovement() && !Actor.bActorIsBeingDestroyed) Actor.GatherCurrentMovement(Now);
        // Woken actors leave every connection's dormant set; the changed
        // epoch makes the scan below find them again on this very pass.
        if (!Actor.TakePendingWake()) return Actor.IsMovingOrWoken();
        Driver.RelevancyEpoch.Advance();
        const TWeakObjectPtr<UObject> Key(&Actor);
        for (UNetConnection* Connection : Driver.ClientConnections)
        {
            if (Connection->DormantActors.erase(Key) == 0) continue;
            Log::Line("UNetDriver: " + PassClassName(Actor) + " '" + Actor.Name.ToString() +
                      "' WOKE from dormancy - its channel reopens on this pass.");
        }
        return Actor.IsMovingOrWoken();
    });

    int32_t Opened = 0;
    for (size_t Index = 0; Index < Driver.ClientConnections.size(); ++Index)
    {
        UNetConnection& Connection = *Driver.ClientConnections[Index];
        if (Connection.State == EConnectionState::Closed) continue;
        Connection.ViewLocation = ViewLocationOf(Driver, Connection.PlayerController.Get(), Now);
        const int32_t Epoch = Driver.RelevancyEpoch.Current();
        if (Now < Connection.NextRelevancyScanTime && Epoch == Connection.LastRelevancyEpoch) continue;
        Connection.LastRelevancyEpoch = Epoch;
        ++Driver.LastPassStats.RelevancyScans;
        const int32_t Scanned = OpenChannelsForNewlyRelevantActors(Driver, Connection);
        Opened += Scanned;
        if (Scanned >= 1)
        {
            // A backlog drains at the budget's rate: scan again next pass.
            Connection.NextRelevancyScanTime = Now;
        }
        else
        {
            const float Jitter = 0.75f + static_cast<float>(Connection.ScanJitterHash % 1000u) / 2000.0f;
            Connection.NextRelevancyScanTime = Now + Driver.RelevancyScanInterval() * Jitter;
        }
    }
    Driver.LastPassStats.ChannelsOpened = Opened;

    Driver.PassConnections.clear();
    for (UNetConnection* Connection : Driver.ClientConnections)
        if (Connection->State != EConnectionState::Closed) Driver.PassConnections.push_back(Connection);
    Driver.LastPassStats.Connections = static_cast<int32_t>(Driver.PassConnections.size());
    Driver.PassTornOff.Entries.clear();

    int32_t Total = Opened;
    const int64_t Replicating = static_cast<int64_t>(Driver.PassConnections.size());
    {
        // A close asked for during the updates (a reliable buffer that
        // overflowed, a strict close) waits for their end, on whichever
        // thread it was asked: the same on the tick thread alone as over the
        // workers, so both send the same bytes.
        FDeferredCloses Closes(Driver.PassConnections);
        if (Driver.ParallelReplication() && Replicating >= Driver.ParallelReplicationMin())
        {
            Driver.LastPassStats.bParallel = true;
            ReplicateInParallel(Driver, Driver.PassConnections, Driver.PassTornOff, Total);
        }
        else
        {
            const FSnapshotReferenceBatch References;
            for (UNetConnection* Connection : Driver.PassConnections)
                Total += ReplicateConnectionChannels(Driver, *Connection, Driver.PassTornOff);
        }
        Closes.CarryOut();
    }

    FinishTearOffs(Driver);
    return Total;
}

FReplicationPass::FDeferredCloses::FDeferredCloses(const std::vector<UNetConnection*>& InConnections)
    : Connections(InConnections)
{
    for (UNetConnection* Connection : Connections) Connection->BeginDeferringCloses();
}

void FReplicationPass::FDeferredCloses::CarryOut()
{
    // In the connections' order, on the tick thread.
    while (Next < Connections.size()) Connections[Next++]->EndDeferringCloses();
}

FReplicationPass::FDeferredCloses::~FDeferredCloses()
{
    // Reached early only when the updates threw: the deferral still ends on
    // every connection, and the closes asked for still happen. The error
    // that ended the updates is the one the caller gets.
    while (Next < Connections.size())
    {
        UNetConnection& Connection = *Connections[Next++];
        try
        {
            Connection.EndDeferringCloses();
        }
        catch (const std::exception& Error)
        {
            Log::OncePerCallSite(std::string("UNetDriver: a close deferred by a failed replication pass threw ") +
                                 Error.what());
        }
    }
}

void FReplicationPass::FinishTearOffs(UNetDriver& Driver)
{
    std::vector<UNetDriver::FTornOffQueue::FEntry>& TornOff = Driver.PassTornOff.Entries;
    // In the order of the connections, and in each as its walk met them: the
    // order the tick thread alone queues them in. The order matters beyond
    // the pass: each finished actor leaves a place in the driver's list, and
    // the next new actors take those places last freed first.
    if (TornOff.size() > 1)
    {
        const std::vector<UNetConnection*>& Connections = Driver.PassConnections;
        const auto Position = [&Connections](const UNetConnection* Connection) {
            return std::find(Connections.begin(), Connections.end(), Connection) - Connections.begin();
        };
        std::stable_sort(TornOff.begin(), TornOff.end(),
                         [&Position](const UNetDriver::FTornOffQueue::FEntry& A,
                                     const UNetDriver::FTornOffQueue::FEntry& B) {
                             return Position(A.Connection) < Position(B.Connection);
                         });
    }
    // Several connections may have queued the same actor; it is finished once.
    for (size_t Index = 0; Index < TornOff.size(); ++Index)
    {
        AActor* Actor = TornOff[Index].Actor;
        if (std::any_of(TornOff.begin(), TornOff.begin() + static_cast<std::ptrdiff_t>(Index),
                        [Actor](const UNetDriver::FTornOffQueue::FEntry& Earlier) { return Earlier.Actor == Actor; }))
            continue;
        Actor->FinishTearOff();
    }
    TornOff.clear();
}

FReplicationWorkers& FReplicationPass::ReplicationWorkersForPass(UNetDriver& Driver)
{
    if (Driver.ReplicationWorkers != nullptr) return *Driver.ReplicationWorkers;
    const int32_t Cores = ProcessorCount();
    const float Wanted = Driver.WorldOptions()[NetSettings::ParallelReplicationThreads];
    int32_t Threads = Wanted >= 1.0f && Wanted < 2147483647.0f ? static_cast<int32_t>(Wanted)
                                                               : (Wanted >= 1.0f ? 2147483647 : 0);
    if (Threads < 1)
    {
        // The clamp below has no valid range under one participant; one it is.
        Log::OncePerCallSite("UNetDriver: REP_PARALLEL_THREADS must be at least 1 - using 1 (the tick thread "
                             "and the pool's one worker)");
        Threads = 1;
    }
    const int32_t Participants = std::clamp(Cores / 2, 1, Threads);
    // The tick thread is the remaining participant; a pass of one
    // participant still has its one helper.
    Driver.ReplicationHelpers = std::max(1, Participants - 1);
    // Every driver's passes share the process's pool.
    Driver.ReplicationWorkers = &FReplicationWorkers::Shared();
    return *Driver.ReplicationWorkers;
}

void FReplicationPass::ReplicateInParallel(UNetDriver& Driver, std::vector<UNetConnection*>& Connections,
                                           UNetDriver::FTornOffQueue& TornOff,
                                     int32_t& Total)
{
    FReplicationWorkers& Workers = ReplicationWorkersForPass(Driver);
    const bool bDebug = Driver.WorldOptions()[NetSettings::ParallelReplicationDebug];
    std::vector<FPassTiming> Timings;
    if (bDebug) Timings.resize(Connections.size());

    const auto Start = std::chrono::steady_clock::now();
    const auto Millis = [&Start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    };
    std::atomic<int32_t> PassTotal{0};
    std::atomic<int32_t> Updated{0};
    std::atomic<int32_t> Closed{0};
    std::atomic<int32_t> Errors{0};
    std::atomic<int32_t> PassedOver{0};
    std::atomic<int32_t> Quiet{0};
    const int32_t Frame = Driver.SharedFrame;
    Driver.PassNaming.Begin(static_cast<int32_t>(Connections.size()));

    const auto Job = [&](int32_t Index) {
        // Outermost: the job counts as finished only once all it did is done.
        const FNamingOrder::FJobScope Turn(Driver.PassNaming, Index);
        const double JobStart = bDebug ? Millis() : 0.0;
        struct FTimingOnExit
        {
            std::vector<FPassTiming>* Timings;
            int32_t Index;
            double Start;
            decltype(Millis)* Clock;
            ~FTimingOnExit()
            {
                if (Timings != nullptr)
                    (*Timings)[static_cast<size_t>(Index)] = {Start, (*Clock)(), PassThreadId()};
            }
        } TimingOnExit{bDebug ? &Timings : nullptr, Index, JobStart, &Millis};
        // Each thread works in the pass's shared frame; the scope ends it
        // whatever the job does.
        const FSharedPassScope Scope(Frame);
        FConnectionPassCounts Counts;
        UNetConnection& Connection = *Connections[static_cast<size_t>(Index)];
        PassTotal.fetch_add(ReplicateConnectionChannels(Driver, Connection, TornOff, &Counts), std::memory_order_relaxed);
        Updated.fetch_add(Counts.Updated, std::memory_order_relaxed);
        Closed.fetch_add(Counts.Closed, std::memory_order_relaxed);
        Errors.fetch_add(Counts.Errors, std::memory_order_relaxed);
        PassedOver.fetch_add(Counts.PassedOver, std::memory_order_relaxed);
        Quiet.fetch_add(Counts.Quiet, std::memory_order_relaxed);
    };
    // Every helper the driver allows: the pool itself never runs more
    // participants than cores, so a pass asking for them takes none that
    // another match's pass holds.
    Driver.LastPassHelpers = Workers.Run(static_cast<int32_t>(Connections.size()), Driver.ReplicationHelpers, Job);

    Total += PassTotal.load();
    Driver.LastPassStats.ChannelsUpdated += Updated.load();
    Driver.LastPassStats.ChannelsClosed += Closed.load();
    Driver.LastPassStats.ChannelErrors += Errors.load();
    Driver.LastPassStats.ChannelsPassedOver += PassedOver.load();
    Driver.LastPassStats.ChannelsFoundQuiet += Quiet.load();

    if (bDebug)
    {
        const double Elapsed = Millis();
        if (Elapsed > PassDebugThresholdMs)
        {
            std::string Line = fmt::format("REP_PARALLEL_DEBUG: pass {:.1f} ms -", Elapsed);
            for (size_t Index = 0; Index < Timings.size(); ++Index)
                Line += fmt::format(" {}:t{}@{:.1f}-{:.1f}", Index, Timings[Index].Thread, Timings[Index].Start,
                                    Timings[Index].End);
            Line += '\n';
            std::fputs(Line.c_str(), stderr);
        }
    }
}

int32_t FReplicationPass::ReplicateConnectionChannels(UNetDriver& Driver, UNetConnection& Connection,
                                                      UNetDriver::FTornOffQueue& TornOff)
{
    FConnectionPassCounts Counts;
    const int32_t Result = ReplicateConnectionChannels(Driver, Connection, TornOff, &Counts);
    Driver.LastPassStats.ChannelsUpdated += Counts.Updated;
    Driver.LastPassStats.ChannelsClosed += Counts.Closed;
    Driver.LastPassStats.ChannelErrors += Counts.Errors;
    Driver.LastPassStats.ChannelsPassedOver += Counts.PassedOver;
    Driver.LastPassStats.ChannelsFoundQuiet += Counts.Quiet;
    return Result;
}

int32_t FReplicationPass::ReplicateConnectionChannels(UNetDriver& Driver, UNetConnection& Connection,
                                                      UNetDriver::FTornOffQueue& TornOff,
                                                      FConnectionPassCounts* Counts)
{
    // The channels in the connection's list order, from its schedule. Those
    // opened during the walk wait for the next pass; none leaves the list
    // during it (only the client's acknowledgement of a close, its own close
    // or the connection's clean-up takes a channel out, none of them in a
    // pass). Entries are taken by index: an opened channel's entry may move
    // the others in memory.
    FChannelSchedule& Schedule = Connection.ChannelSchedule;
    const size_t Count = Schedule.Num();
    const bool bDormancy = Driver.DormancyEnabled();
    // The time the channels' gates read.
    const float Now = Connection.Driver != nullptr ? Connection.Driver->Time : 0.0f;
    for (size_t Index = 0; Index < std::min(Count, PassGateLookahead); ++Index)
        if (!(Now < Schedule[Index].WakeTime)) UActorChannel::PrefetchGateOf(Schedule[Index].Channel);
    // The frame a due update's comparison would work in, when it would take
    // the shared skip-unchanged path (0: it would not, nor may the pass).
    const FSharedPassState& Shared = FSharedCompareFrame::Pass();
    const int32_t Frame = Shared.SharedPassActive && FRepLayout::SkipUnchangedEnabled() ? Shared.SharedFrame : 0;
    int32_t Wrote = 0;
    int32_t Closed = 0;
    int32_t PassedOver = 0;
    int32_t Quiet = 0;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        PassPrefetchAhead(Schedule, Index, Count, Now);
        if (PassesOver(Schedule[Index], Now, bDormancy))
        {
            ++PassedOver;
            continue;
        }
        if (UActorChannel::PassQuietUpdate(Schedule[Index], Now, bDormancy, Frame))
        {
            ++Quiet;
            continue;
        }
        UChannel* Channel = Schedule[Index].Channel;
        UActorChannel* ActorChannel = AsActorChannel(Channel);
        if (ActorChannel == nullptr)
        {
            Schedule[Index] = FChannelScheduleEntry{Channel, {}, 0, FChannelScheduleEntry::Never};
            continue;
        }
        UpdateAndCloseChannel(Driver, Connection, *ActorChannel, bDormancy, TornOff, Wrote, Closed, Counts);
        ActorChannel->Reschedule(Schedule[Index]);
    }
    if (Counts != nullptr)
    {
        Counts->Updated += Wrote;
        Counts->Closed += Closed;
        Counts->PassedOver += PassedOver;
        Counts->Quiet += Quiet;
    }
    return Wrote + Closed;
}

void FReplicationPass::UpdateAndCloseChannel(UNetDriver& Driver, UNetConnection& Connection,
                                             UActorChannel& ActorChannel, bool bDormancy,
                                             UNetDriver::FTornOffQueue& TornOff, int32_t& Wrote, int32_t& Closed,
                                             FConnectionPassCounts* Counts)
{
    UChannel& Channel = ActorChannel;
    bool bWrote = false;
    bool bFailed = false;
    try
    {
        bWrote = ActorChannel.ReplicateActorUpdate(false);
    }
    catch (const std::exception& Error)
    {
        // One actor's broken state must not cost the other channels, the
        // connection or the world their pass: this channel sits this pass out.
        bFailed = true;
        const AActor* Actor = ActorChannel.GetActor();
        const std::string ClassName = Actor != nullptr ? PassClassName(*Actor) : std::string("no actor");
        Log::OncePerKey("ReplicateConnectionChannels|" + ClassName + "|" + typeid(Error).name(),
                        "UNetDriver.ReplicateConnectionChannels: replicating " + ClassName + " ChIndex=" +
                            std::to_string(Channel.ChIndex) + " threw " + Error.what() +
                            " - that channel is skipped this pass (once per class and error type)");
    }
    if (bFailed && Counts != nullptr) ++Counts->Errors;
    if (bWrote) ++Wrote;

    AActor* Actor = ActorChannel.GetActor();
    if (Actor == nullptr)
    {
        // Freed before a pass saw it destroyed (destroyed after the last
        // flush and released at the end of that tick): the client must
        // still let it go.
        if (ActorChannel.Actor.IsStale() && !Channel.Closing)
        {
            Channel.Close(EChannelCloseReason::Destroyed);
            ++Closed;
        }
        return;
    }
    if (Actor->bActorIsBeingDestroyed)
    {
        if (!Channel.Closing)
        {
            Channel.Close(EChannelCloseReason::Destroyed);
            ++Closed;
        }
        return;
    }
    if (Actor->bTearOff)
    {
        if (!Channel.Closing)
        {
            Channel.Close(EChannelCloseReason::TearOff);
            ++Closed;
            TornOff.Push(Connection, Actor);
        }
        return;
    }
    // A failed update may have left changes unsent; the channel must not
    // go dormant on top of them.
    if (bFailed) return;
    if (bDormancy && Actor->NetDormancy == 1 && !bWrote && Channel.OpenAcked && !Channel.Closing)
    {
        const int32_t ChIndex = Channel.ChIndex;
        Channel.Close(EChannelCloseReason::Dormancy);
        ++Closed;
        // The client keeps the actor; the channel is gone until it wakes.
        Connection.DormantActors.insert(TWeakObjectPtr<UObject>(Actor));
        if (LogDormantClassOnce(Driver, Actor->Class))
            Log::Line("UNetDriver: " + PassClassName(*Actor) + " went DORMANT (first one: '" +
                      Actor->Name.ToString() + "', ChIndex=" + std::to_string(ChIndex) +
                      "). Its channel is closed and the client keeps the actor. ONE LINE PER CLASS - later ones "
                      "are silent; count them with `grep -c reason=Dormancy`. NET_DORMANCY=0 disables this.");
    }
}

bool FReplicationPass::LogDormantClassOnce(UNetDriver& Driver, const UClass* Class)
{
    std::lock_guard Guard(Driver.DormantClassesLock);
    return Driver.DormantClassesLogged.insert(Class).second;
}

// ---- Destruction ---------------------------------------------------------------------------

void FReplicationPass::NotifyActorDestroyed(UNetDriver& Driver, AActor& Actor)
{
    if (!Actor.bReplicates) return;
    {
        // No client ever heard of an actor that never got a GUID.
        std::lock_guard Guard(Driver.GuidCache.GetLock());
        if (!Driver.GuidCache.GetNetGUID(&Actor).IsValid()) return;
    }
    const TWeakObjectPtr<UObject> Key(&Actor);
    for (size_t Index = 0; Index < Driver.ClientConnections.size(); ++Index)
    {
        UNetConnection& Connection = *Driver.ClientConnections[Index];
        // A channel for it is closed with reason Destroyed by the next pass,
        // unless that channel is already closing for dormancy: the pass does
        // not close a closing channel again, and its client would keep the
        // actor, so it is handled as dormant.
        const auto Found = Connection.ActorChannels.find(Key);
        if (Found != Connection.ActorChannels.end() &&
            !(Found->second != nullptr && Found->second->Closing && Connection.DormantActors.contains(Key)))
            continue;
        if (Connection.DormantActors.erase(Key) == 0) continue;
        // The client kept the actor when its channel closed for dormancy;
        // without a channel, only a destruction info makes it let go.
        UActorChannel* Channel = AsActorChannel(
            Connection.CreateChannelByName(ActorChannelName(), EChannelCreateFlags::OpenedLocally, -1));
        if (Channel == nullptr) continue;
        Channel->SendDestructionInfo(Actor);
        if (Driver.DormantDestroyLogged.insert(Actor.Class).second)
            Log::Line("UNetDriver.NotifyActorDestroyed: " + PassClassName(Actor) +
                      " was DORMANT on this connection, so a channel-free destruction info went instead of a "
                      "channel close. THIS IS WHAT LETS DESTROYABLE ACTORS BE DORMANT. ONE LINE PER CLASS.");
    }
}

void FReplicationPass::NetworkActorAdded(UNetDriver& Driver, AActor& Actor, std::atomic<uint64_t>& ChangeFrames)
{
    // A state the actor kept from before (it was in the set once) has not
    // written this word yet: the first evaluation in the set does.
    Actor.NetChangeFrames = &ChangeFrames;
    Actor.NetworkSet = &Driver.NetworkObjects;
    Driver.NetworkObjects.Describe(&Actor, TWeakObjectPtr<UObject>(&Actor), Actor.IsMovingOrWoken());
}

void FReplicationPass::NetworkActorRemoved(AActor& Actor)
{
    Actor.NetChangeFrames = nullptr;
    Actor.NetworkSet = nullptr;
}

void FReplicationPass::DriverGoing(UNetDriver& Driver)
{
    // The words go with the driver's set; an actor that a later driver takes
    // gets one of that driver's, and until then has none.
    Driver.NetworkObjects.ForEach([](AActor& Actor) {
        Actor.NetChangeFrames = nullptr;
        Actor.NetworkSet = nullptr;
    });
    // A controller whose connection goes with the driver, with no logout to
    // let go of it.
    for (UNetConnection* Connection : Driver.ClientConnections)
        if (APlayerController* Controller = Connection->PlayerController.Get();
            Controller != nullptr && Controller->NetConnection == Connection)
            Controller->NetConnection = nullptr;
}

// ---- What the driver calls ------------------------------------------------------------------

namespace
{

class FReplicationPassForDrivers final : public IActorReplication
{
public:
    std::unique_ptr<UChannel> CreateActorChannel() override { return std::make_unique<UActorChannel>(); }

    int32_t ServerReplicateActors(UNetDriver& Driver) override
    {
        return FReplicationPass::ServerReplicateActors(Driver);
    }
    void NotifyActorDestroyed(UNetDriver& Driver, AActor& Actor) override
    {
        FReplicationPass::NotifyActorDestroyed(Driver, Actor);
    }
    void NetworkActorAdded(UNetDriver& Driver, AActor& Actor, std::atomic<uint64_t>& ChangeFrames) override
    {
        FReplicationPass::NetworkActorAdded(Driver, Actor, ChangeFrames);
    }
    void NetworkActorRemoved(UNetDriver&, AActor& Actor) override { FReplicationPass::NetworkActorRemoved(Actor); }
    void DriverGoing(UNetDriver& Driver) override { FReplicationPass::DriverGoing(Driver); }

    void FlushActorProperties(UNetDriver& Driver, AActor& Actor) override
    {
        FReplicationPass::FlushActorProperties(Driver, Actor);
    }
    void FlushAbilitySystemComponent(UNetDriver& Driver, AActor& Actor) override
    {
        FReplicationPass::FlushAbilitySystemComponent(Driver, Actor);
    }
    void SendClientActivateAbilitySucceed(UNetDriver& Driver, AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                          int32_t SpecHandle, const FPredictionKey& Key) override
    {
        FReplicationPass::SendClientActivateAbilitySucceed(Driver, Actor, AbilitySystem, SpecHandle, Key);
    }
    void SendClientActivateAbilitySucceedWithEventData(UNetDriver& Driver, AActor& Actor,
                                                       UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                                       const FPredictionKey& Key, UObject* EventInstigator,
                                                       UObject* EventTarget, std::optional<std::string_view> EventTag,
                                                       UObject* OptionalEventObject) override
    {
        FReplicationPass::SendClientActivateAbilitySucceedWithEventData(Driver, Actor, AbilitySystem, SpecHandle, Key,
                                                                        EventInstigator, EventTarget,
                                                                        EventTag, OptionalEventObject);
    }
    void SendClientEndAbility(UNetDriver& Driver, AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                              int32_t SpecHandle, const FPredictionKey& Key) override
    {
        FReplicationPass::SendClientEndAbility(Driver, Actor, AbilitySystem, SpecHandle, Key);
    }
};

} // namespace

IActorReplication& FReplicationPass::ForDrivers()
{
    // Holds no state: every pass keeps its state in its driver.
    static FReplicationPassForDrivers Pass;
    return Pass;
}

} // namespace vorel
