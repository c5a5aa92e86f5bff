#pragma once

#include "Core/CachedSetting.h"
#include "Core/ErederIzuravi.h"
#include "Net/ConnectionDriver.h"
#include "Net/IpEndpoint.h"
#include "Net/NamingOrder.h"
#include "Net/NetworkObjectList.h"
#include "Net/Packets/HandshakeDriver.h"
#include "Net/RelevancyEpoch.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{

class AActor;
class FReplicationPass;
class FReplicationWorkers;
class IActorReplication;
class INetworkNotify;
class UClass;
class UWorld;
class UZorvAbilitySystemComponent;
struct FPredictionKey;
class PacketHandler;
class StatelessConnectHandlerComponent;
class UNetConnection;

// The server's network driver: it owns the client connections and the map
// from remote address to connection, the connectionless handler that runs
// the stateless handshake for unregistered addresses, the channel
// definitions, the network-actor set and the driver clock. UIpNetDriver adds
// the UDP socket and the receive loop. Everything here runs on the world's
// tick thread.
//
// The layers above the network reach the driver through two interfaces: the
// world that owns it answers as its INetworkNotify, and the actor channel
// and the replication pass (Replication/Pass) come in as its
// IActorReplication, installed by Init. The pass keeps its state in the
// driver's fields below that the design names as the driver's.
class UNetDriver : public FConnectionDriver, public IHandshakeDriver
{
public:
    // A connection found again at its address after this long may be a client
    // that came back: a new initial connect packet replaces it.
    static constexpr double ReconnectGraceSeconds = 5.0;
    // An address whose connection was removed this recently gets no
    // restart-handshake request for stray data packets.
    static constexpr double RecentlyDisconnectedSeconds = 10.0;
    // The upper bound of a client's requested net speed.
    static constexpr int32_t DefaultMaxClientRate = 100000;

    UNetDriver();
    ~UNetDriver() override;

    // ---- Start-up ------------------------------------------------------------------

    // The settings of the world that owns the driver; without a world the
    // process settings apply.
    const RErederIzuravi& WorldOptions() const override;

    // Makes the world the driver's notify target (its settings and URL, the
    // channel-accept questions, control messages and logouts), installs the
    // actor replication, then runs the other subsystems' start-up
    // self-checks and warms the collision data. The checks only log; Init
    // always succeeds.
    bool Init(INetworkNotify& InWorld);
    // The chain for datagrams of unknown addresses: server side, connectionless,
    // 1024-bit limit, one stateless handshake component with its first secret.
    void InitConnectionlessHandler();

    // ---- Per tick ------------------------------------------------------------------

    // Advances the clock and cleans up every closed connection.
    virtual void TickDispatch(float DeltaSeconds);
    void PostTickDispatch();
    // One replication pass (when REP_TICK allows and there are clients), then
    // every connection's tick (timeouts, keep-alives, sending), then the
    // connectionless handler's tick (secret rotation).
    void TickFlush(float DeltaSeconds);

    // ---- Connections ---------------------------------------------------------------

    // Takes ownership, maps the connection's address (adding or replacing) and
    // creates the channels the server opens on every connection.
    UNetConnection* AddClientConnection(std::unique_ptr<UNetConnection> Connection);
    void CreateInitialServerChannels(UNetConnection& Connection);
    // The connection's clean-up calls this: out of the list and the address
    // map, its address remembered as recently disconnected. The object itself
    // lives on until the end of the current dispatch.
    void RemoveClientConnection(UNetConnection& Connection) override;
    bool ContainsClientConnection(const UNetConnection& Connection) const override;
    bool IsRecentlyDisconnected(const FIpEndpoint& Address);
    void PruneRecentlyDisconnected();

    const std::vector<UNetConnection*>& GetClientConnections() const { return ClientConnections; }
    UNetConnection* FindConnection(const FIpEndpoint& Address) const;
    size_t GetMappedConnectionCount() const { return MappedClientConnections.size(); }
    size_t GetRecentlyDisconnectedCount() const { return RecentlyDisconnected.size(); }

    // ---- Network actors ---------------------------------------------------------------

    // Adds the actor to the set that replicates; a new member advances the
    // relevancy epoch so that every connection looks for it on the next pass.
    bool AddNetworkActor(AActor& Actor);
    // Takes the actor out of the set (destroyed, or torn off and finished).
    bool RemoveNetworkActor(AActor& Actor);
    // An actor is being destroyed, still in the set: the replication pass
    // closes its channels, or sends a connection that holds it dormant its
    // destruction info (FReplicationPass::NotifyActorDestroyed).
    void NotifyActorDestroyed(AActor& Actor);
    const FNetworkObjectList& GetNetworkObjects() const { return NetworkObjects; }

