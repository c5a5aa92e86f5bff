#pragma once

#include "Net/IpEndpoint.h"
#include "Net/NetDriver.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vorel
{

class FReceiveThreadRunnable;
class FUdpSocket;
class UNetConnection;
struct FReceivedPacketView;

// The net driver over a UDP socket: the socket, the receive loop that feeds
// it, the per-tick dispatch of received datagrams to their connections or to
// the stateless handshake, connection creation after a passed handshake, the
// connectionless send path and the disposal.
class UIpNetDriver : public UNetDriver
{
public:
    // Binds the socket to Local (port 0 picks an ephemeral port) and creates
    // the receive loop, which Listen starts. A bind failure throws
    // GravikNetException.
    explicit UIpNetDriver(const FIpEndpoint& Local);
    ~UIpNetDriver() override;

    // What a world does to listen once it has made the driver: Init with the
    // world as notify target, the connectionless handler, then the receive
    // loop. Returns Init's answer.
    bool Listen(INetworkNotify& InWorld);

    // The clock and clean-up, then the queued datagrams, at most as many as
    // the receive queue holds: each to its connection, or through the
    // stateless handshake, which may create a connection. Whatever a datagram
    // makes the server raise, only that datagram is lost.
    void TickDispatch(float DeltaSeconds) override;
    // The most datagrams one TickDispatch has handled.
    int64_t GetPeakDatagramsPerTick() const { return PeakDatagramsPerTick; }

    // One datagram from an unregistered address through the connectionless
    // handler; the connection it created or rebound, or null. The packet is
    // left holding what remains for the connection, or nothing.
    UNetConnection* ProcessConnectionlessPacket(FReceivedPacketView& Packet);

    // Sends a connectionless datagram (the handshake's answers) through the
    // connectionless chain's outgoing path.
    void LowLevelSend(const FIpEndpoint& Address, std::span<const uint8_t> Data, int CountBits,
                      FOutPacketTraits& Traits) override;

    // Cancels nothing in flight on the tick thread; in this order: the
    // replication workers, the socket (closed and released), the receive loop
    // (cancelled and joined). Connections are not closed. Idempotent.
    void DisposeAsync();

    // The bound endpoint, with the port the system chose.
    const FIpEndpoint& GetLocalAddr() const { return LocalAddr; }
    FReceiveThreadRunnable& GetReceiveRunnable() { return *ReceiveRunnable; }

protected:
    // For test doubles: a driver over a socket made elsewhere.
    explicit UIpNetDriver(std::shared_ptr<FUdpSocket> InSocket);

private:
    void DispatchDatagram(FReceivedPacketView& Packet);
    void DispatchDatagramUnguarded(FReceivedPacketView& Packet);
    // An initial connect packet, or a challenge response other than the one
    // that admitted Connection: a handshake for the connectionless path.
    static bool IsNewHandshakeFrom(const FReceivedPacketView& Packet, const UNetConnection& Connection);

    FIpEndpoint LocalAddr;
    std::shared_ptr<FUdpSocket> Socket;
    std::unique_ptr<FReceiveThreadRunnable> ReceiveRunnable;
    // What remains of a handshake datagram for its new connection; grows once.
    std::vector<uint8_t> HandshakeRemainder;
    int64_t PeakDatagramsPerTick = 0;
};

} // namespace vorel
