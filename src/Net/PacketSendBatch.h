#pragma once

#include "Net/Packets/PacketTraits.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorel
{

class UNetConnection;

// Keeps back the packets a thread's connections finish while it is open and
// hands them to their connections' LowLevelSend when it closes, in the order
// they were finished.
//
// Why: LowLevelSend runs the handler chain, whose compression layer codes
// each packet against a few megabytes of model tables. In a replication pass
// a packet is finished whenever a channel's bunch no longer fits, and the
// channel walk between two packets pushes those tables out of the caches
// (and the coder pushes out the walk's lines). A replication worker opens a
// batch for its share of the pass: the share's packets are then coded back
// to back, while the model lines the previous ones brought in are still
// cached, and the walk keeps the caches for itself. (The packets of a share
// touch mostly different lines of the model, so this saves some of the
// misses, not most: a few percent of the tick's CPU.)
//
// Only what happens inside LowLevelSend moves. The connection has written the
// packet's final bytes (its header with the newest acks included), counted
// it, committed its sequence number and ack history and reset its send
// buffer before the packet is kept; the chain sees the same bytes in the same
// order per connection as it would have, just later in the same pass. So the
// datagrams, their ids and every counter stay the same. Only packets that go
// through a handler chain are kept (a connection without one has nothing to
// code), and none while the verbose network trace is on, so that the trace
// still reads packet by packet.
//
// One batch per thread at a time; a batch opened inside another joins it (the
// outer one sends). A packet whose send throws counts as lost, like one the
// chain refuses: the error is logged once per kind and the other packets
// still go out. Closing sends without throwing.
class FPacketSendBatch
{
public:
    FPacketSendBatch();
    ~FPacketSendBatch();
    FPacketSendBatch(const FPacketSendBatch&) = delete;
    FPacketSendBatch& operator=(const FPacketSendBatch&) = delete;

    // Whether a batch is open on this thread.
    static bool IsOpen();
    // Keeps a copy of Data (the packet's written bytes) for Connection's
    // LowLevelSend; only while a batch is open on this thread.
    static void Keep(UNetConnection& Connection, std::span<const uint8_t> Data, int64_t CountBits,
                     const FOutPacketTraits& Traits);
    // Packets kept on this thread and not sent yet (tests read it).
    static size_t NumKept();

private:
    static void SendKept() noexcept;
};

} // namespace vorel
