// One benchmark-match tick as the match loop runs it (moves, world tick,
// acknowledgements) over N synthetic players on a listening loopback world,
// and the counting send every synthetic packet takes. The tick's cost is what
// the match ramp's budget judges; the send is paid per packet.

#include "Benchmark/BenchMatch.h"
#include "Benchmark/SyntheticConnection.h"
#include "Benchmark/SyntheticPlayer.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Net/Packets/PacketTraits.h"
#include "World/GameInstance.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace vorel;

struct FMatchTickBenchWorld
{
    std::unique_ptr<UWorld> World = std::make_unique<UWorld>();
    std::vector<std::unique_ptr<SyntheticPlayer>> Players;

    explicit FMatchTickBenchWorld(int32_t Count)
    {
        Log::SetSilenced(true);
        World->Options = RErederIzuravi({{"AIRCRAFT_ENABLED", "0"}});
        World->SetGameInstance(std::make_unique<UGameInstance>());
        FUrl Url;
        Url.Map = BenchMatch::MapPath;
        Url.Host = "127.0.0.1";
        Url.Port = 0;
        World->SetGameMode(Url);
        World->InitializeActorsForPlay(Url, true);
        World->Listen();
        FBenchRandom Random(1);
        for (int32_t Index = 0; Index < Count; ++Index)
            if (auto Player = SyntheticPlayer::Join(*World, Index, Random)) Players.push_back(std::move(Player));
    }
    ~FMatchTickBenchWorld() { World->DisposeAsync().get(); }

    void Tick()
    {
        const float Delta = BenchMatch::TickSeconds;
        for (const auto& Player : Players) Player->Move(*World, Delta);
        World->Tick(Delta);
        for (const auto& Player : Players) Player->AcknowledgeEverythingSent();
    }
};

void BM_BenchMatchTick(benchmark::State& State)
{
    FMatchTickBenchWorld Match(static_cast<int32_t>(State.range(0)));
    for (int Warm = 0; Warm < 30; ++Warm) Match.Tick();
    for (auto _ : State) Match.Tick();
    State.counters["players"] = static_cast<double>(Match.Players.size());
}
BENCHMARK(BM_BenchMatchTick)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// A 200-byte packet through a synthetic connection's chain and counters;
// every eighth one is also copied into the sample queue.
void BM_SyntheticConnectionSend(benchmark::State& State)
{
    FMatchTickBenchWorld Match(1);
    SyntheticConnection& Connection = *Match.Players.front()->Connection;
    std::vector<uint8_t> Packet(200);
    for (size_t I = 0; I < Packet.size(); ++I) Packet[I] = static_cast<uint8_t>(I * 7);
    FOutPacketTraits Traits;
    for (auto _ : State) Connection.LowLevelSend(Packet, static_cast<int64_t>(Packet.size()) * 8, Traits);
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Packet.size()));
}
BENCHMARK(BM_SyntheticConnectionSend);

} // namespace
