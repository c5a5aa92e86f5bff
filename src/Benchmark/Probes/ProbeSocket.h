#pragma once

#include "Net/IpEndpoint.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vorel
{

// How one receive on a probe socket ended.
enum class EProbeReceive : uint8_t
{
    Datagram, // Size bytes arrived (Size may exceed the buffer: the rest was cut)
    TimedOut, // the receive time-out passed with nothing
    Error,    // another socket error (an ICMP refusal on a connected socket); the socket stays usable
    Closed,   // Shutdown was called, or the socket is closed
};

struct FProbeReceived
{
    EProbeReceive Status = EProbeReceive::Closed;
    size_t Size = 0;
    FIpEndpoint Sender; // for a Datagram
    int Error = 0;      // errno, for TimedOut and Error
};

// Buffers and message headers for the batched calls (recvmmsg / sendmmsg), made
// once so the loops that use them allocate nothing per datagram. Slot i has a
// buffer of its own, a length and an address: a batch received from an
// unconnected socket can be sent straight back to its senders, and a batch
// for a connected socket ignores the addresses.
class FProbeBatch
{
public:
    FProbeBatch(size_t Slots, size_t BufferBytes);
    ~FProbeBatch();
    FProbeBatch(const FProbeBatch&) = delete;
    FProbeBatch& operator=(const FProbeBatch&) = delete;

    size_t Slots() const { return SlotCount; }
    std::span<uint8_t> Buffer(size_t Slot);
    // The received datagram of a slot (cut to its buffer), or what SetLength set.
    std::span<uint8_t> Datagram(size_t Slot);
    void SetLength(size_t Slot, size_t Length);
    // Where the slot's datagram came from (a batch received on an unconnected socket).
    FIpEndpoint Sender(size_t Slot) const;
    // Where SendBatch(..., bToSenders) sends the slot: a sender that spreads
    // one batch over several destinations sets each slot's own. IPv4 only.
    void SetAddress(size_t Slot, const FIpEndpoint& To);

private:
    friend class FProbeSocket;
    struct FStorage;

    size_t SlotCount;
    size_t BufferBytes;
    std::unique_ptr<FStorage> Storage;
};

// One IPv4 UDP socket of the probes over plain POSIX calls: blocking, owned,
// closed by its destructor. Each user binds or connects it and sets its
// receive time-out as its use needs.
//
// Stopping a receiver: close() does not wake a thread blocked in recvfrom on
// Linux, and the descriptor number could be handed out again while that thread
// still uses it. So a receiver is stopped by Shutdown() (which wakes it, and
// makes it and every later receive report Closed), then joined, and only then
// is the socket closed. Shutdown is the one call that may come from another
// thread while a receive is in progress.
class FProbeSocket
{
public:
    FProbeSocket() = default;
    // A plain IPv4 UDP socket with the system's buffer sizes. Throws
    // std::system_error when the system refuses one.
    static FProbeSocket OpenIPv4();

    FProbeSocket(FProbeSocket&& Other) noexcept;
    FProbeSocket& operator=(FProbeSocket&& Other) noexcept;
    FProbeSocket(const FProbeSocket&) = delete;
    FProbeSocket& operator=(const FProbeSocket&) = delete;
    ~FProbeSocket() { Close(); }

    bool IsOpen() const { return Descriptor >= 0; }
    int Handle() const { return Descriptor; }

    // Each throws std::system_error naming what failed.
    void SetBufferSizes(int ReceiveBytes, int SendBytes);
    void Bind(const FIpEndpoint& Local);
    // Fixes where Send goes and limits receives to datagrams from To. An
    // IPv6 endpoint cannot be reached from this IPv4 socket: that throws too.
    void Connect(const FIpEndpoint& To);
    void SetReceiveTimeout(std::chrono::microseconds Timeout);
    FIpEndpoint LocalEndpoint() const;

    // One datagram on a connected socket; false on a socket error.
    bool Send(std::span<const uint8_t> Data);
    bool SendTo(std::span<const uint8_t> Data, const FIpEndpoint& To);
    // Waits for one datagram (up to the receive time-out).
    FProbeReceived Receive(std::span<uint8_t> Buffer);

    // Receives up to Batch.Slots() datagrams: waits (up to the receive
    // time-out) for the first, then takes what else is queued without
    // waiting. Returns the count; when it is 0, Status says why.
    size_t ReceiveBatch(FProbeBatch& Batch, EProbeReceive& Status);
    // Sends slots First..First+Count-1 (on the connected socket, or each to
    // the address its slot received from when bToSenders). Returns how many
    // went out before the first refused one (which is then not sent).
    size_t SendBatch(FProbeBatch& Batch, size_t First, size_t Count, bool bToSenders);

    // Wakes a receive in progress on another thread; it and every later
    // receive report Closed. The descriptor stays open until Close.
    void Shutdown();
    void Close();

private:
    explicit FProbeSocket(int Descriptor) : Descriptor(Descriptor) {}

    int Descriptor = -1;
    std::atomic<bool> bShutdown{false};
};

} // namespace vorel
