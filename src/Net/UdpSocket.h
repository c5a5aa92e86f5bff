#pragma once

#include "Net/IpEndpoint.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorel
{

// A socket error as the receive loop reports it: the errno name and number.
struct FSocketError
{
    int Code = 0;

    // "ECONNREFUSED", or "E<number>" for a code without a known name.
    std::string Name() const;

    bool operator==(const FSocketError&) const = default;
    std::string ToString() const;
};

// What one wait for a datagram ended with.
enum class EUdpReceiveStatus : uint8_t
{
    // A datagram arrived: its size (may exceed the buffer; the rest is cut) and sender.
    Datagram,
    // The socket's waiter was woken by CancelWait.
    Cancelled,
    // The socket was closed by its owner while the wait was pending, or before it.
    Closed,
    // The system reported an error; the socket stays usable.
    Error,
};

struct FUdpReceiveResult
{
    EUdpReceiveStatus Status = EUdpReceiveStatus::Cancelled;
    // The datagram's full length, also when it was longer than the buffer.
    size_t Size = 0;
    FIpEndpoint Sender;
    FSocketError Error;
};

// One bound UDP socket over plain POSIX calls: bind to a local endpoint,
// wait for one datagram at a time (the wait can be cancelled from another
// thread), send a byte range to an endpoint synchronously, close.
//
// No socket option is set beyond the defaults. The socket is non-blocking
// internally so that a burst is drained with one call per datagram; a wait
// parks in poll() together with an eventfd that CancelWait and Close signal.
//
// Threads: one thread receives, any thread may send, CancelWait or Close.
// Close only marks the socket closed and wakes the waiter; the descriptor is
// released by the destructor, so a receive in flight on another thread never
// touches a descriptor number the process may already have handed out again.
class FUdpSocket
{
public:
    // Binds to Local (port 0 picks an ephemeral port). Throws GravikNetException
    // with the system's reason when the socket cannot be made or bound.
    explicit FUdpSocket(const FIpEndpoint& Local);
    virtual ~FUdpSocket();
    FUdpSocket(const FUdpSocket&) = delete;
    FUdpSocket& operator=(const FUdpSocket&) = delete;

    // The endpoint the socket is bound to, with the port the system chose.
    const FIpEndpoint& GetLocalEndpoint() const { return LocalEndpoint; }

    // Waits until a datagram is there, the wait is cancelled or the socket is
    // closed. Bytes beyond Buffer's size are cut off, but Size tells the real
    // length so the caller can refuse oversized datagrams.
    virtual FUdpReceiveResult Receive(std::span<uint8_t> Buffer);

    // Sends Data to To in one datagram. Returns false (and the error) when the
    // system refused it or the socket is closed; UDP makes no promise anyway.
    bool SendTo(std::span<const uint8_t> Data, const FIpEndpoint& To, FSocketError* OutError = nullptr);

    // Wakes a pending or the next Receive with Cancelled (once per call).
    void CancelWait();
    // Marks the socket closed and wakes the waiter; later sends fail and later
    // receives report Closed at once.
    void Close();
    bool IsClosed() const { return bClosed.load(std::memory_order_acquire); }

private:
    int Descriptor = -1;
    int WakeDescriptor = -1;
    FIpEndpoint LocalEndpoint;
    std::atomic<bool> bClosed{false};
};

} // namespace vorel
