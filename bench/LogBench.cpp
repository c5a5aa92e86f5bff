#include "Core/Log.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_SilencedLogFormat(benchmark::State& State)
{
    vorel::Log::SetSilenced(true);
    for (auto _ : State) vorel::Log::Format("value {}", 42);
    vorel::Log::SetSilenced(false);
}
BENCHMARK(BM_SilencedLogFormat);
} // namespace
