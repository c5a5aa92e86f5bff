#include "Benchmark/Probes/RelayForwarder.h"

#include "Benchmark/Probes/RelayBench.h"
#include "Benchmark/Probes/Wire.h"

#include <algorithm>
#include <array>

namespace vorel
{

namespace
{
constexpr size_t RelayForwardBufferBytes = 2048;
} // namespace

FRelayForwarder::FRelayForwarder(int32_t SocketCount, int32_t Pairs) : Table(Pairs)
{
    const auto Count = static_cast<size_t>(std::max(SocketCount, 1));
    try
    {
        Sockets.reserve(Count);
        for (size_t I = 0; I < Count; ++I)
        {
            Sockets.push_back(RelayBench::NewLoopbackSocket());
            Endpoints.push_back(Sockets.back().LocalEndpoint());
            PerSocket.push_back(std::make_unique<FCounts>());
        }
        Threads.reserve(Count);
        for (size_t I = 0; I < Count; ++I)
            Threads.emplace_back([this, I] { ForwardLoop(Sockets[I], *PerSocket[I]); });
    }
    catch (...)
    {
        Stop();
        throw;
    }
}

FRelayForwarder::~FRelayForwarder() { Stop(); }

void FRelayForwarder::Stop()
{
    bStop.store(true, std::memory_order_release);
    for (FProbeSocket& Socket : Sockets) Socket.Shutdown();
    Threads.clear();
    Sockets.clear();
}

void FRelayForwarder::ForwardLoop(FProbeSocket& Socket, FCounts& Counts)
{
    // One buffer for every datagram of this thread; the relay reads only the
    // kind and the id, and sends what it received unchanged.
    std::array<uint8_t, RelayForwardBufferBytes> Buffer{};
    FProbeHeader Header;
    while (!bStop.load(std::memory_order_acquire))
    {
        const FProbeReceived Got = Socket.Receive(Buffer);
        if (Got.Status == EProbeReceive::Closed) return;
        if (Got.Status != EProbeReceive::Datagram) continue;
        const std::span<const uint8_t> Datagram(Buffer.data(), std::min(Got.Size, Buffer.size()));
        if (!Wire::TryRead(Datagram, Header)) continue;
        if (Header.Kind == static_cast<uint8_t>(EProbeKind::RelayRegistration))
        {
            if (Table.Register(Header.Id, Got.Sender))
                Counts.Registrations.store(Counts.Registrations.load(std::memory_order_relaxed) + 1,
                                           std::memory_order_relaxed);
            continue;
        }
        const std::optional<FIpEndpoint> Peer = Table.PeerOf(Header.Id);
        std::atomic<int64_t>& Count = !Peer ? Counts.Unrouted
                                      : Socket.SendTo(Datagram, *Peer) ? Counts.Forwarded
                                                                       : Counts.SendFailures;
        Count.store(Count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
}

} // namespace vorel
