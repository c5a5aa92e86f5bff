#pragma once

#include "Net/Channels/Channel.h"
#include "Net/NetGuidCache.h"
#include "Net/Packets/PacketHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorel
{

class FInBunch;
class RErederIzuravi;
class UChannel;
class UNetConnection;
class UObject;

// What a connection asks of the net driver that owns it: the driver clock, the
// channel table, channel objects by name, the client list, the world's answers to
// control messages and channel opens, and the datagram send. The net driver
// implements it; tests drive connections through a small implementation of their own.
class FConnectionDriver
{
public:
    FConnectionDriver();
    virtual ~FConnectionDriver() = default;
    FConnectionDriver(const FConnectionDriver&) = delete;
    FConnectionDriver& operator=(const FConnectionDriver&) = delete;

    // Seconds of driver time; advanced only by the driver's dispatch.
    float Time = 0.0f;
    // A connection with nothing to send flushes an empty packet this often.
    float KeepAliveTime = 0.2f;

    // Control, Voice, Actor, in that order, and the map by name.
    std::vector<FChannelDefinition> ChannelDefinitions;
    std::unordered_map<FName, FChannelDefinition> ChannelDefinitionMap;

    const FChannelDefinition* FindChannelDefinition(FName Name) const;

    // The map between objects and network GUIDs that every connection's package
    // map shares.
    FNetGUIDCache GuidCache;

    // The settings of the driver's world, or the process settings.
    virtual const RErederIzuravi& WorldOptions() const;

    // How much of one bunch a channel joins from parts, as the settings give
    // it at this call (a table read, no lookup by text).
    FPartialBunchLimits PartialBunchLimits() const;

    // Seconds of monotonic time (connections time out against it).
    virtual double MonotonicSeconds() const;

    // A new, empty channel object of that name: Control and Voice here; a driver
    // that replicates actors adds Actor. Unknown names raise GravikNetException.
    virtual std::unique_ptr<UChannel> GetOrCreateChannelByName(FName Name);

    // Whether the connection is in the driver's client list.
    virtual bool ContainsClientConnection(const UNetConnection& Connection) const;
    // The connection's clean-up detaches it from the driver.
    virtual void RemoveClientConnection(UNetConnection& Connection);

    // The world's answers (the driver's notify target).
    virtual bool NotifyAcceptingChannel(UChannel& Channel);
    virtual void NotifyControlMessage(UNetConnection& Connection, uint8_t MessageType, FInBunch& Bunch);
    // The game mode's logout of a cleaned-up connection's player.
    virtual void Logout(UObject& PlayerController, UNetConnection& Connection);

    // The handler chain of a new connection; the default builds it from
    // NET_HANDLER_COMPONENTS as every client connection has it.
    virtual FConnectionHandlerChain CreateConnectionHandlerChain(UNetConnection& Connection);

    // True while the driver is being disposed: finished packets are not sent.
    virtual bool IsDisposing() const;
};

} // namespace vorel
