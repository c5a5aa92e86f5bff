#pragma once

#include "Net/IpEndpoint.h"

#include <cstdint>
#include <span>
#include <string>

namespace vorel
{

class FBitReader;

// What the driver knows about a received datagram besides its bytes.
struct FInPacketTraits
{
    // Set by the connectionless path: the sender has no connection yet.
    bool bConnectionless = false;
    // Set by the driver when the sender's address closed a connection
    // recently; such an address gets no restart-handshake request.
    bool bRecentlyDisconnected = false;

    bool operator==(const FInPacketTraits&) const = default;
    std::string ToString() const;
};

// Travels with every sent packet through the chain; no layer reads it yet.
struct FOutPacketTraits
{
    // Filled by the connection for each packet it finishes.
    bool bAllowCompression = true;
    // The packet carries no bunch (a keep-alive or a bare acknowledgement).
    bool bIsKeepAlive = false;
    int32_t NumAckBits = 0;
    int32_t NumBunchBits = 0;

    bool operator==(const FOutPacketTraits&) const = default;
    std::string ToString() const;
};

// What the handler chain hands back for sending. Data points either into the
// handler's own packet writer (valid until its next outgoing packet) or, on
// failure, at the caller's own unprocessed bytes.
struct ProcessedPacket
{
    std::span<const uint8_t> Data;
    int CountBits = 0;
    bool Error = false;

    bool operator==(const ProcessedPacket& Other) const;
    std::string ToString() const;
};

// One received datagram as the driver and the connection hand it to the
// handler chain. The chain rewrites Data, CountBytes and CountBits with the
// processed packet; Data then points into the handler and stays valid until
// the handler's next incoming packet.
struct FReceivedPacketView
{
    FIpEndpoint Address;
    FInPacketTraits Traits;
    std::span<const uint8_t> Data;
    int CountBytes = 0;
    int CountBits = 0;
};

// A packet from an address without a connection, as the connectionless
// handler passes it to its components.
struct FIncomingPacketRef
{
    FBitReader& Packet;
    const FIpEndpoint& Address;
    const FInPacketTraits& Traits;

    // Two references are equal when they name the same reader and carry the
    // same address and traits.
    bool operator==(const FIncomingPacketRef& Other) const;
    std::string ToString() const;
};

} // namespace vorel
