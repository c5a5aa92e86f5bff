#pragma once

#include "Net/IpEndpoint.h"
#include "Net/Packets/PacketTraits.h"

#include <cstdint>
#include <span>

namespace vorel
{

class PacketHandler;
class StatelessConnectHandlerComponent;

// What the stateless handshake needs of the net driver that owns it: the
// driver's clock, its raw connectionless send and its connectionless chain.
class IHandshakeDriver
{
public:
    virtual ~IHandshakeDriver() = default;

    // The driver's elapsed time in seconds: the clock of the whole handshake.
    virtual float GetElapsedTime() const = 0;
    // Once the driver has been shut down nothing more is sent.
    virtual bool IsShutDown() const = 0;
    // The chain for datagrams of unknown addresses and its handshake component.
    virtual PacketHandler* GetConnectionlessHandler() = 0;
    virtual StatelessConnectHandlerComponent* GetStatelessConnectComponent() = 0;
    // Sends one connectionless datagram: runs it through the connectionless
    // chain's outgoing path and hands the result to the socket.
    virtual void LowLevelSend(const FIpEndpoint& Address, std::span<const uint8_t> Data, int CountBits,
                              FOutPacketTraits& Traits) = 0;
};

} // namespace vorel
