#pragma once

#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/LatencyHistogram.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/Report.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorel
{

// Ramps one kind of back-end request through steps of rising concurrency and
// keeps the best step within the error and latency limits.
class Ramp
{
public:
    // What every ramp and step of one run shares; nothing changes it.
    struct Context
    {
        Report::Section* Section = nullptr;
        ServerStats::BackEnd Stats;
        HttpBench::Settings Settings;
    };

    using FRequest = HttpBench::FOperation;

    struct StepResult
    {
        double PerSecond = 0;
        double P50 = 0; // ms, NaN without a success
        double P99 = 0; // ms, NaN without a success
        double ErrorPercent = 0;
        double Mbps = 0; // downstream
        std::optional<double> ServerCpu;
        std::optional<std::string> FirstError;

        // Reals by value: NaN equals NaN, 0 equals -0.
        bool operator==(const StepResult& Other) const;
        std::string ToString() const;
    };

    // Shared by one step and its workers.
    struct StepState
    {
        const FRequest* Kind = nullptr;
        FLatencyHistogram Latencies; // successful calls, 100 ns ticks
        std::mutex FirstErrorLock;
        std::optional<std::string> FirstError;
        std::chrono::steady_clock::time_point Started;
        std::atomic<int64_t> Succeeded{0};
        std::atomic<int64_t> TotalBytes{0};
        std::atomic<int64_t> Failed{0};
        std::stop_token Cancellation;
        int64_t DurationTicks = 0;
    };

    // Runs Concurrency workers to the step's deadline. Ends with
    // FOperationCanceled when cancelled before it starts, and with the error
    // of the lowest worker that met an error a request must not raise.
    static StepResult RunStep(const Context& Ramped, int32_t Concurrency, const FRequest& Request, std::stop_token Cancel);

    // One closed request loop of a step: a thread's, for a blocking kind,
    // and a coroutine on the kind's pool for a coroutine kind.
    static void RunWorker(StepState& State, int32_t Worker);
    static boost::asio::awaitable<void> RunWorkerAsync(StepState& State, int32_t Worker);

    using FStepRunner = std::function<StepResult(const Context&, int32_t, const FRequest&, std::stop_token)>;

    // The whole ramp of one kind into the context's section: table, console
    // lines, notes, and the best step's metrics or the closing note.
    static void RunAsync(const Context& Ramped, const std::string& Key, const std::string& Title, const FRequest& Request,
                         std::stop_token Cancel, int32_t Cap);
    static void RunAsync(const Context& Ramped, const std::string& Key, const std::string& Title, const FRequest& Request,
                         std::stop_token Cancel, int32_t Cap, const FStepRunner& RunOneStep);

    // The levels a ramp runs, in order.
    static std::vector<int32_t> Levels(bool bQuick, int32_t MaxConcurrency, int32_t Cap);
    // "   16 concurrent: ..., errors 0.00%[, server CPU 57.3%]".
    static std::string StepLine(int32_t Level, const StepResult& Step);

    // A step is kept while under these; the ramp stops after two steps in a
    // row that add no more than StallGain.
    static constexpr double MaxErrorPercent = 1.0;
    static constexpr double MaxP99Ms = 1000.0;
    static constexpr double StallGain = 1.1;
};

} // namespace vorel
