#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/Packets/HandshakeDriver.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"
#include "Net/Packets/ZenthHandlerComponent.h"
#include "SyntheticPackets.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace
{
using namespace vorel;

const FPacketCorpus& BenchCorpus()
{
    static const FPacketCorpus Corpus =
        SyntheticPackets::Generate({.Seed = 21, .ServerPackets = 512, .ClientPackets = 512});
    return Corpus;
}

// A server packet out through the default chain (Zenth, AES, handshake
// framing, termination bit), with the coder the process set up.
void BM_HandlerChainOutgoing(benchmark::State& State)
{
    Log::SetSilenced(true);
    FConnectionHandlerChain Chain = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    const auto& Packets = BenchCorpus().ServerToClient;
    FOutPacketTraits Traits;
    size_t I = 0;
    int64_t Bytes = 0;
    for (auto _ : State)
    {
        const std::vector<uint8_t>& Packet = Packets[I++ % Packets.size()];
        const ProcessedPacket Out =
            Chain.Handler->Outgoing_Internal(Packet, static_cast<int>(Packet.size()) * 8, Traits, false, FIpEndpoint{});
        benchmark::DoNotOptimize(Out.Data.data());
        Bytes += static_cast<int64_t>(Packet.size());
    }
    State.SetBytesProcessed(Bytes);
    State.SetLabel(ZenthHandlerComponent::EncoderKind());
    Log::SetSilenced(false);
}
BENCHMARK(BM_HandlerChainOutgoing);

// A client packet in through the default chain. The packets were framed
// by a client-side chain whose Zenth layer compresses with the model of what
// clients send.
void BM_HandlerChainIncoming(benchmark::State& State)
{
    Log::SetSilenced(true);
    const RErederIzuravi Forced{{"ZENTH_MANAGED", "1"}};
    FZenthSetupSources Sources = FZenthSetupSources::ForProcess();
    Sources.Settings = &Forced;
    Sources.LoadManagedModel = [](const std::filesystem::path& Folder, const std::string& Name) {
        return ZenthDataFiles::LoadManagedModel(Folder, Name == ZenthDataFiles::ClientDictionaryName
                                                            ? ZenthDataFiles::ServerDictionaryName
                                                            : ZenthDataFiles::ClientDictionaryName);
    };
    const auto ClientCoders = FZenthCoders::Build(Sources);
    FConnectionHandlerChain Client = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    static_cast<ZenthHandlerComponent&>(*Client.Handler->GetComponents()[0]).UseCoders(*ClientCoders);
    std::vector<std::vector<uint8_t>> Wire;
    FOutPacketTraits Traits;
    for (const std::vector<uint8_t>& Packet : BenchCorpus().ClientToServer)
    {
        const ProcessedPacket Out =
            Client.Handler->Outgoing_Internal(Packet, static_cast<int>(Packet.size()) * 8, Traits, false, FIpEndpoint{});
        Wire.emplace_back(Out.Data.begin(), Out.Data.end());
    }

    FConnectionHandlerChain Server = InitConnectionHandler(RErederIzuravi{}, nullptr, nullptr);
    size_t I = 0;
    int64_t Bytes = 0;
    for (auto _ : State)
    {
        const std::vector<uint8_t>& Datagram = Wire[I++ % Wire.size()];
        FReceivedPacketView View{FIpEndpoint{}, {}, Datagram, static_cast<int>(Datagram.size()),
                                 static_cast<int>(Datagram.size()) * 8};
        if (!Server.Handler->Incoming_Internal(View)) State.SkipWithError("a client packet was refused");
        Bytes += View.CountBytes;
    }
    State.SetBytesProcessed(Bytes);
    State.SetLabel(ZenthHandlerComponent::DecoderKind());
    Log::SetSilenced(false);
}
BENCHMARK(BM_HandlerChainIncoming);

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