    // ---- Replication pass -----------------------------------------------------------

    // The actors that replicate, connection by connection (the world tick
    // calls it through TickFlush): updates, closes for destroyed, torn-off
    // and dormant actors, and scans for newly relevant actors; on the
    // replication workers when enough connections replicate. Returns
    // channels opened plus channels that wrote or closed. Nothing when
    // REP_TICK is "0" or no actor replication is installed. The pass itself
    // is FReplicationPass.
    int32_t ServerReplicateActors();
    // The actors torn off during a pass, finished once each at its end; the
    // connections' jobs push to it from any thread. Tear-offs are rare, so a
    // lock on a reused list is cheaper than a lock-free queue that allocates
    // per node. Each actor is queued with the connection whose walk met it:
    // the jobs of a parallel pass push in whatever order their threads run,
    // and the end of the pass finishes them in the order of the connections.
    struct FTornOffQueue
    {
        struct FEntry
        {
            const UNetConnection* Connection;
            AActor* Actor;
        };
        std::mutex Lock;
        std::vector<FEntry> Entries;

        void Push(const UNetConnection& Connection, AActor* Actor)
        {
            std::lock_guard Guard(Lock);
            Entries.push_back({&Connection, Actor});
        }
    };

    // ---- Immediate flushes and ability RPCs (tick thread) ----------------------------
    // Gameplay code calls these; FReplicationPass carries them out.

    // The actor's changes, now and past the update-frequency gate, on every
    // connection that has a channel for it; opens nothing.
    void FlushActorProperties(AActor& Actor);
    // Only the actor's ability system component block, the same way.
    void FlushAbilitySystemComponent(AActor& Actor);
    // Owner-only ability answers on the actor's channel of each connection
    // whose player is, owns or controls the actor (every connection, with a
    // warning line, when none does); a connection without a channel for the
    // actor is skipped.
    void SendClientActivateAbilitySucceed(AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                          int32_t SpecHandle, const FPredictionKey& Key);
    // The event magnitude is always 0.
    void SendClientActivateAbilitySucceedWithEventData(AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                                       int32_t SpecHandle, const FPredictionKey& Key,
                                                       UObject* EventInstigator, UObject* EventTarget,
                                                       std::optional<std::string_view> EventTag,
                                                       UObject* OptionalEventObject);
    void SendClientEndAbility(AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                              const FPredictionKey& Key);

    // What one pass did (tests and the benchmark read it).
    struct FReplicationPassStats
    {
        int32_t Connections = 0;
        // Connections scanned for newly relevant actors.
        int32_t RelevancyScans = 0;
        int32_t ChannelsOpened = 0;
        int32_t ChannelsUpdated = 0;
        int32_t ChannelsClosed = 0;
        int32_t ChannelErrors = 0;
        // Channels passed over on their schedule entries alone (not due).
        int32_t ChannelsPassedOver = 0;
        // Due channels whose entries said the update would send nothing.
        int32_t ChannelsFoundQuiet = 0;
        bool bParallel = false;

        bool operator==(const FReplicationPassStats&) const = default;
        std::string ToString() const;
    };
    const FReplicationPassStats& GetLastPassStats() const { return LastPassStats; }
    // The process's worker pool once a pass of this driver ran in parallel,
    // and how many of its threads each such pass may wake.
    FReplicationWorkers* GetReplicationWorkers() const { return ReplicationWorkers; }
    int32_t GetReplicationHelpers() const { return ReplicationHelpers; }
    // The pool's threads the last parallel pass was given (at most
    // ReplicationHelpers, fewer while other passes hold the cores; 0: it ran
    // on the tick thread alone).
    int32_t GetLastPassHelpers() const { return LastPassHelpers; }

    // ---- What connections and the handshake ask of the driver -----------------------

