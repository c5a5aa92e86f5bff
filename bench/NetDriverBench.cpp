// Datagrams per second from a loopback socket through the receive loop into
// the driver's TickDispatch: the stateless path of unknown addresses (each
// datagram is answered with a restart request) and the path of an
// established connection (keep-alive packets with their header and acks).

#include "Core/Log.h"
#include "Net/IpNetDriver.h"
#include "Net/ReceiveThreadRunnable.h"
#include "Net/UdpSocket.h"
#include "World/World.h"

// The scripted test client speaks the client half of the protocol; the
// benchmark reuses it from the test kit rather than keep a second copy.
#include "TestKit/ScriptedClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

// The handshake chatter of every datagram is printed by the server; the
// benchmark measures the work, not the terminal.
struct FSilence
{
    FSilence() { Log::SetSilenced(true); }
    ~FSilence() { Log::SetSilenced(false); }
};

// Ticks the driver until Target datagrams have been queued and handed on.
bool DispatchUntil(UIpNetDriver& Driver, int64_t Target)
{
    FReceiveThreadRunnable& Runnable = Driver.GetReceiveRunnable();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (uint32_t Spin = 0; Runnable.GetReceivedCount() < Target || Runnable.GetQueuedCount() > 0; ++Spin)
    {
        Driver.TickDispatch(0.0f);
        // The clock is read rarely so that the spin measures the dispatch.
        if ((Spin & 1023) == 1023 && std::chrono::steady_clock::now() > Deadline) return false; // the kernel dropped some
    }
    return true;
}

constexpr int BatchSize = 64;

void BM_ReceiveLoopIntoTickDispatch_UnknownAddress(benchmark::State& State)
{
    FSilence Silence;
    // No datagram here gets past the handshake, so the world is never asked.
    UWorld World;
    UIpNetDriver Driver(FIpEndpoint::V4(127, 0, 0, 1, 0));
    Driver.Listen(World);
    FUdpSocket Sender(FIpEndpoint::V4(127, 0, 0, 1, 0));
    // A data packet of an unknown address: header bits, handshake bit 0.
    const std::vector<uint8_t> Datagram = {0x27};
    int64_t Target = 0;
    int64_t Lost = 0;
    for (auto _ : State)
    {
        for (int Index = 0; Index < BatchSize; ++Index) Sender.SendTo(Datagram, Driver.GetLocalAddr());
        Target += BatchSize;
        if (!DispatchUntil(Driver, Target))
        {
            Lost += Target - Driver.GetReceiveRunnable().GetReceivedCount();
            Target = Driver.GetReceiveRunnable().GetReceivedCount();
        }
    }
    State.SetItemsProcessed(Target);
    State.counters["lost"] = static_cast<double>(Lost);
    State.counters["queue_peak"] = static_cast<double>(Driver.GetReceiveRunnable().GetPeakQueuedCount());
    Driver.DisposeAsync();
}
BENCHMARK(BM_ReceiveLoopIntoTickDispatch_UnknownAddress)->UseRealTime();

void BM_ReceiveLoopIntoTickDispatch_Connection(benchmark::State& State)
{
    FSilence Silence;
    // Keep-alives carry no control message, so the world is never asked.
    UWorld HostWorld;
    HostWorld.Options = RErederIzuravi{};
    UIpNetDriver Driver(FIpEndpoint::V4(127, 0, 0, 1, 0));
    Driver.World = &HostWorld;
    Driver.Listen(HostWorld);
    test::FScriptedClient Client(Driver.GetLocalAddr());

    auto Pump = [&](auto&& Done) {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!Done() && std::chrono::steady_clock::now() < Deadline)
        {
            Driver.TickDispatch(0.001f);
            Driver.TickFlush(0.001f);
            Client.Poll();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return Done();
    };
    Pump([] { return false; }); // moves the driver clock off 0.0 before the challenge
    Client.SendInitialConnect();
    Pump([&] { return Client.HasChallenge(); });
    Client.SendChallengeResponse();
    if (!Pump([&] { return Client.IsAcknowledged(); }))
    {
        State.SkipWithError("handshake failed");
        return;
    }
    const int64_t Start = Driver.GetReceiveRunnable().GetReceivedCount();
    int64_t Target = Start;
    for (auto _ : State)
    {
        for (int Index = 0; Index < BatchSize; ++Index) Client.SendKeepAlive();
        Target += BatchSize;
        if (!DispatchUntil(Driver, Target)) Target = Driver.GetReceiveRunnable().GetReceivedCount();
    }
    State.SetItemsProcessed(Target - Start);
    State.counters["queue_peak"] = static_cast<double>(Driver.GetReceiveRunnable().GetPeakQueuedCount());
    Driver.DisposeAsync();
}
BENCHMARK(BM_ReceiveLoopIntoTickDispatch_Connection)->UseRealTime();

} // namespace
} // namespace vorel
