#pragma once

#include "Core/Vector.h"
#include "Net/ActorReplication.h"
#include "Net/NetDriver.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

class AActor;
class APlayerController;
class UActorChannel;
class FReplicationWorkers;
class UClass;
class UNetConnection;
class UObject;
class UZorvAbilitySystemComponent;
struct FPredictionKey;

// The replication pass of a net driver. Once per tick, after dispatch, every
// client connection's actor channels are updated and closed for actors that
// were destroyed, torn off or went dormant, and a connection that is due is
// scanned for actors that became relevant to its viewer; on the tick thread,
// or spread over the shared replication workers when enough connections
// replicate. Besides the pass: the destruction of an actor a connection keeps
// dormant, and the immediate flushes and owner-only ability answers that
// gameplay code sends between passes.
//
// A class of operations on a driver: what a pass keeps from one to the next
// (the actor snapshot, the once-only report sets, the relevancy epoch, the
// pass's reused lists and stats) are the driver's fields. The driver calls
// in through IActorReplication (ForDrivers), which its start-up installs.
// Property comparison and writing live in the actor channel.
class FReplicationPass
{
public:
    // What the driver calls: the actor channel and the operations below.
    static IActorReplication& ForDrivers();

    // ---- The pass ---------------------------------------------------------------------

    // Nothing when REP_TICK is "0"; else a new shared compare frame, this
    // thread's replication context set to it for the pass, and the pass.
    static int32_t ServerReplicateActors(UNetDriver& Driver);
    // The pass itself: snapshot, movement, dormancy wake-ups, relevancy
    // scans, the connections' channels, tear-offs. Returns channels opened
    // plus channels that wrote or closed.
    static int32_t ServerReplicateActorsShared(UNetDriver& Driver);
    // Updates and closes one connection's actor channels; safe to run for
    // different connections at the same time. Torn-off actors are queued for
    // the end of the pass. An error in one channel is logged and that channel
    // skipped; the rest of the connection goes on.
    static int32_t ReplicateConnectionChannels(UNetDriver& Driver, UNetConnection& Connection,
                                               UNetDriver::FTornOffQueue& TornOff);
    // True the first time a class is reported as gone dormant (any thread).
    static bool LogDormantClassOnce(UNetDriver& Driver, const UClass* Class);
    // An actor is being destroyed, still in the set. A connection with a
    // channel for it closes that channel on the next pass; a connection that
    // holds it dormant (no channel) gets its destruction info on a fresh
    // channel now, so that its client does not keep the actor for ever.
    static void NotifyActorDestroyed(UNetDriver& Driver, AActor& Actor);
    // An actor joined or left the driver's network set: its word of the set
    // and the set it is in, and the set's description of it (its key, and
    // whether it moves or was woken).
    static void NetworkActorAdded(UNetDriver& Driver, AActor& Actor, std::atomic<uint64_t>& ChangeFrames);
    static void NetworkActorRemoved(AActor& Actor);
    // The driver is going: its actors' words of its set and its players'
    // controllers' connections are let go (they may outlive it).
    static void DriverGoing(UNetDriver& Driver);

    // ---- Relevancy --------------------------------------------------------------------

    // Where a viewer sees from: its fresh camera report, else its pawn, else
    // the pawn it spectates, else none.
    static std::optional<FVector> ViewLocationOf(UNetDriver& Driver, const APlayerController* Viewer, float Time);
    // Opens channels, at most NEWLY_RELEVANT_PER_TICK, for actors that have
    // none on the connection and are relevant to its viewer. Nothing until
    // the viewer's own channel is open.
    static int32_t OpenChannelsForNewlyRelevantActors(UNetDriver& Driver, UNetConnection& Connection);

    // ---- Immediate flushes and ability RPCs (tick thread) -----------------------------

    // The actor's changes, now and past the update-frequency gate, on every
    // connection that has a channel for it; opens nothing.
    static void FlushActorProperties(UNetDriver& Driver, AActor& Actor);
    // Only the actor's ability system component block, the same way.
    static void FlushAbilitySystemComponent(UNetDriver& Driver, AActor& Actor);
    // The connections whose player is, owns or controls the actor; every
    // connection (with a warning line) when none does.
    static std::vector<UNetConnection*> OwningConnectionsOf(UNetDriver& Driver, AActor& Actor,
                                                            std::string_view RpcName);
    // Owner-only ability answers on the actor's channel of each owning
    // connection (see OwningConnectionsOf); a connection without a channel
    // for the actor is skipped.
    static void SendClientActivateAbilitySucceed(UNetDriver& Driver, AActor& Actor,
                                                 UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                                 const FPredictionKey& Key);
    // The event magnitude is always 0.
    static void SendClientActivateAbilitySucceedWithEventData(UNetDriver& Driver, AActor& Actor,
                                                              UZorvAbilitySystemComponent& AbilitySystem,
                                                              int32_t SpecHandle, const FPredictionKey& Key,
                                                              UObject* EventInstigator, UObject* EventTarget,
                                                              std::optional<std::string_view> EventTag,
                                                              UObject* OptionalEventObject);
    static void SendClientEndAbility(UNetDriver& Driver, AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                     int32_t SpecHandle, const FPredictionKey& Key);

private:
    // What one connection's part of a pass did, for the pass's stats.
    struct FConnectionPassCounts
    {
        int32_t Updated = 0;
        int32_t Closed = 0;
        int32_t Errors = 0;
        int32_t PassedOver = 0;
        int32_t Quiet = 0;
    };
    static int32_t ReplicateConnectionChannels(UNetDriver& Driver, UNetConnection& Connection,
                                               UNetDriver::FTornOffQueue& TornOff, FConnectionPassCounts* Counts);
    // One channel of that walk: its update, then its close when its actor is
    // gone, destroyed, torn off or dormant.
    static void UpdateAndCloseChannel(UNetDriver& Driver, UNetConnection& Connection, UActorChannel& ActorChannel,
                                      bool bDormancy, UNetDriver::FTornOffQueue& TornOff, int32_t& Wrote,
                                      int32_t& Closed, FConnectionPassCounts* Counts);
    // The pass's connections defer the closes they are asked for while it
    // updates them (UNetConnection::BeginDeferringCloses); CarryOut ends the
    // deferral and carries them out, in the connections' order, on the tick
    // thread. Should the updates throw, the destructor does so instead.
    class FDeferredCloses
    {
    public:
        explicit FDeferredCloses(const std::vector<UNetConnection*>& InConnections);
        ~FDeferredCloses();
        FDeferredCloses(const FDeferredCloses&) = delete;
        FDeferredCloses& operator=(const FDeferredCloses&) = delete;
        void CarryOut();

    private:
        const std::vector<UNetConnection*>& Connections;
        size_t Next = 0;
    };
    // The actors the pass tore off, each finished once.
    static void FinishTearOffs(UNetDriver& Driver);
    static FReplicationWorkers& ReplicationWorkersForPass(UNetDriver& Driver);
    static void ReplicateInParallel(UNetDriver& Driver, std::vector<UNetConnection*>& Connections,
                                    UNetDriver::FTornOffQueue& TornOff, int32_t& Total);
};

} // namespace vorel
