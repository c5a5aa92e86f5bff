#include "Benchmark/Probes/Ramp.h"
#include "Benchmark/Probes/HttpClient.h"
#include "Benchmark/Samples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <thread>

namespace vorel
{
namespace
{
using namespace std::chrono_literals;

class FRampConsole
{
public:
    FRampConsole() : Previous(Report::Out()) { Report::SetOut(&Writer); }
    ~FRampConsole() { Report::SetOut(Previous); }
    std::string Text() const { return Writer.Text(); }

private:
    FConsoleWriter* Previous;
    FStringConsoleWriter Writer;
};

Ramp::Context RampTestContext(Report::Section& Section, bool bQuick = false, int32_t MaxConcurrency = 1024,
                              double Seconds = 0.05)
{
    Ramp::Context Context;
    Context.Section = &Section;
    Context.Settings.Quick = bQuick;
    Context.Settings.MaxConcurrency = MaxConcurrency;
    Context.Settings.StepDuration = FTimeSpan(Seconds);
    return Context;
}

Ramp::StepResult RampPassing(double PerSecond, double P99 = 5)
{
    return Ramp::StepResult{PerSecond, 1, P99, 0, 1, std::nullopt, std::nullopt};
}

TEST(Ramp, LevelsFollowQuickMaxAndCap)
{
    const int32_t NoCap = 2147483647;
    EXPECT_EQ(Ramp::Levels(true, 1024, NoCap), (std::vector<int32_t>{1, 16, 64}));
    EXPECT_EQ(Ramp::Levels(false, 1024, NoCap), (std::vector<int32_t>{1, 4, 16, 64, 256, 1024}));
    EXPECT_EQ(Ramp::Levels(false, 1024, 64), (std::vector<int32_t>{1, 4, 16, 64}));
    EXPECT_EQ(Ramp::Levels(false, 100, NoCap), (std::vector<int32_t>{1, 4, 16, 64}));
    EXPECT_EQ(Ramp::Levels(false, 10, NoCap), (std::vector<int32_t>{1, 4}));
    EXPECT_TRUE(Ramp::Levels(false, 0, NoCap).empty());
}

TEST(Ramp, StepLineAndValueForm)
{
    Ramp::StepResult Step{12345.6, 1.234, 12.5, 0, 3, 57.3, std::nullopt};
    EXPECT_EQ(Ramp::StepLine(16, Step),
              "       16 concurrent: 12346/s, p50 1.23 ms, p99 12.5 ms, errors 0.00%, server CPU 57.3%");
    Step.ServerCpu.reset();
    EXPECT_EQ(Ramp::StepLine(1024, Step), "     1024 concurrent: 12346/s, p50 1.23 ms, p99 12.5 ms, errors 0.00%");

    const Ramp::StepResult A{0.0, std::nan(""), std::nan(""), 100, 0, std::nullopt, "x"};
    const Ramp::StepResult B{-0.0, std::nan(""), std::nan(""), 100, 0, std::nullopt, "x"};
    EXPECT_EQ(A, B);
    Ramp::StepResult C = B;
    C.ServerCpu = 0.0;
    EXPECT_FALSE(A == C);
    C = B;
    C.FirstError = "";
    EXPECT_FALSE(A == C);
}

struct FRampCase
{
    const char* Name;
    std::vector<Ramp::StepResult> Steps; // one per level, in order
    size_t Rows;
    std::optional<std::pair<double, double>> Best;
    std::vector<std::string> Notes;
    bool bThrowAtLast = false;
};

TEST(Ramp, KeepAndStallRulesPickTheBestStep)
{
    Ramp::StepResult Failing{0, std::nan(""), std::nan(""), 100, 0, std::nullopt, "HTTP 500"};
    Ramp::StepResult Slow = RampPassing(50, 1000.5);
    Ramp::StepResult SomeErrors = RampPassing(900);
    SomeErrors.ErrorPercent = 2.5;
    SomeErrors.FirstError = "HTTP 503";
    Ramp::StepResult EdgeErrors = RampPassing(900);
    EdgeErrors.ErrorPercent = 1.0;
    EdgeErrors.FirstError = "HTTP 503";
    const std::vector<FRampCase> Cases = {
        {"gains stall after two small steps", {RampPassing(100), RampPassing(400), RampPassing(420), RampPassing(430, 9)}, 4,
         std::make_pair(430.0, 9.0), {}},
        {"best stays earlier", {RampPassing(100), RampPassing(400, 7), RampPassing(300), RampPassing(350)}, 4,
         std::make_pair(400.0, 7.0), {}},
        {"stall count resets",
         {RampPassing(100), RampPassing(105), RampPassing(200), RampPassing(205), RampPassing(210, 8), RampPassing(999)}, 5,
         std::make_pair(210.0, 8.0), {}},
        {"every step gains",
         {RampPassing(1), RampPassing(2), RampPassing(4), RampPassing(8), RampPassing(16), RampPassing(32, 3)}, 6,
         std::make_pair(32.0, 3.0), {}},
        {"first step fails", {Failing}, 1, std::nullopt,
         {"lightApi at 1: 100% failed - first: HTTP 500", "lightApi: even one request at a time failed or took over a second."}},
        {"first step slow", {Slow}, 1, std::nullopt, {"lightApi: even one request at a time failed or took over a second."}},
        {"errors end the ramp", {RampPassing(100), RampPassing(200), RampPassing(400), RampPassing(800), SomeErrors}, 5,
         std::make_pair(800.0, 5.0), {"lightApi at 256: 2.50% failed - first: HTTP 503"}},
        {"exactly 1% passes", {RampPassing(100), EdgeErrors}, 6, std::make_pair(6e6, 5.0),
         {"lightApi at 4: 1.00% failed - first: HTTP 503"}},
        {"a step that throws keeps the rows before",
         {RampPassing(100), RampPassing(200), RampPassing(400), RampPassing(800)}, 3, std::nullopt, {}, true},
    };
    for (const FRampCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Report Results;
        Report::Section& Section = Results.Begin("http", "t");
        FRampConsole Console;
        const Ramp::Context Context = RampTestContext(Section);
        std::vector<int32_t> Levels;
        auto Steps = Case.Steps;
        // Steps beyond the case's list keep gaining, so only the rules end it.
        auto Runner = [&](const Ramp::Context&, int32_t Level, const Ramp::FRequest&, std::stop_token) {
            Levels.push_back(Level);
            if (Case.bThrowAtLast && Levels.size() == Steps.size()) throw std::runtime_error("broken body");
            return Levels.size() <= Steps.size() ? Steps[Levels.size() - 1] : RampPassing(1e6 * Levels.size());
        };
        const Ramp::FRequest Request = [](int32_t, int64_t, std::stop_token) { return Outcome{true, 0, std::nullopt}; };
        if (Case.bThrowAtLast)
            EXPECT_THROW(Ramp::RunAsync(Context, "lightApi", "title", Request, {}, 2147483647, Runner), std::runtime_error);
        else
            Ramp::RunAsync(Context, "lightApi", "title", Request, {}, 2147483647, Runner);
        ASSERT_EQ(Section.Tables().size(), 1u);
        EXPECT_EQ(Section.Tables()[0].Name, "lightApi");
        EXPECT_EQ(Section.Tables()[0].Rows.size(), Case.Rows);
        EXPECT_EQ(Section.Notes(), Case.Notes);
        if (Case.Best)
        {
            ASSERT_EQ(Section.Metrics().size(), 2u);
            EXPECT_EQ(Section.Metrics()[0].Name, "lightApiMaxPerSecond");
            EXPECT_EQ(Section.Metrics()[0].Value, FReportValue(Case.Best->first));
            EXPECT_EQ(Section.Metrics()[1].Name, "lightApiP99AtMax");
            EXPECT_EQ(Section.Metrics()[1].Value, FReportValue(Case.Best->second));
            EXPECT_EQ(Section.Metrics()[1].Unit, std::optional<std::string>("ms"));
        }
        else
            EXPECT_TRUE(Section.Metrics().empty());
        EXPECT_EQ(Console.Text().rfind("  title\n", 0), 0u);
    }
}

TEST(Ramp, RowsHoldTheStepsFigures)
{
    Report Results;
    Report::Section& Section = Results.Begin("http", "t");
    FRampConsole Console;
    const Ramp::Context Context = RampTestContext(Section, true, 16);
    auto Runner = [](const Ramp::Context&, int32_t Level, const Ramp::FRequest&, std::stop_token) {
        return Ramp::StepResult{100.0 * Level, 1.5, 2.5, 0.5, 7, Level == 1 ? std::optional<double>(40) : std::nullopt,
                                "HTTP 502"};
    };
    Ramp::RunAsync(Context, "staticPage", "GET /", {}, {}, 2147483647, Runner);
    const Report::FTable& Table = Section.Tables()[0];
    EXPECT_EQ(Table.Columns, (std::vector<std::string>{"concurrency", "perSecond", "p50ms", "p99ms", "errorPercent",
                                                       "mbpsDown", "serverCpuPercent"}));
    ASSERT_EQ(Table.Rows.size(), 2u);
    EXPECT_EQ(Table.Rows[0], (std::vector<FReportValue>{1, 100.0, 1.5, 2.5, 0.5, 7.0, 40.0}));
    EXPECT_TRUE(Table.Rows[1][6].IsNone());
    EXPECT_EQ(Console.Text(), "  GET /\n"
                              "        1 concurrent: 100/s, p50 1.50 ms, p99 2.50 ms, errors 0.50%, server CPU 40.0%\n"
                              "  - staticPage at 1: 0.50% failed - first: HTTP 502\n"
                              "       16 concurrent: 1600/s, p50 1.50 ms, p99 2.50 ms, errors 0.50%\n"
                              "  - staticPage at 16: 0.50% failed - first: HTTP 502\n"
                              "  staticPageMaxPerSecond             1600 /s\n"
                              "  staticPageP99AtMax                 2.50 ms\n");
}

TEST(Ramp, NoLevelWithinTheLimitGivesTheNote)
{
    FRampConsole Console;
    Report Results;
    Report::Section& Section = Results.Begin("http", "t");
    Ramp::RunAsync(RampTestContext(Section, false, 0), "lightApi", "title", {}, {}, 2147483647);
    EXPECT_TRUE(Section.Tables()[0].Rows.empty());
    EXPECT_EQ(Section.Notes(), (std::vector<std::string>{"lightApi: even one request at a time failed or took over a second."}));
}

// Long enough that every worker of a step gets many calls in even when a
// loaded machine leaves a thread waiting for the CPU.
constexpr double RampStepTestSeconds = 0.3;

TEST(RampStep, CountsSuccessesFailuresBytesAndTheFirstError)
{
    Report Results;
    Report::Section& Section = Results.Begin("http", "t");
    const Ramp::Context Context = RampTestContext(Section, false, 1024, RampStepTestSeconds);
    std::mutex Lock;
    std::set<std::pair<int32_t, int64_t>> Calls;
    const Ramp::FRequest Request = [&](int32_t Worker, int64_t Call, std::stop_token) {
        {
            std::lock_guard Guard(Lock);
            Calls.insert({Worker, Call});
        }
        std::this_thread::sleep_for(1ms);
        if (Worker == 0 && Call == 0) return Outcome{false, 1234, "HTTP 500"};
        if (Worker == 0 && Call == 1) return Outcome{false, 0, "HTTP 503"};
        if (Worker == 1) return Outcome{false, 0, std::nullopt};
        return Outcome{true, 100, std::nullopt};
    };
    const Ramp::StepResult Step = Ramp::RunStep(Context, 4, Request, {});
    ASSERT_TRUE(Step.FirstError.has_value());
    EXPECT_TRUE(*Step.FirstError == "failed" || Step.FirstError->substr(0, 5) == "HTTP ") << *Step.FirstError;
    EXPECT_GT(Step.PerSecond, 0);
    // Every call that started was booked: worker 1's and worker 0's first two failed.
    const double FailedCalls = static_cast<double>(
        std::count_if(Calls.begin(), Calls.end(), [](auto Each) { return Each.first == 1 || (Each.first == 0 && Each.second < 2); }));
    EXPECT_DOUBLE_EQ(Step.ErrorPercent, FailedCalls * 100 / static_cast<double>(Calls.size()));
    EXPECT_GE(Step.P50, 1.0);
    EXPECT_FALSE(Step.ServerCpu.has_value());
    EXPECT_TRUE(Calls.count({3, 4})) << Calls.size();
    // Only successful bytes count: workers 2 and 3 made all of them.
    const size_t OkCalls = std::count_if(Calls.begin(), Calls.end(), [](auto Each) { return Each.first >= 2; });
    EXPECT_NEAR(Step.Mbps, OkCalls * 100 * 8 / 1e6 / (Step.PerSecond > 0 ? OkCalls / Step.PerSecond : 1), 1e-6);

    // One worker: the first failure's text wins; a failure without text is "failed".
    const Ramp::StepResult One = Ramp::RunStep(Context, 1, Request, {});
    EXPECT_EQ(One.FirstError, std::optional<std::string>("HTTP 500"));
    const Ramp::StepResult Textless = Ramp::RunStep(
        Context, 1, [](int32_t, int64_t, std::stop_token) { return Outcome{false, 0, std::nullopt}; }, {});
    EXPECT_EQ(Textless.FirstError, std::optional<std::string>("failed"));
    EXPECT_EQ(Textless.ErrorPercent, 100);
    EXPECT_EQ(Textless.PerSecond, 0);
    EXPECT_TRUE(std::isnan(Textless.P50) && std::isnan(Textless.P99));
}

TEST(RampStep, ZeroDurationAndCancellationSendNothing)
{
    Report Results;
    Report::Section& Section = Results.Begin("http", "t");
    std::atomic<int> Calls{0};
    const Ramp::FRequest Request = [&](int32_t, int64_t, std::stop_token) {
        ++Calls;
        return Outcome{true, 1, std::nullopt};
    };
    const Ramp::StepResult Zero = Ramp::RunStep(RampTestContext(Section, false, 1024, 0), 8, Request, {});
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(Zero, (Ramp::StepResult{0, std::nan(""), std::nan(""), 100, 0, std::nullopt, std::nullopt}));

    std::stop_source Stop;
    Stop.request_stop();
    EXPECT_THROW(Ramp::RunStep(RampTestContext(Section), 8, Request, Stop.get_token()), FOperationCanceled);
    EXPECT_EQ(Calls, 0);
}

TEST(RampStep, TransportFailuresCountOtherErrorsEndTheStep)
{
    Report Results;
    Report::Section& Section = Results.Begin("http", "t");
    const Ramp::Context Context = RampTestContext(Section, false, 1024, RampStepTestSeconds);
    const Ramp::StepResult Refused = Ramp::RunStep(
        Context, 2,
        [](int32_t, int64_t, std::stop_token) -> Outcome {
            throw FHttpRequestException("could not connect", "Connection refused");
        },
        {});
    EXPECT_EQ(Refused.FirstError, std::optional<std::string>("Connection refused"));
    EXPECT_EQ(Refused.ErrorPercent, 100);

    std::atomic<int64_t> OtherCalls{0};
    const auto Started = std::chrono::steady_clock::now();
    EXPECT_THROW(Ramp::RunStep(
                     Context, 3,
                     [&](int32_t Worker, int64_t, std::stop_token) -> Outcome {
                         if (Worker == 1) throw std::logic_error("unexpected body");
                         ++OtherCalls;
                         std::this_thread::sleep_for(1ms);
                         return Outcome{true, 0, std::nullopt};
                     },
                     {}),
                 std::logic_error);
    // The other workers went on to the deadline.
    EXPECT_GE(std::chrono::steady_clock::now() - Started, std::chrono::duration<double>(RampStepTestSeconds));
    EXPECT_GT(OtherCalls, 10);
}

TEST(RampStep, CtrlCCutOffCallsAreNoErrors)
{
    Report Results;
    Report::Section& Section = Results.Begin("http", "t");
    std::stop_source Stop;
    const Ramp::FRequest Request = [&](int32_t, int64_t Call, std::stop_token Cancel) -> Outcome {
        if (Call == 3) Stop.request_stop();
        if (Cancel.stop_requested()) throw FOperationCanceled();
        return Outcome{true, 10, std::nullopt};
    };
    const Ramp::StepResult Step = Ramp::RunStep(RampTestContext(Section, false, 1024, 5), 4, Request, Stop.get_token());
    EXPECT_EQ(Step.ErrorPercent, 0);
    EXPECT_FALSE(Step.FirstError.has_value());
    EXPECT_GT(Step.PerSecond, 0);
}

TEST(LatencyHistogram, PercentilesWithinBoundedRelativeError)
{
    for (int64_t Ticks : {int64_t{0}, int64_t{1}, int64_t{2047}})
        EXPECT_EQ(FLatencyHistogram::TicksOfBucket(FLatencyHistogram::BucketOf(Ticks)), static_cast<double>(Ticks));
    // Every value lands in a bucket whose middle is within 1/2048 of it, and
    // buckets follow the values' order.
    size_t Previous = 0;
    for (int64_t Ticks = 2048; Ticks < FLatencyHistogram::MaxTicks; Ticks = Ticks * 17 / 16 + 1)
    {
        const size_t Bucket = FLatencyHistogram::BucketOf(Ticks);
        ASSERT_LT(Bucket, FLatencyHistogram::BucketCount());
        EXPECT_GE(Bucket, Previous);
        Previous = Bucket;
        EXPECT_LE(std::fabs(FLatencyHistogram::TicksOfBucket(Bucket) - Ticks) / Ticks, 1.0 / 2048) << Ticks;
    }
    EXPECT_EQ(FLatencyHistogram::BucketOf(INT64_MAX), FLatencyHistogram::BucketOf(FLatencyHistogram::MaxTicks));
    EXPECT_EQ(FLatencyHistogram::BucketOf(-5), 0u);

    FLatencyHistogram Histogram;
    Samples Exact;
    EXPECT_TRUE(std::isnan(Histogram.PercentileMs(50)));
    std::mt19937_64 Random(7);
    std::lognormal_distribution<double> Latency(std::log(20'000.0), 1.0);
    for (int I = 0; I < 20'000; ++I)
    {
        const int64_t Ticks = static_cast<int64_t>(Latency(Random));
        Histogram.Record(Ticks);
        Exact.Add(static_cast<double>(Ticks) / 10'000.0);
    }
    for (double P : {0.0, 1.0, 50.0, 99.0, 100.0})
    {
        const double Want = Exact.Percentile(P);
        EXPECT_LE(std::fabs(Histogram.PercentileMs(P) - Want), Want / 2048 + 1e-12) << P;
    }
}

} // namespace
} // namespace vorel
