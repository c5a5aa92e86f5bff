// Zenth network-1 encode and decode speed (MB/s of raw packet bytes, one
// thread) and compression ratio on packets the models were not trained on:
// for the server model, those of the held-out benchmark match that retraining
// writes beside the tests; for the client model, a synthetic match. Counters: MB/s as bytes_per_second, Ratio = bytes sent
// (compressed, or raw when coding does not pay) / raw bytes. The second
// argument limits the run to the first N packets: 64 packets keep the tables
// they touch in cache, which shows the coder's own cost apart from the cache
// misses that coding a whole match against a 4 MB model pays.

#include "Net/Packets/Zenth/ZenthDataFiles.h"
#include "Net/Packets/Zenth/ZenthNativeLibrary.h"
#include "Net/Packets/Zenth/ZenthNetwork1Decoder.h"
#include "Net/Packets/Zenth/ZenthNetwork1Encoder.h"

#include "PacketCapture.h"
#include "SyntheticPackets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
using namespace vorel;

struct FZenthBenchData
{
    std::unique_ptr<ZenthNetwork1Model> Model;
    std::vector<std::vector<uint8_t>> Packets;
    std::vector<std::vector<uint8_t>> Blocks; // empty: sent raw
    size_t RawBytes = 0, SentBytes = 0;
};

const FZenthBenchData& Data(bool bServer)
{
    static const auto Make = [](bool bServer)
    {
        FZenthBenchData D;
        const std::string Name = bServer ? ZenthDataFiles::ServerDictionaryName : ZenthDataFiles::ClientDictionaryName;
        D.Model = ZenthDataFiles::LoadManagedModel(ZenthDataFiles::DefaultFolder(), Name);
        if (bServer)
            D.Packets = PacketCapture::Read(ZenthNativeLibrary::ProgramFolder() / "TestFixtures" / "zenth" /
                                            "HeldOutMatch.zpk")
                            .ServerToClient;
        else
            D.Packets = SyntheticPackets::Generate({.Seed = 2, .ServerPackets = 10000, .ClientPackets = 10000})
                            .ClientToServer;
        const ZenthNetwork1Encoder Encoder(*D.Model);
        for (const auto& P : D.Packets)
        {
            std::vector<uint8_t> Block(P.size() + 5);
            const int Length = Encoder.Encode(P.data(), static_cast<int>(P.size()), Block.data(), static_cast<int>(P.size()));
            Block.resize(Length > 0 ? static_cast<size_t>(Length) + 5 : 0);
            D.RawBytes += P.size();
            D.SentBytes += Length > 0 ? static_cast<size_t>(Length) : P.size();
            D.Blocks.push_back(std::move(Block));
        }
        return D;
    };
    static const FZenthBenchData Server = Make(true);
    static const FZenthBenchData Client = Make(false);
    return bServer ? Server : Client;
}

void BM_ZenthEncode(benchmark::State& State)
{
    const FZenthBenchData& D = Data(State.range(0) != 0);
    const ZenthNetwork1Encoder Encoder(*D.Model);
    std::vector<uint8_t> Out(2048);
    const size_t Count = std::min<size_t>(D.Packets.size(), static_cast<size_t>(State.range(1)));
    size_t Bytes = 0;
    for (size_t I = 0; I < Count; ++I) Bytes += D.Packets[I].size();
    for (auto _ : State)
    {
        for (size_t I = 0; I < Count; ++I)
        {
            const auto& P = D.Packets[I];
            benchmark::DoNotOptimize(Encoder.Encode(P.data(), static_cast<int>(P.size()), Out.data(), 2048));
        }
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Bytes));
    State.counters["Ratio"] = static_cast<double>(D.SentBytes) / static_cast<double>(D.RawBytes);
    State.counters["Packets"] = static_cast<double>(D.Packets.size());
    State.SetLabel(State.range(0) ? "server packets" : "client packets");
}
BENCHMARK(BM_ZenthEncode)->Args({1, 10000})->Args({0, 10000})->Args({1, 64})->Args({0, 64})->Unit(benchmark::kMicrosecond);

// The server's packets as a busy server codes them: between two packets other
// work sweeps State.range(0) MiB through the caches, so the model's tables
// come mostly from memory, as they do between the connections of a match tick.
// Only the coding is timed.
void BM_ZenthEncodeCold(benchmark::State& State)
{
    const FZenthBenchData& D = Data(true);
    const ZenthNetwork1Encoder Encoder(*D.Model);
    std::vector<uint8_t> Out(2048);
    std::vector<uint8_t> OtherWork(static_cast<size_t>(State.range(0)) << 20, 1);
    size_t Next = 0, Bytes = 0;
    for (auto _ : State)
    {
        for (size_t I = 0; I < OtherWork.size(); I += 64) OtherWork[(I * 7919) % OtherWork.size()] += 1;
        benchmark::DoNotOptimize(OtherWork.data());
        const auto& P = D.Packets[Next++ % D.Packets.size()];
        const auto Start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Encoder.Encode(P.data(), static_cast<int>(P.size()), Out.data(), 2048));
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
        Bytes += P.size();
    }
    State.SetBytesProcessed(static_cast<int64_t>(Bytes));
    State.SetLabel("server packets, one per iteration");
}
BENCHMARK(BM_ZenthEncodeCold)->Arg(8)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ZenthDecode(benchmark::State& State)
{
    const FZenthBenchData& D = Data(State.range(0) != 0);
    const ZenthNetwork1Decoder Decoder(*D.Model);
    std::vector<uint8_t> Out(2048);
    const size_t Count = std::min<size_t>(D.Packets.size(), static_cast<size_t>(State.range(1)));
    size_t Decoded = 0;
    for (size_t I = 0; I < Count; ++I) Decoded += D.Blocks[I].empty() ? 0 : D.Packets[I].size();
    for (auto _ : State)
    {
        for (size_t I = 0; I < Count; ++I)
        {
            const auto& B = D.Blocks[I];
            if (B.empty()) continue;
            const int Length = static_cast<int>(B.size()) - 5;
            benchmark::DoNotOptimize(Decoder.DecodeBlock(B.data(), Length + 5, Length, Out.data(),
                                                         static_cast<int>(D.Packets[I].size())));
        }
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Decoded));
    State.counters["Ratio"] = static_cast<double>(D.SentBytes) / static_cast<double>(D.RawBytes);
    State.SetLabel(State.range(0) ? "server packets" : "client packets");
}
BENCHMARK(BM_ZenthDecode)->Args({1, 10000})->Args({0, 10000})->Args({1, 64})->Args({0, 64})->Unit(benchmark::kMicrosecond);

} // namespace
