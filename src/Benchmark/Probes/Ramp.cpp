#include "Benchmark/Probes/Ramp.h"

#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/RecordText.h"

#include <boost/asio/co_spawn.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <memory>
#include <thread>

namespace vorel
{

namespace
{
int64_t RampTicksSince(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
               std::chrono::steady_clock::now() - Start)
        .count();
}

bool RampSameReal(double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); }

void RampBookFailure(Ramp::StepState& State, const std::optional<std::string>& Error)
{
    State.Failed.fetch_add(1);
    std::lock_guard Guard(State.FirstErrorLock);
    if (!State.FirstError) State.FirstError = Error.value_or("failed");
}

bool RampStepIsOver(const Ramp::StepState& State)
{
    return RampTicksSince(State.Started) >= State.DurationTicks || State.Cancellation.stop_requested();
}

// A call that threw one of the kinds a request may meet counts as a failed
// call with the failure's text; any other kind passes on and ends the worker.
Outcome RampFailedCall(std::exception_ptr Failure)
{
    try
    {
        std::rethrow_exception(Failure);
    }
    catch (const FHttpRequestException& Failed)
    {
        return Outcome{false, 0, HttpBench::FailureText(Failed)};
    }
    catch (const FHttpIoException& Failed)
    {
        return Outcome{false, 0, HttpBench::FailureText(Failed)};
    }
    catch (const FHttpTimeoutException& Failed)
    {
        return Outcome{false, 0, HttpBench::FailureText(Failed)};
    }
    catch (const FOperationCanceled& Failed)
    {
        return Outcome{false, 0, std::string(Failed.what())};
    }
}

// Books one call; false when Ctrl+C cut it off, which ends its worker: such a
// call says nothing about the back end, so it is neither a success nor an
// error of the step.
bool RampBookCall(Ramp::StepState& State, const Outcome& Result, std::chrono::steady_clock::time_point Start)
{
    if (!Result.Ok && State.Cancellation.stop_requested()) return false;
    if (Result.Ok)
    {
        State.Succeeded.fetch_add(1);
        State.TotalBytes.fetch_add(Result.Bytes);
        State.Latencies.Record(RampTicksSince(Start));
    }
    else
        RampBookFailure(State, Result.Error);
    return true;
}

// Every worker a coroutine on the pool's threads, worker w on thread w modulo
// their count, beside the connections it sends on; returns when all ended.
void RampRunPooledWorkers(Ramp::StepState& State, int32_t Workers, FHttpClient& Pool,
                          std::vector<std::exception_ptr>& Errors)
{
    if (Workers == 0) return;
    struct FEnd
    {
        std::atomic<int32_t> Running;
        std::promise<void> AllEnded;
    };
    auto End = std::make_shared<FEnd>();
    End->Running = Workers;
    std::future<void> AllEnded = End->AllEnded.get_future();
    const int32_t Threads = Pool.ThreadCount();
    for (int32_t Worker = 0; Worker < Workers; ++Worker)
        boost::asio::co_spawn(Pool.Executor(Worker % Threads), Ramp::RunWorkerAsync(State, Worker),
                              [End, &Errors, Worker](std::exception_ptr Failure) {
                                  Errors[static_cast<size_t>(Worker)] = Failure;
                                  if (End->Running.fetch_sub(1) == 1) End->AllEnded.set_value();
                              });
    AllEnded.wait();
}
} // namespace

bool Ramp::StepResult::operator==(const StepResult& Other) const
{
    const bool bSameCpu = ServerCpu.has_value() == Other.ServerCpu.has_value() &&
                          (!ServerCpu || RampSameReal(*ServerCpu, *Other.ServerCpu));
    return RampSameReal(PerSecond, Other.PerSecond) && RampSameReal(P50, Other.P50) && RampSameReal(P99, Other.P99) &&
           RampSameReal(ErrorPercent, Other.ErrorPercent) && RampSameReal(Mbps, Other.Mbps) && bSameCpu &&
           FirstError == Other.FirstError;
}

