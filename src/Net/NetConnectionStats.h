#pragma once

#include <cstdint>
#include <string>

namespace vorel
{

// What one connection has carried and refused, counted where it happens, so
// that tests, the match benchmark and the packet anatomy read numbers rather
// than log text. Plain counters: a connection is used by one thread at a time.
struct FNetConnectionStats
{
    // Datagrams handed to the connection and their bytes as received (before
    // the handler chain); packets sent and their bytes as handed to the chain.
    int64_t PacketsIn = 0;
    int64_t BytesIn = 0;
    int64_t PacketsOut = 0;
    int64_t BytesOut = 0;
    // Bunch headers read from accepted packets; bunches written into packets
    // (a resend counts again).
    int64_t BunchesIn = 0;
    int64_t BunchesOut = 0;
    // Delivery reports for the connection's own packets.
    int64_t Acks = 0;
    int64_t Naks = 0;
    // Reliable bunches written again after their packet was lost.
    int64_t Resends = 0;
    // Datagrams whose reading raised an error and was cut short.
    int64_t MalformedDrops = 0;
    // Datagrams refused before their bunches: by the handler chain, without a
    // termination bit, with an unreadable or not newer header or packet info.
    int64_t RefusedPackets = 0;
    // Close requests without a reason (malformed or unexpected client input).
    int64_t ReasonlessCloseRequests = 0;
    // Reliable bunches that arrived ahead of a missing one (queued or, beyond
    // the queue's limit, refused).
    int64_t OutOfOrderReliable = 0;
    // Reliable sends refused because the channel's unacknowledged reliable
    // bunches would have reached the buffer's limit (each also asks for a
    // close of the connection).
    int64_t ReliableOverflows = 0;

    bool operator==(const FNetConnectionStats&) const = default;
    std::string ToString() const;
};

// What the connection's client RPCs came to, counted by the actor channels'
// reception.
struct FRpcReceptionStats
{
    // Fields whose definition was found and whose handler ran.
    int64_t Dispatched = 0;
    // Fields with no table or no entry for their name.
    int64_t WithoutEntry = 0;
    // Fields and vehicle blocks refused because the connection does not own
    // the actor they address.
    int64_t Refused = 0;
    // Fields whose decoding or handler threw.
    int64_t Failed = 0;
    // Blocks abandoned (bad field index or size, an exception inside) and
    // bunches whose rest was dropped (a block header that did not read).
    int64_t BlocksAbandoned = 0;
    // Vehicle input time stamps acknowledged.
    int64_t VehicleInputsAcknowledged = 0;
    // What the client reported and the server could see was false: hits not
    // applied, moves answered with a correction, move time stamps not
    // acknowledged and team changes not made.
    int64_t HitsRefused = 0;
    int64_t MovesRefused = 0;
    int64_t TimeStampsRefused = 0;
    int64_t TeamChangesRefused = 0;

    bool operator==(const FRpcReceptionStats&) const = default;
    std::string ToString() const;
};

} // namespace vorel
