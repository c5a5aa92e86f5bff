#pragma once

#include "Net/IpEndpoint.h"

#include <boost/lockfree/queue.hpp>
#include <boost/lockfree/stack.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace vorel
{

class FUdpSocket;
struct FReceivedPacketView;

// One accepted datagram on its way from the receive loop to the tick thread.
// Immutable once queued; the tick thread owns it after dequeueing.
struct FReceivedPacket
{
    FIpEndpoint Address;
    // Exactly the received bytes.
    std::span<const uint8_t> Buffer;
    // Wall-clock time of receipt (UTC). Not used after dequeueing.
    std::chrono::system_clock::time_point Timestamp;

    // Equal when the addresses are equal, the buffers are the same bytes in
    // memory (not merely equal bytes) and the timestamps the same instant.
    bool operator==(const FReceivedPacket& Other) const;
    // Lists the buffer by its type and length, never its bytes.
    std::string ToString() const;
};

// Moves datagrams from the driver's UDP socket to the tick thread: one
// background thread receives one datagram at a time, stamps it and puts it on
// a lock-free first-in first-out queue, which the tick drains with TryReceive.
// Nothing else happens on the receiving side: no parsing, no address lookup.
//
// Datagrams live in fixed 1024-byte slots that are recycled: the tick hands a
// slot back when it asks for the next datagram, and the loop reuses it, so a
// steady stream allocates nothing. The queue holds at most its bound: a
// datagram that arrives while that many wait is dropped as the kernel drops
// one its buffer has no room for, counted (GetDroppedCount), and told in at
// most one line a second, so a flood costs neither memory nor log volume.
class FReceiveThreadRunnable
{
public:
    // Datagrams of 1 to this many bytes are queued; empty and longer ones are
    // dropped without a line.
    static constexpr size_t MaxDatagramBytes = 1024;

    // Keeps a reference to the socket: the driver closes and releases its own
    // first when it is disposed, and the descriptor goes when the loop ends.
    explicit FReceiveThreadRunnable(std::shared_ptr<FUdpSocket> InSocket);
    ~FReceiveThreadRunnable();
    FReceiveThreadRunnable(const FReceiveThreadRunnable&) = delete;
    FReceiveThreadRunnable& operator=(const FReceiveThreadRunnable&) = delete;

    // Seconds between two lines about dropped datagrams.
    static constexpr double DropLineIntervalSeconds = 1.0;

    // Starts the loop on its own thread with at most MaxQueued datagrams
    // waiting (at least 1); only the first call does anything.
    void ReceiveAsync(int64_t MaxQueued);
    // The oldest queued datagram, or false at once when none is queued. The
    // view's data stays valid until the next TryReceive or the runnable's end.
    bool TryReceive(FReceivedPacketView& OutPacket);
    // Cancels the loop and waits for its thread to end; at once when the loop
    // was never started. Datagrams still queued are discarded with the runnable.
    void DisposeAsync();

    bool IsRunning() const { return Thread.joinable(); }
    // Datagrams queued and not yet taken, and the most that ever were.
    int64_t GetQueuedCount() const { return QueuedCount.load(std::memory_order_relaxed); }
    int64_t GetPeakQueuedCount() const { return PeakQueuedCount.load(std::memory_order_relaxed); }
    // Datagrams ever queued.
    int64_t GetReceivedCount() const { return ReceivedCount.load(std::memory_order_relaxed); }
    // Datagrams dropped because the queue held its bound.
    int64_t GetDroppedCount() const { return DroppedCount.load(std::memory_order_relaxed); }
    int64_t GetMaxQueued() const { return MaxQueued; }
    // Datagram slots ever allocated: the memory the queue holds is about
    // this many times sizeof(FReceiveSlot).
    int64_t GetSlotCount() const { return SlotCount.load(std::memory_order_relaxed); }

    struct FReceiveSlot
    {
        FReceivedPacket Packet;
        std::array<uint8_t, MaxDatagramBytes> Storage;
    };

private:
    void Run(std::stop_token Stop);
    FReceiveSlot* AcquireSlot();
    void ReleaseSlot(FReceiveSlot* Slot);
    // Counts one dropped datagram and writes the line when one is due.
    void NoteDropped();

    std::shared_ptr<FUdpSocket> Socket;
    FIpEndpoint LocalAddr;

    // Producer: the loop. Consumer: the tick thread. Both node lists recycle
    // their nodes, so neither allocates once they have grown to the peak.
    boost::lockfree::queue<FReceiveSlot*> Queue;
    boost::lockfree::stack<FReceiveSlot*> FreeSlots;
    // The slot whose datagram the tick is handling (the last TryReceive).
    FReceiveSlot* Current = nullptr;

    std::atomic<int64_t> QueuedCount{0};
    std::atomic<int64_t> PeakQueuedCount{0};
    std::atomic<int64_t> ReceivedCount{0};
    std::atomic<int64_t> SlotCount{0};
    std::atomic<int64_t> DroppedCount{0};
    // The loop's own: set before its thread starts.
    int64_t MaxQueued = 1;
    int64_t DroppedAtLastLine = 0;
    std::chrono::steady_clock::time_point LastDropLine{};

    std::jthread Thread;
};

} // namespace vorel
