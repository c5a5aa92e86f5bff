#pragma once

#include "Core/ErederIzuravi.h"
#include "Net/ConnectionDriver.h"
#include "Net/IpEndpoint.h"
#include "Net/NetworkObjectList.h"
#include "Net/Packets/HandshakeDriver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;
class FNetworkNotify;
class UWorld;
class PacketHandler;
class StatelessConnectHandlerComponent;
class UNetConnection;

// The server's network driver: it owns the client connections and the map
// from remote address to connection, the connectionless handler that runs
// the stateless handshake for unregistered addresses, the channel
// definitions and the driver clock. UIpNetDriver adds the UDP socket and the
// receive loop. Everything here runs on the world's tick thread.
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

    // Sets the notify target, then runs the other subsystems' start-up
    // self-checks and warms the collision data. The checks only log; Init
    // always succeeds.
    bool Init(FNetworkNotify* InNotify);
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
    // An actor is being destroyed, still in the set: the clients that hold
    // it dormant must still be told. The replication pass owns what goes out;
    // until it exists there is nothing to tell.
    void NotifyActorDestroyed(AActor& Actor);
    const FNetworkObjectList& GetNetworkObjects() const { return NetworkObjects; }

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

    FNetworkNotify* Notify = nullptr;
    // The match world that owns the driver, set by the world after
    // construction; null for a driver on its own.
    UWorld* World = nullptr;
    int32_t MaxClientRate = DefaultMaxClientRate;
    // The shared compare frame of the current replication pass.
    int32_t SharedFrame = 0;

protected:
    // The replication pass: REP_TICK gates it; the pass itself is not built yet.
    int32_t ServerReplicateActors();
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
    std::vector<std::unique_ptr<UNetConnection>> Owned;
    std::vector<std::unique_ptr<UNetConnection>> Removed;
    std::optional<bool> CachedRepTick;
    std::optional<bool> CachedFlushTimingDebug;
    bool bDisposing = false;
};

} // namespace vorel
