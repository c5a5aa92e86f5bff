#pragma once

#include "Benchmark/BenchMatch.h"
#include "Benchmark/RecordText.h"
#include "Benchmark/Report.h"
#include "Core/ErederIzuravi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorel
{

// Per-player traffic: what the match ramp measured, and what the UDP and relay
// probes derive their packet rate and size from.
struct FPlayerTraffic
{
    double PacketsPerSecond = 60;
    double BytesPerPacket = 400;

    bool operator==(const FPlayerTraffic&) const = default;
    std::string ToString() const;
};

// The match-capacity ramp: how many synthetic players one match world carries
// within the tick budget, and how many matches of that size fit side by side.
// Each step starts its matches at once, lets them warm up, measures a fixed
// window, stops them and judges the step.
class MatchBench
{
public:
    struct Settings
    {
        int32_t PlayersPerMatch = 100;
        int32_t MaxMatches = 64;
        FTimeSpan Warmup{10};
        FTimeSpan Measure{15};
        double BudgetMs = 1000.0 / 60.0;
        int32_t PortBase = 31000;
        bool FullMatch = false;
        bool Quick = false;
        // Seconds per world tick, 1 / tick rate.
        float TickSeconds = BenchMatchDefaultTickSeconds;
        // Synthetic players stand still, or circle points spread over the map.
        bool Idle = false;
        bool Spread = false;

        bool operator==(const Settings&) const = default;
        std::string ToString() const;
    };

    struct StepResult
    {
        int32_t Matches = 0;
        int32_t PlayersPerMatch = 0;
        int32_t Joined = 0;
        double TickP50 = 0;
        double TickP95 = 0;
        double TickP99 = 0;
        double TickMax = 0;
        double TickRate = 0;
        double CpuPercent = 0;
        double MemoryMiB = 0;
        double StartupMs = 0;
        double OutMbps = 0;
        double KbpsPerPlayer = 0;
        double PacketsPerPlayer = 0;
        // Floor-loot pickups spawned per match since it started (not a column).
        double PickupsPerMatch = 0;
        // Foraged items lying per match once placed (not a column).
        double ForagedPerMatch = 0;
        int32_t Dropped = 0;
        std::optional<std::string> Error;

        // No error, nobody dropped, every player joined, the p95 tick within
        // the budget (NaN fails) and at least 95% of the tick rate (one tick
        // per TickSeconds) kept.
        bool Healthy(double BudgetMs, float TickSeconds) const;
        // The 16 values under Columns, in their order.
        std::vector<FReportValue> Row() const;

        // Value equality; NaN tick figures compare equal to NaN.
        bool operator==(const StepResult& Other) const;
        std::string ToString() const;
    };

    // Makes one match of a step (tests give matches that only pretend).
    using FMatchFactory =
        std::function<std::unique_ptr<IBenchMatch>(const FBenchMatchSpec& Spec, const RErederIzuravi& ServerSettings)>;

    // Runs one step (tests of the front end replace the real one).
    using FStepRunner = std::function<StepResult(const Settings& Options, const RErederIzuravi& ServerSettings,
                                                 int32_t Matches, int32_t PlayersPerMatch)>;

    // What a ramp hands out as it starts matches: ports cycle through
    // PortBase .. PortBase + 1999, player indices never repeat.
    struct FRampCounters
    {
        int32_t MatchesStarted = 0;
        int32_t NextPlayerIndex = 0;
    };

    // Runs the whole ramp into the section "matches" over real matches, or
    // over the steps of Steps when it is given (tests of the front end);
    // returns when it is done, with the per-player traffic of the ramp's
    // reference step when it measured one. Ctrl+C does not stop it.
    static std::optional<FPlayerTraffic> RunAsync(Report& Target, const Settings& Options,
                                                  const FStepRunner& Steps = {});
    // The same over matches from Factory, with the given server settings.
    static std::optional<FPlayerTraffic> RunAsync(Report& Target, const Settings& Options,
                                                  const RErederIzuravi& ServerSettings, const FMatchFactory& Factory);
    // The ramp's plan and judgement over steps from Step.
    static std::optional<FPlayerTraffic> RunRamp(Report& Target, const Settings& Options,
                                                 const RErederIzuravi& ServerSettings, const FStepRunner& Step);

    // One step: Matches matches of PlayersPerMatch players each, side by
    // side, their ports and players taken from Counters.
    static StepResult RunStepAsync(const Settings& Options, const RErederIzuravi& ServerSettings, int32_t Matches,
                                   int32_t PlayersPerMatch, const FMatchFactory& Factory, FRampCounters& Counters);

    static void PrintProgress(const StepResult& Step, const Settings& Options);
    // Why nothing was sent, when nothing was: refused packets, else no packet at all.
    static std::optional<std::string> NothingSent(std::span<const IBenchMatch* const> Matches);

    // The player counts of the one-match ramp, and the side-by-side match counts.
    static std::vector<int32_t> PlayerSteps(int32_t PlayersPerMatch, bool bQuick);
    static std::vector<int32_t> MatchCounts(int32_t MaxMatches);

    static const std::vector<std::string>& Columns();

    // What the process has used: CPU seconds over all threads, resident MiB.
    // The resident memory is read once the allocator has given the kernel
    // back what it holds free (the pages of freed blocks in every arena):
    // what a step's matches hold, not what earlier steps and disposed
    // matches left behind in arenas whose number the threads' timing decides.
    static double ProcessCpuSeconds();
    static double WorkingSetMiB();
    // Loads what every match of the process shares and loads only once (the
    // map's collision data and bakes, the packet coder's tables, the
    // replication layouts, the content tables): one short match of a few
    // players on an ephemeral loopback port, disposed. The ramp does it
    // before it reads its baseline, so that memoryPerMatch is what each
    // match adds, whichever step is the best one.
    static void LoadSharedTables(const RErederIzuravi& ServerSettings, const Settings& Options);
};

} // namespace vorel
