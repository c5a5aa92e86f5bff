// One step of the match-capacity ramp at a fixed count of 100-player matches
// side by side, as `matches` runs it (real match loops on their own timers,
// the process's one replication pool shared by every match's passes), but
// with a short window: a side-by-side figure near the machine's limit in
// seconds instead of the whole ramp. One iteration per count.

#include "Benchmark/BenchMatch.h"
#include "Benchmark/MatchBench.h"
#include "Benchmark/SystemInfo.h"
#include "Core/ErederIzuravi.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "GameModes/GameModeSettings.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace vorel;

void BM_MatchesSideBySide(benchmark::State& State)
{
    Log::SetSilenced(true);
    NetDebugLog::SetRepDefault(false);
    MatchBench::Settings Options;
    Options.PlayersPerMatch = 100;
    Options.Warmup = FTimeSpan(10);
    Options.Measure = FTimeSpan(5);
    // The ramp's own settings: the environment's, players on the warm-up island.
    const RErederIzuravi Server =
        RErederIzuravi::FromEnvironment(std::nullopt).With({{GameModeSettings::AircraftEnabled.Key(), "0"}});
    MatchBench::FRampCounters Counters;
    const auto Factory = [](const FBenchMatchSpec& Spec, const RErederIzuravi& Settings) -> std::unique_ptr<IBenchMatch>
    { return std::make_unique<BenchMatch>(Spec, Settings); };
    const int32_t Matches = static_cast<int32_t>(State.range(0));
    MatchBench::StepResult Step;
    for (auto _ : State)
        Step = MatchBench::RunStepAsync(Options, Server, Matches, Options.PlayersPerMatch, Factory, Counters);

    const double Cores = static_cast<double>(SystemInfo::LogicalCores());
    State.counters["ticks_per_sec"] = Step.TickRate;
    State.counters["p50_ms"] = Step.TickP50;
    State.counters["p95_ms"] = Step.TickP95;
    State.counters["p99_ms"] = Step.TickP99;
    State.counters["cpu_percent"] = Step.CpuPercent;
    // CPU of every thread per match tick, from the window's process CPU.
    State.counters["cpu_ms_per_tick"] =
        Step.TickRate > 0 ? Step.CpuPercent / 100.0 * Cores * 1000.0 / (Step.TickRate * Matches) : 0.0;
    State.counters["healthy"] = Step.Healthy(Options.BudgetMs, Options.TickSeconds) ? 1.0 : 0.0;
    State.counters["joined"] = Step.Joined;
    State.counters["cores"] = Cores;
    if (Step.Error) State.SetLabel(*Step.Error);
}
BENCHMARK(BM_MatchesSideBySide)->Arg(1)->Arg(6)->Arg(9)->Arg(13)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
