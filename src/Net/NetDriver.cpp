#include "Net/NetDriver.h"

#include "Core/BoolText.h"
#include "Core/InvariantNumber.h"
#include "Core/Log.h"
#include "Net/ActorReplication.h"
#include "Net/NetConnection.h"
#include "Net/NetDriverStartupChecks.h"
#include "Net/NetSettings.h"
#include "Net/NetworkNotify.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace vorel
{

namespace
{
// The address a connection has until its creator sets one.
bool HasRemoteAddress(const UNetConnection& Connection)
{
    return !(Connection.RemoteAddr == FIpEndpoint::V4(255, 255, 255, 255, 0));
}

// Timing diagnostics stay quiet below this.
constexpr double FlushTimingThresholdMs = 10.0;
} // namespace

UNetDriver::UNetDriver()
{
    MappedClientConnections.reserve(31);
}

UNetDriver::~UNetDriver()
{
    // The actors still in the set outlive it (the pointers there never dangle).
    if (ActorReplication != nullptr) ActorReplication->DriverGoing(*this);
    // Connections refer back to the driver; they go first.
    ClientConnections.clear();
    MappedClientConnections.clear();
    Owned.clear();
    Removed.clear();
}

const RErederIzuravi& UNetDriver::WorldOptions() const
{
    return Notify != nullptr ? Notify->NetworkSettings() : ZIvorevIzozuzo::Options();
}

bool UNetDriver::RepTickEnabled()
{
    if (!CachedRepTick) CachedRepTick = WorldOptions()[NetSettings::RepTick];
    return *CachedRepTick;
}

// ---- Settings read once ------------------------------------------------------------------

float UNetDriver::RelevancyScanInterval()
{
    return CachedRelevancyScanInterval.Get([&] { return WorldOptions()[NetSettings::RelevancyScanInterval]; });
}

bool UNetDriver::ParallelReplication()
{
    return CachedParallelReplication.Get([&] { return WorldOptions()[NetSettings::ParallelReplication]; });
}

int32_t UNetDriver::ParallelReplicationMin()
{
    return CachedParallelReplicationMin.Get([&] {
        const float Value = WorldOptions()[NetSettings::ParallelReplicationMin];
        // Truncated toward zero; a value beyond the integers means "never".
        if (!(Value < 2147483647.0f)) return 2147483647;
        if (!(Value > -2147483648.0f)) return static_cast<int32_t>(-2147483647 - 1);
        return static_cast<int32_t>(Value);
    });
}

bool UNetDriver::DormancyEnabled()
{
    return CachedDormancyEnabled.Get([&] { return WorldOptions()[NetSettings::Dormancy]; });
}

float UNetDriver::CameraViewpointTimeout()
{
    return CachedCameraViewpointTimeout.Get([&] { return WorldOptions()[NetSettings::CameraViewpointTimeout]; });
}

// ---- Start-up --------------------------------------------------------------------------

bool UNetDriver::Init(INetworkNotify& InWorld)
{
    Notify = &InWorld;
    ActorReplication = &NetDriverStartupChecks::ActorReplication();
    for (const NetDriverStartupChecks::FCheck& Check : NetDriverStartupChecks::SelfChecks()) Check.Run();

    // Loading here means the first tick that touches collision does not stall.
    const auto Start = std::chrono::steady_clock::now();
    const NetDriverStartupChecks::FCollisionWarmup Warm = NetDriverStartupChecks::WarmCollisionData();
    const auto Millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
    Log::Format("UNetDriver: collision data warmed in {} ms (landscape={}, placed-mesh grid={}, world hulls={}, "
                "build pieces={}) - none of it will stall a tick now.",
                Millis, BoolText(Warm.bLandscape), BoolText(Warm.bPlacedMeshGrid), BoolText(Warm.bWorldHulls),
                BoolText(Warm.bBuildPieces));
    return true;
}

void UNetDriver::InitConnectionlessHandler()
{
    FConnectionlessHandlerChain Chain = vorel::InitConnectionlessHandler(this);
    ConnectionlessHandler = std::move(Chain.Handler);
    StatelessConnectComponent = Chain.StatelessConnectComponent;
}

// ---- Per tick --------------------------------------------------------------------------

void UNetDriver::TickDispatch(float DeltaSeconds)
{
    Time += DeltaSeconds;
    PruneRecentlyDisconnected();
    // Clean-up takes the connection out of the list, hence the backward walk.
    for (size_t Index = ClientConnections.size(); Index-- > 0;)
    {
        if (Index >= ClientConnections.size()) continue;
        UNetConnection* Connection = ClientConnections[Index];
        if (Connection->State == EConnectionState::Closed) Connection->CleanUp();
    }
}

void UNetDriver::PostTickDispatch()
{
    for (UNetConnection* Connection : ClientConnections) Connection->FlushPacketOrderCache(true);
}

void UNetDriver::TickFlush(float DeltaSeconds)
{
    if (!CachedFlushTimingDebug) CachedFlushTimingDebug = WorldOptions()[NetSettings::FlushTimingDebug];
    const bool bTiming = *CachedFlushTimingDebug;
    const auto Start = std::chrono::steady_clock::now();

    if (!ClientConnections.empty()) ServerReplicateActors();
    const auto Replicated = std::chrono::steady_clock::now();

    // Closed connections are ticked too; they leave the list in the next dispatch.
    // A tick never removes a connection, so indices stay valid.
    for (size_t Index = 0; Index < ClientConnections.size(); ++Index) ClientConnections[Index]->Tick(DeltaSeconds);

    if (bTiming)
    {
        const auto End = std::chrono::steady_clock::now();
        const double TotalMs = std::chrono::duration<double, std::milli>(End - Start).count();
        const double ReplicateMs = std::chrono::duration<double, std::milli>(Replicated - Start).count();
        if (TotalMs > FlushTimingThresholdMs)
            std::fputs(fmt::format("FLUSH_TIMING_DEBUG: replicate {:.1f} ms, connection ticks {:.1f} ms\n", ReplicateMs,
                                   TotalMs - ReplicateMs)
                           .c_str(),
                       stderr);
    }

    if (ConnectionlessHandler) ConnectionlessHandler->Tick(DeltaSeconds);
    GuidCache.SweepDestroyedStep();
    FPeerLog::ReportSuppressed();
}

// ---- Network actors ---------------------------------------------------------------------

std::unique_ptr<UChannel> UNetDriver::GetOrCreateChannelByName(FName Name)
{
    if (Name == FName(EName::Actor) && ActorReplication != nullptr) return ActorReplication->CreateActorChannel();
    return FConnectionDriver::GetOrCreateChannelByName(Name);
}

bool UNetDriver::AddNetworkActor(AActor& Actor)
{
    if (!NetworkObjects.Add(&Actor)) return false;
    if (ActorReplication != nullptr)
        ActorReplication->NetworkActorAdded(*this, Actor, *NetworkObjects.ChangeFramesOf(&Actor));
    RelevancyEpoch.Advance();
    return true;
}

bool UNetDriver::RemoveNetworkActor(AActor& Actor)
{
    if (!NetworkObjects.Contains(&Actor)) return false;
    if (ActorReplication != nullptr) ActorReplication->NetworkActorRemoved(*this, Actor);
    NetworkObjects.Remove(&Actor);
    // A destroyed actor leaves GUID cache entries behind (its own and its
    // components'); a torn-off one lives on and keeps them.
    GuidCache.NoteObjectsDestroyed();
    return true;
}

// ---- The replication pass, carried out above the network layer ------------------------------

std::string UNetDriver::FReplicationPassStats::ToString() const
{
    return fmt::format("FReplicationPassStats {{ Connections = {}, RelevancyScans = {}, ChannelsOpened = {}, "
                       "ChannelsUpdated = {}, ChannelsClosed = {}, ChannelErrors = {}, ChannelsPassedOver = {}, "
                       "ChannelsFoundQuiet = {}, bParallel = {} }}",
                       Connections, RelevancyScans, ChannelsOpened, ChannelsUpdated, ChannelsClosed, ChannelErrors,
                       ChannelsPassedOver, ChannelsFoundQuiet, bParallel);
}

int32_t UNetDriver::ServerReplicateActors()
{
    return ActorReplication != nullptr ? ActorReplication->ServerReplicateActors(*this) : 0;
}

void UNetDriver::NotifyActorDestroyed(AActor& Actor)
{
    if (ActorReplication != nullptr) ActorReplication->NotifyActorDestroyed(*this, Actor);
}

void UNetDriver::FlushActorProperties(AActor& Actor)
{
    if (ActorReplication != nullptr) ActorReplication->FlushActorProperties(*this, Actor);
}

void UNetDriver::FlushAbilitySystemComponent(AActor& Actor)
{
    if (ActorReplication != nullptr) ActorReplication->FlushAbilitySystemComponent(*this, Actor);
}

void UNetDriver::SendClientActivateAbilitySucceed(AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem,
                                                  int32_t SpecHandle, const FPredictionKey& Key)
{
    if (ActorReplication != nullptr)
        ActorReplication->SendClientActivateAbilitySucceed(*this, Actor, AbilitySystem, SpecHandle, Key);
}

void UNetDriver::SendClientActivateAbilitySucceedWithEventData(AActor& Actor,
                                                               UZorvAbilitySystemComponent& AbilitySystem,
                                                               int32_t SpecHandle, const FPredictionKey& Key,
                                                               UObject* EventInstigator, UObject* EventTarget,
                                                               std::optional<std::string_view> EventTag,
                                                               UObject* OptionalEventObject)
{
    if (ActorReplication != nullptr)
        ActorReplication->SendClientActivateAbilitySucceedWithEventData(*this, Actor, AbilitySystem, SpecHandle, Key,
                                                                        EventInstigator, EventTarget,
                                                                        EventTag, OptionalEventObject);
}

void UNetDriver::SendClientEndAbility(AActor& Actor, UZorvAbilitySystemComponent& AbilitySystem, int32_t SpecHandle,
                                      const FPredictionKey& Key)
{
    if (ActorReplication != nullptr) ActorReplication->SendClientEndAbility(*this, Actor, AbilitySystem, SpecHandle, Key);
}

// ---- Connections -----------------------------------------------------------------------

UNetConnection* UNetDriver::AddClientConnection(std::unique_ptr<UNetConnection> Connection)
{
    UNetConnection* Raw = Connection.get();
    Owned.push_back(std::move(Connection));
    ClientConnections.push_back(Raw);
    // Knuth's multiplicative hash of the order of addition: fixed per
    // connection, the same for the same sequence of joins, and spread over
    // its range so that neighbours do not scan together.
    Raw->ScanJitterHash = (NextConnectionSerial++ * 2654435761u) >> 1;
    if (HasRemoteAddress(*Raw)) MappedClientConnections.insert_or_assign(Raw->RemoteAddr, Raw);
    CreateInitialServerChannels(*Raw);
    return Raw;
}

void UNetDriver::CreateInitialServerChannels(UNetConnection& Connection)
{
    for (const FChannelDefinition& Definition : ChannelDefinitions)
    {
        if (Definition.InitialServer)
            Connection.CreateChannelByName(Definition.Name, EChannelCreateFlags::OpenedLocally,
                                           Definition.StaticChannelIndex);
    }
}

void UNetDriver::RemoveClientConnection(UNetConnection& Connection)
{
    const auto Listed = std::find(ClientConnections.begin(), ClientConnections.end(), &Connection);
    if (Listed != ClientConnections.end()) ClientConnections.erase(Listed);
    CullSourceByConnection.erase(&Connection);
    // The player's objects go with the logout that follows.
    GuidCache.NoteObjectsDestroyed();

    // The connection is in the middle of its own clean-up: keep it alive until
    // the dispatch that triggered it has finished.
    const auto Holder = std::find_if(Owned.begin(), Owned.end(),
                                     [&](const std::unique_ptr<UNetConnection>& Own) { return Own.get() == &Connection; });
    if (Holder != Owned.end())
    {
        Removed.push_back(std::move(*Holder));
        Owned.erase(Holder);
    }

    if (HasRemoteAddress(Connection))
    {
        const auto Mapped = MappedClientConnections.find(Connection.RemoteAddr);
        if (Mapped != MappedClientConnections.end() && Mapped->second == &Connection)
            MappedClientConnections.erase(Mapped);
        RecentlyDisconnected.insert_or_assign(Connection.RemoteAddr, MonotonicSeconds());
        Log::FormatFromPeer("UNetDriver.RemoveClientConnection: {} removed, {} connection(s) left",
                    Connection.RemoteAddr.ToString(), ClientConnections.size());
    }
}

void UNetDriver::ReleaseRemovedConnections() { Removed.clear(); }

bool UNetDriver::ContainsClientConnection(const UNetConnection& Connection) const
{
    return std::find(ClientConnections.begin(), ClientConnections.end(), &Connection) != ClientConnections.end();
}

void UNetDriver::PruneRecentlyDisconnected()
{
    // Departed addresses are pruned by age on the tick, at most once a second:
    // an address that never comes back must not stay for good.
    if (RecentlyDisconnected.empty()) return;
    const double Now = MonotonicSeconds();
    if (Now - LastRecentlyDisconnectedPrune < 1.0) return;
    LastRecentlyDisconnectedPrune = Now;
    std::erase_if(RecentlyDisconnected, [Now](const auto& Entry) {
        return Now - Entry.second > RecentlyDisconnectedSeconds;
    });
}

bool UNetDriver::IsRecentlyDisconnected(const FIpEndpoint& Address)
{
    const auto Found = RecentlyDisconnected.find(Address);
    if (Found == RecentlyDisconnected.end()) return false;
    if (MonotonicSeconds() - Found->second <= RecentlyDisconnectedSeconds) return true;
    RecentlyDisconnected.erase(Found);
    return false;
}

UNetConnection* UNetDriver::FindConnection(const FIpEndpoint& Address) const
{
    const auto Found = MappedClientConnections.find(Address);
    return Found == MappedClientConnections.end() ? nullptr : Found->second;
}

// ---- What connections ask --------------------------------------------------------------

FConnectionHandlerChain UNetDriver::CreateConnectionHandlerChain(UNetConnection& Connection)
{
    // The connection's own handshake component gets the accepted address and
    // cookie, so that it can acknowledge again a client whose acknowledgement
    // was lost, and the driver's raw send to do it with.
    return InitConnectionHandler(Connection.WorldOptions(), this, StatelessConnectComponent);
}

bool UNetDriver::NotifyAcceptingChannel(UChannel& Channel)
{
    if (Notify) return Notify->NotifyAcceptingChannel(Channel);
    return FConnectionDriver::NotifyAcceptingChannel(Channel);
}

void UNetDriver::NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch)
{
    if (Notify) Notify->NotifyControlMessage(Connection, MessageType, Bunch);
}

void UNetDriver::Logout(UObject& PlayerController, UNetConnection& Connection)
{
    if (Notify) Notify->Logout(PlayerController, Connection);
}

} // namespace vorel
