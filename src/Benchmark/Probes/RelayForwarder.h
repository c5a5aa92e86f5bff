#pragma once

#include "Benchmark/Probes/ProbeSocket.h"
#include "Benchmark/Probes/RelayRouteTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace vorel
{

// The relay of one relay step: relay sockets on 127.0.0.1, each served by a
// forwarding thread of its own, and the route table they share. A
// registration (kind 4) records its sender as its side of its pair; any other
// probe datagram goes out, byte for byte, from the socket it arrived on to
// the registered address of its pair's other side, or is dropped when that
// side has not registered.
//
// Stop (and the destructor) sets the stop request, wakes every blocked
// receive with shutdown(), joins every thread and only then closes the sockets.
class FRelayForwarder
{
public:
    // What one forwarding thread did; only that thread writes.
    struct FCounts
    {
        std::atomic<int64_t> Registrations{0};
        std::atomic<int64_t> Forwarded{0};
        std::atomic<int64_t> Unrouted{0};    // no registration of the other side
        std::atomic<int64_t> SendFailures{0};
    };

    // Sockets relay sockets (RelayBench::NewLoopbackSocket) with their
    // threads running; a route table for Pairs pairs. Throws when a socket
    // cannot be made, with what was made released.
    FRelayForwarder(int32_t Sockets, int32_t Pairs);
    ~FRelayForwarder();
    FRelayForwarder(const FRelayForwarder&) = delete;
    FRelayForwarder& operator=(const FRelayForwarder&) = delete;

    size_t SocketCount() const { return Endpoints.size(); }
    // The bound address of relay socket Index: where hosts and clients send.
    const FIpEndpoint& Endpoint(size_t Index) const { return Endpoints[Index]; }
    const FRelayRouteTable& Routes() const { return Table; }
    const FCounts& Counts(size_t Index) const { return *PerSocket[Index]; }

    void Stop();

private:
    void ForwardLoop(FProbeSocket& Socket, FCounts& Counts);

    FRelayRouteTable Table;
    std::vector<FProbeSocket> Sockets;
    std::vector<FIpEndpoint> Endpoints;
    std::vector<std::unique_ptr<FCounts>> PerSocket;
    std::atomic<bool> bStop{false};
    std::vector<std::jthread> Threads;
};

} // namespace vorel
