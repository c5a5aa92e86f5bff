#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/Packets/HandshakeDriver.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace vorel;

// A packet of game-like bytes, sent and received through the default chain.
void BM_HandlerChainOutgoingIncoming(benchmark::State& State)
{
    Log::SetSilenced(true);
    FConnectionHandlerChain Sender = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    FConnectionHandlerChain Receiver = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    const int Bits = static_cast<int>(State.range(0));
    std::vector<uint8_t> Packet((Bits + 7) / 8);
    std::mt19937 Random(7);
    for (uint8_t& B : Packet) B = static_cast<uint8_t>(Random() % 16); // compressible-ish
    std::vector<uint8_t> Wire(2048);
    FOutPacketTraits Traits;
    for (auto _ : State)
    {
        const ProcessedPacket Out = Sender.Handler->Outgoing_Internal(Packet, Bits, Traits, false, FIpEndpoint{});
        std::memcpy(Wire.data(), Out.Data.data(), Out.Data.size());
        FReceivedPacketView View{FIpEndpoint{}, {}, std::span<const uint8_t>(Wire.data(), Out.Data.size()),
                                 static_cast<int>(Out.Data.size()), static_cast<int>(Out.Data.size()) * 8};
        benchmark::DoNotOptimize(Receiver.Handler->Incoming_Internal(View));
        benchmark::DoNotOptimize(View.CountBits);
    }
    State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Packet.size()));
    Log::SetSilenced(false);
}
BENCHMARK(BM_HandlerChainOutgoingIncoming)->Arg(64)->Arg(1000)->Arg(8000);

// The driver side of the handshake without sockets: the send only counts.
class FCountingDriver final : public IHandshakeDriver
{
public:
    FCountingDriver() : Chain(InitConnectionlessHandler(this)) {}
    float GetElapsedTime() const override { return Time; }
    bool IsShutDown() const override { return false; }
    PacketHandler* GetConnectionlessHandler() override { return Chain.Handler.get(); }
    StatelessConnectHandlerComponent* GetStatelessConnectComponent() override { return Chain.StatelessConnectComponent; }
    void LowLevelSend(const FIpEndpoint& Address, std::span<const uint8_t> Data, int CountBits,
                      FOutPacketTraits& Traits) override
    {
        const ProcessedPacket Out = Chain.Handler->Outgoing_Internal(Data, CountBits, Traits, true, Address);
        ++Sends;
        LastSent.assign(Out.Data.begin(), Out.Data.end());
    }
    float Time = 1.0f;
    int64_t Sends = 0;
    std::vector<uint8_t> LastSent;
    FConnectionlessHandlerChain Chain;
};

// A client's challenge response checked end to end: parse, age and secret
// tests, the cookie recomputed, the acknowledgement built and sent.
void BM_HandshakeCookieCheck(benchmark::State& State)
{
    Log::SetSilenced(true);
    FCountingDriver Driver;
    const FIpEndpoint Client = FIpEndpoint::V4(127, 0, 0, 1, 7777);

    // The initial packet: header 1110, handshake 1, restart 0, secret 0,
    // timestamp 0.0, 20 cookie bytes, termination bit.
    std::vector<uint8_t> Initial(25, 0);
    Initial[0] = 0x17;
    Initial[24] = 0x80;
    FReceivedPacketView InitialView{Client, {}, Initial, 25, 200};
    Driver.Chain.Handler->IncomingConnectionless(InitialView);
    // The challenge, echoed unchanged, is the client's response.
    const std::vector<uint8_t> Response = Driver.LastSent;
    Driver.Time = 2.0f;
    for (auto _ : State)
    {
        FReceivedPacketView View{Client, {}, Response, 25, 200};
        benchmark::DoNotOptimize(Driver.Chain.Handler->IncomingConnectionless(View));
        Driver.Chain.StatelessConnectComponent->ResetChallengeData();
    }
    if (Driver.Sends != static_cast<int64_t>(State.iterations()) + 1) State.SkipWithError("responses were not acknowledged");
    Log::SetSilenced(false);
}
BENCHMARK(BM_HandshakeCookieCheck);

void BM_GenerateCookie(benchmark::State& State)
{
    FCountingDriver Driver;
    const FIpEndpoint Client = FIpEndpoint::V4(127, 0, 0, 1, 7777);
    float Time = 1.0f;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Driver.Chain.StatelessConnectComponent->GenerateCookie(Client, 0, Time));
        Time += 0.001f;
    }
}
BENCHMARK(BM_GenerateCookie);

} // namespace
