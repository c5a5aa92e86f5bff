#pragma once

#include "Core/Url.h"
#include "Net/NetConnection.h"

#include <cstdint>
#include <span>

namespace vorel
{

class FUdpSocket;

// A client connection that sends over the driver's UDP socket.
class UIpConnection : public UNetConnection
{
public:
    // Packets are at most this many bytes; 28 bytes of IP and UDP header ride on each.
    static constexpr int32_t DefaultMaxPacket = 1024;
    static constexpr int32_t DefaultPacketOverhead = 28;

    // A maxPacket of 0 or above 1024 becomes 1024, an overhead of 0 becomes 28.
    // The URL's fields are copied; the socket stays the driver's.
    void InitBase(FConnectionDriver& InDriver, FUdpSocket* InSocket, const FUrl& InUrl, EConnectionState InState,
                  int32_t InMaxPacket, int32_t InPacketOverhead);

    // Runs the packet through the handler chain (unless it is in pass-through
    // mode) and sends the bytes to the client's address.
    void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits) override;

    // The driver's socket (not owned).
    FUdpSocket* Socket = nullptr;
};

} // namespace vorel
