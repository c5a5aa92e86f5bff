#include "Benchmark/Probes/RelayRouteTable.h"
#include "Benchmark/Probes/Wire.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Every datagram the relay forwards costs one route lookup (after its header
// is read): at 5000 pairs that is 450,000 lookups a second over up to eight
// forwarding threads.
vorel::FRelayRouteTable RelayBenchFilledTable(int32_t Pairs)
{
    vorel::FRelayRouteTable Routes(Pairs);
    for (uint32_t Id = 0; Id < static_cast<uint32_t>(Pairs) * 2; ++Id)
        Routes.Register(Id, vorel::FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(10000 + Id % 50000)));
    return Routes;
}

void BM_RelayRoutePeerOf(benchmark::State& State)
{
    const auto Pairs = static_cast<int32_t>(State.range(0));
    const vorel::FRelayRouteTable Routes = RelayBenchFilledTable(Pairs);
    uint32_t Id = 0;
    const auto Slots = static_cast<uint32_t>(Pairs) * 2;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Routes.PeerOf(Id));
        Id = Id + 7919 < Slots ? Id + 7919 : (Id + 7919) % Slots; // strides the table like interleaved pairs
    }
}
BENCHMARK(BM_RelayRoutePeerOf)->Arg(25)->Arg(5000);

// The relay's whole per-datagram decision: read the header, find the peer.
void BM_RelayRouteForwardDecision(benchmark::State& State)
{
    const vorel::FRelayRouteTable Routes = RelayBenchFilledTable(5000);
    std::vector<uint8_t> Datagram(400, 0);
    vorel::Wire::Write(Datagram, vorel::EProbeKind::RelayData, 2 * 1234 + 1, 0);
    vorel::FProbeHeader Header;
    for (auto _ : State)
    {
        if (vorel::Wire::TryRead(Datagram, Header) &&
            Header.Kind != static_cast<uint8_t>(vorel::EProbeKind::RelayRegistration))
            benchmark::DoNotOptimize(Routes.PeerOf(Header.Id));
    }
}
BENCHMARK(BM_RelayRouteForwardDecision);

void BM_RelayRouteRegister(benchmark::State& State)
{
    vorel::FRelayRouteTable Routes(5000);
    const vorel::FIpEndpoint From = vorel::FIpEndpoint::V4(127, 0, 0, 1, 40000);
    uint32_t Id = 0;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Routes.Register(Id, From));
        Id = Id + 1 < 10000 ? Id + 1 : 0;
    }
}
BENCHMARK(BM_RelayRouteRegister);
} // namespace