    FConnectionHandlerChain CreateConnectionHandlerChain(UNetConnection& Connection) override;
    // Control, Voice and Actor channels.
    std::unique_ptr<UChannel> GetOrCreateChannelByName(FName Name) override;
    bool NotifyAcceptingChannel(UChannel& Channel) override;
    void NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch) override;
    void Logout(UObject& PlayerController, UNetConnection& Connection) override;
    bool IsDisposing() const override { return bDisposing; }

    float GetElapsedTime() const override { return Time; }
    bool IsShutDown() const override { return bDisposing; }
    PacketHandler* GetConnectionlessHandler() override { return ConnectionlessHandler.get(); }
    StatelessConnectHandlerComponent* GetStatelessConnectComponent() override { return StatelessConnectComponent; }

    // ---- Settings read once ----------------------------------------------------------

    bool RepTickEnabled();
    float RelevancyScanInterval();
    bool ParallelReplication();
    int32_t ParallelReplicationMin();
    bool DormancyEnabled();
    float CameraViewpointTimeout();

    // The world that answers the connections' control messages and channel
    // opens and gives the settings; set by Init. Null for a driver that was
    // never initialised.
    INetworkNotify* Notify = nullptr;
    // The match world that owns the driver, set by the world after
    // construction; null for a driver on its own. The network layer only
    // hands it on to the layers above (the pass reads its clock).
    UWorld* World = nullptr;
    // The actor channel and the replication pass; installed by Init.
    IActorReplication* ActorReplication = nullptr;
    int32_t MaxClientRate = DefaultMaxClientRate;
    // The shared compare frame of the current replication pass.
    int32_t SharedFrame = 0;

    // Moves when the actor set or what replicates in it changed: every
    // connection rescans on the next pass.
    FRelevancyEpoch RelevancyEpoch;

    // Rebuilt from NetworkObjects at the start of every pass; every step of
    // the pass walks it, so actors added during the pass wait for the next.
    // The keys are the actors' own, side by side, for the steps that can
    // decide on an actor without reading it.
    std::vector<AActor*> ActorSnapshot;
    std::vector<TWeakObjectPtr<UObject>> ActorSnapshotKeys;
    // The places in the snapshot a relevancy scan still has to read.
    std::vector<uint32_t> ScanCandidates;
    // A relevancy scan's bits of the object slots a connection's channels
    // and dormant actors name; all clear between scans.
    std::vector<uint64_t> ScanTakenSlots;

protected:
    // Frees the connections removed since the last call; nothing may hold
    // their pointers any more (the end of a dispatch, the driver's end).
    void ReleaseRemovedConnections();
    // Marks the driver as being disposed: nothing more is sent.
    void BeginDispose() { bDisposing = true; }

    std::unique_ptr<PacketHandler> ConnectionlessHandler;
    StatelessConnectHandlerComponent* StatelessConnectComponent = nullptr;

    // In order of addition (non-owning; Owned holds them).
    std::vector<UNetConnection*> ClientConnections;
    // Only the tick thread reads and writes it, one call at a time, so a
    // plain map serves; the address of every datagram is looked up here.
    std::unordered_map<FIpEndpoint, UNetConnection*> MappedClientConnections;
    // Monotonic second of each address's last connection removal; entries older
    // than RecentlyDisconnectedSeconds are pruned on the tick.
    std::unordered_map<FIpEndpoint, double> RecentlyDisconnected;
    FNetworkObjectList NetworkObjects;
    double LastRecentlyDisconnectedPrune = -1.0e9;

private:
    // The replication pass keeps its state in the fields from here on.
    friend class FReplicationPass;

    // Set on the first parallel pass: the shared pool, and this driver's
    // share of it per pass (REP_PARALLEL_THREADS, read then).
    FReplicationWorkers* ReplicationWorkers = nullptr;
    int32_t ReplicationHelpers = 0;
    // The helpers the last parallel pass was given.
    int32_t LastPassHelpers = 0;
    // The last distance-culling source reported per connection.
    std::unordered_map<const UNetConnection*, std::string> CullSourceByConnection;
    // Classes already reported; keyed by class object, so a lookup builds no text.
    std::mutex DormantClassesLock;
    std::unordered_set<const UClass*> DormantClassesLogged;
    std::unordered_set<const UClass*> DormantDestroyLogged;
    std::unordered_set<const UClass*> RefusedClassesLogged;
    // Reused by every pass so that a pass allocates nothing once warm.
    std::vector<UNetConnection*> PassConnections;
    FTornOffQueue PassTornOff;
    // The turns in which a parallel pass's connections name new objects.
    FNamingOrder PassNaming;
    FReplicationPassStats LastPassStats;
    // Numbers the connections in the order they were added: a stable identity
    // for spreading their scan times.
    uint32_t NextConnectionSerial = 0;

    TCachedSetting<float> CachedRelevancyScanInterval;
    TCachedSetting<bool> CachedParallelReplication;
    TCachedSetting<int32_t> CachedParallelReplicationMin;
    TCachedSetting<bool> CachedDormancyEnabled;
    TCachedSetting<float> CachedCameraViewpointTimeout;

    std::vector<std::unique_ptr<UNetConnection>> Owned;
    std::vector<std::unique_ptr<UNetConnection>> Removed;
    std::optional<bool> CachedRepTick;
    std::optional<bool> CachedFlushTimingDebug;
    bool bDisposing = false;
};

} // namespace vorel