std::string Ramp::StepResult::ToString() const
{
    return fmt::format("StepResult {{ PerSecond = {}, P50 = {}, P99 = {}, ErrorPercent = {}, Mbps = {}, ServerCpu = {}, "
                       "FirstError = {} }}",
                       RecordText::Double(PerSecond), RecordText::Double(P50), RecordText::Double(P99),
                       RecordText::Double(ErrorPercent), RecordText::Double(Mbps),
                       ServerCpu ? RecordText::Double(*ServerCpu) : std::string(), FirstError.value_or(""));
}

void Ramp::RunWorker(StepState& State, int32_t Worker)
{
    for (int64_t Call = 0; !RampStepIsOver(State); ++Call)
    {
        const auto Start = std::chrono::steady_clock::now();
        Outcome Result;
        try
        {
            Result = (*State.Kind)(Worker, Call, State.Cancellation);
        }
        catch (...)
        {
            Result = RampFailedCall(std::current_exception());
        }
        if (!RampBookCall(State, Result, Start)) return;
    }
}

boost::asio::awaitable<void> Ramp::RunWorkerAsync(StepState& State, int32_t Worker)
{
    for (int64_t Call = 0; !RampStepIsOver(State); ++Call)
    {
        const auto Start = std::chrono::steady_clock::now();
        Outcome Result;
        std::exception_ptr Failure;
        try
        {
            // Made apart from the co_await: g++ 12 destroys the by-value
            // arguments of a coroutine called inside a co_await twice.
            auto Request = State.Kind->Start(Worker, Call, State.Cancellation);
            Result = co_await std::move(Request);
        }
        catch (...)
        {
            Failure = std::current_exception();
        }
        if (Failure) Result = RampFailedCall(Failure);
        if (!RampBookCall(State, Result, Start)) co_return;
    }
}

Ramp::StepResult Ramp::RunStep(const Context& Ramped, int32_t Concurrency, const FRequest& Request, std::stop_token Cancel)
{
    if (Cancel.stop_requested()) throw FOperationCanceled();
    StepState State;
    State.Kind = &Request;
    State.Cancellation = Cancel;
    State.DurationTicks = static_cast<int64_t>(std::trunc(Ramped.Settings.StepDuration.count() * 1e7));

    const std::optional<ServerStats::Snapshot> Before = ServerStats::ReadAsync(Ramped.Stats, Cancel);

    const int32_t Workers = std::max(Concurrency, 0);
    std::vector<std::exception_ptr> Errors(static_cast<size_t>(Workers));
    State.Started = std::chrono::steady_clock::now();
    if (Request.IsAsync())
        RampRunPooledWorkers(State, Workers, *Request.Pool(), Errors);
    else
    {
        // A blocking kind holds a thread per worker.
        std::vector<std::jthread> Threads;
        Threads.reserve(static_cast<size_t>(Workers));
        for (int32_t Worker = 0; Worker < Workers; ++Worker)
            Threads.emplace_back([&State, &Errors, Worker] {
                try
                {
                    RunWorker(State, Worker);
                }
                catch (...)
                {
                    Errors[static_cast<size_t>(Worker)] = std::current_exception();
                }
            });
    }
    const double Seconds = static_cast<double>(RampTicksSince(State.Started)) / 1e7;
    for (const std::exception_ptr& Error : Errors)
        if (Error) std::rethrow_exception(Error);

    // After Ctrl+C the step still gives its row; the back end's figures of a
    // cut-off step are not read.
    const std::optional<ServerStats::Snapshot> After =
        Cancel.stop_requested() ? std::nullopt : ServerStats::ReadAsync(Ramped.Stats, Cancel);

    const int64_t Succeeded = State.Succeeded.load();
    const int64_t Failed = State.Failed.load();
    StepResult Result;
    Result.PerSecond = Seconds > 0 ? static_cast<double>(Succeeded) / Seconds : 0.0;
    Result.P50 = State.Latencies.PercentileMs(50);
    Result.P99 = State.Latencies.PercentileMs(99);
    Result.ErrorPercent = Succeeded + Failed == 0 ? 100.0 : static_cast<double>(Failed) * 100.0 / static_cast<double>(Succeeded + Failed);
    Result.Mbps = Seconds > 0 ? static_cast<double>(State.TotalBytes.load()) * 8.0 / Seconds / 1e6 : 0.0;
    Result.ServerCpu = ServerStats::CpuPercent(Before, After);
    Result.FirstError = State.FirstError;
    return Result;
}

