#include "Benchmark/Probes/Wire.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// The UDP probe's senders stamp every datagram and its receivers read every
// echo: both run hundreds of thousands of times per second.
void BM_WireWrite(benchmark::State& State)
{
    std::vector<uint8_t> Buffer(400, 0);
    uint32_t Sequence = 0;
    for (auto _ : State)
    {
        vorel::Wire::Write(Buffer, vorel::EProbeKind::EchoRequest, 1, Sequence++);
        benchmark::DoNotOptimize(Buffer.data());
    }
}
BENCHMARK(BM_WireWrite);

void BM_WireTryRead(benchmark::State& State)
{
    std::vector<uint8_t> Buffer(400, 0);
    vorel::Wire::Write(Buffer, vorel::EProbeKind::EchoReply, 1, 7);
    vorel::FProbeHeader Header;
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(vorel::Wire::TryRead(Buffer, Header));
        benchmark::DoNotOptimize(Header);
    }
}
BENCHMARK(BM_WireTryRead);
} // namespace