std::vector<int32_t> Ramp::Levels(bool bQuick, int32_t MaxConcurrency, int32_t Cap)
{
    static const std::vector<int32_t> QuickLevels = {1, 16, 64};
    static const std::vector<int32_t> FullLevels = {1, 4, 16, 64, 256, 1024};
    const int32_t Limit = std::min(MaxConcurrency, Cap);
    std::vector<int32_t> Levels;
    for (int32_t Level : bQuick ? QuickLevels : FullLevels)
        if (Level <= Limit) Levels.push_back(Level);
    return Levels;
}

std::string Ramp::StepLine(int32_t Level, const StepResult& Step)
{
    std::string Line = fmt::format("    {:>5} concurrent: {}/s, p50 {} ms, p99 {} ms, errors {}%", Level,
                                   Report::Format(Step.PerSecond), Report::Format(Step.P50), Report::Format(Step.P99),
                                   Report::Format(Step.ErrorPercent));
    if (Step.ServerCpu) Line += ", server CPU " + Report::Format(*Step.ServerCpu) + "%";
    return Line;
}

void Ramp::RunAsync(const Context& Ramped, const std::string& Key, const std::string& Title, const FRequest& Request,
                    std::stop_token Cancel, int32_t Cap)
{
    RunAsync(Ramped, Key, Title, Request, Cancel, Cap, &Ramp::RunStep);
}

void Ramp::RunAsync(const Context& Ramped, const std::string& Key, const std::string& Title, const FRequest& Request,
                    std::stop_token Cancel, int32_t Cap, const FStepRunner& RunOneStep)
{
    Report::Section& Section = *Ramped.Section;
    Report::WriteLine("  " + Title);
    Report::FTable& Table = Section.AddTable(
        Key, {"concurrency", "perSecond", "p50ms", "p99ms", "errorPercent", "mbpsDown", "serverCpuPercent"});

    std::optional<std::pair<double, double>> Best; // PerSecond, P99
    int32_t Stalls = 0;
    for (int32_t Level : Levels(Ramped.Settings.Quick, Ramped.Settings.MaxConcurrency, Cap))
    {
        const StepResult Step = RunOneStep(Ramped, Level, Request, Cancel);
        Table.Rows.push_back({Level, Step.PerSecond, Step.P50, Step.P99, Step.ErrorPercent, Step.Mbps, Step.ServerCpu});
        Report::WriteLine(StepLine(Level, Step));
        if (Step.FirstError)
            Section.Note(fmt::format("{} at {}: {}% failed - first: {}", Key, Level, Report::Format(Step.ErrorPercent),
                                     *Step.FirstError));
        if (Step.ErrorPercent > MaxErrorPercent || Step.P99 > MaxP99Ms) break;
        const bool bGained = !Best || Step.PerSecond > StallGain * Best->first;
        if (!Best || Step.PerSecond > Best->first) Best = std::make_pair(Step.PerSecond, Step.P99);
        Stalls = bGained ? 0 : Stalls + 1;
        if (Stalls >= 2) break;
    }
    if (Best)
    {
        Section.Add(Key + "MaxPerSecond", Best->first, "/s");
        Section.Add(Key + "P99AtMax", Best->second, "ms");
    }
    else
        Section.Note(Key + ": even one request at a time failed or took over a second.");
}

} // namespace vorel
