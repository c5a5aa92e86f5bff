#include "Benchmark/Probes/RelayBench.h"

#include "Benchmark/Report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;

constexpr double RelayTestNaN = std::numeric_limits<double>::quiet_NaN();

RelayBench::Settings RelayTestSettings(int32_t MaxPairs, bool bQuick)
{
    RelayBench::Settings Options;
    Options.MaxPairs = MaxPairs;
    Options.Quick = bQuick;
    return Options;
}

// A step that every rule passes: all of its due traffic sent and delivered.
RelayBench::StepResult RelayTestCleanStep(int32_t Pairs)
{
    const double Due = Pairs * 90.0;
    return {Pairs, Due, Pairs * 0.2112, 0, 0.1, 0.4, 12.5, Due};
}

// Scripted steps: a result per pair count, else a clean one; and what ran.
struct FRelayTestScript
{
    std::map<int32_t, RelayBench::StepResult> Results;
    std::set<int32_t> Throwing;
    std::vector<int32_t> Ran;

    RelayBench::FStepRunner Runner()
    {
        return [this](const RelayBench::Settings&, int32_t Pairs)
        {
            Ran.push_back(Pairs);
            if (Throwing.contains(Pairs)) throw std::runtime_error("socket trouble");
            const auto Found = Results.find(Pairs);
            return Found != Results.end() ? Found->second : RelayTestCleanStep(Pairs);
        };
    }
};

std::map<std::string, FReportValue> RelayTestMetrics(const Report::Section& Section)
{
    std::map<std::string, FReportValue> Metrics;
    for (const auto& Metric : Section.Metrics()) Metrics[Metric.Name] = Metric.Value;
    return Metrics;
}

TEST(RelayBench, TheStepShapeFollowsTheProcessorsAvailable)
{
    const struct
    {
        int32_t Processors;
        RelayBench::FShape Shape;
    } Cases[] = {{1, {1, 1}}, {2, {1, 1}}, {4, {2, 1}}, {8, {4, 2}}, {12, {6, 3}}, {16, {8, 4}}, {64, {8, 4}}};
    for (const auto& Case : Cases) EXPECT_EQ(RelayBench::ShapeFor(Case.Processors), Case.Shape) << Case.Processors;
}

TEST(RelayBench, AStepPassesWithinLossLatencyAndPace)
{
    using EVerdict = RelayBench::EVerdict;
    const RelayBench::Settings Options = RelayTestSettings(5000, false);
    // 100 pairs are due 9000 datagrams per second.
    const struct
    {
        double Loss;
        double P99;
        double SentPps;
        EVerdict Verdict;
    } Cases[] = {
        {0, 0.5, 9000, EVerdict::Passed},
        {1.0, 20.0, 9000, EVerdict::Passed}, // both limits are strict
        {1.0001, 0.5, 9000, EVerdict::Lossy},
        {100, RelayTestNaN, 0, EVerdict::Lossy},
        {0, 20.001, 9000, EVerdict::Slow},
        {0, RelayTestNaN, 9000, EVerdict::NoLatency}, // no sample shows nothing about latency
        {0, 0.5, 8100, EVerdict::Passed},             // exactly 90 % of what was due
        {0, 0.5, 8099, EVerdict::SendersBehind},
        {RelayTestNaN, 0.5, 9000, EVerdict::Lossy},
    };
    for (const auto& Case : Cases)
    {
        const RelayBench::StepResult Result{100, 9000, 19, Case.Loss, 0.1, Case.P99, 30, Case.SentPps};
        EXPECT_EQ(RelayBench::Judge(Result, Options), Case.Verdict) << Result.ToString();
    }
}

TEST(RelayBench, TheRampRunsTheKeptValuesUntilTheFirstFailingStep)
{
    RelayBench::StepResult Lossy = RelayTestCleanStep(400);
    Lossy.LossPercent = 3;
    RelayBench::StepResult Edge = RelayTestCleanStep(50);
    Edge.LossPercent = 1.0;
    Edge.P99 = 20.0;
    RelayBench::StepResult FirstSlow = RelayTestCleanStep(25);
    FirstSlow.P99 = 35;
    const struct
    {
        int32_t MaxPairs;
        bool bQuick;
        std::map<int32_t, RelayBench::StepResult> Results;
        std::vector<int32_t> Ran;
        std::optional<int32_t> Best;
    } Cases[] = {
        {5000, false, {}, {25, 50, 100, 200, 400, 700, 1000, 1500, 2000, 3000, 5000}, 5000},
        {1 << 30, true, {}, {50, 200, 500}, 500},
        {300, false, {}, {25, 50, 100, 200}, 200},
        {500, true, {}, {50, 200, 500}, 500},
        {499, true, {}, {50, 200}, 200},
        {5000, false, {{400, Lossy}}, {25, 50, 100, 200, 400}, 200},
        {5000, true, {{50, Edge}}, {50, 200, 500}, 500},
        {5000, false, {{25, FirstSlow}}, {25}, std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        FRelayTestScript Script{Case.Results, {}, {}};
        Report Results;
        RelayBench::Run(Results, RelayTestSettings(Case.MaxPairs, Case.bQuick), Script.Runner());
        EXPECT_EQ(Script.Ran, Case.Ran) << Case.MaxPairs;
        const Report::Section& Section = Results.Sections().front();
        EXPECT_EQ(Section.Key(), "relay");
        ASSERT_EQ(Section.Tables().size(), 1u);
        EXPECT_EQ(Section.Tables().front().Rows.size(), Case.Ran.size());
        const auto Metrics = RelayTestMetrics(Section);
        if (Case.Best)
        {
            EXPECT_EQ(Metrics.at("maxRelayedPlayers"), FReportValue(*Case.Best));
            EXPECT_EQ(Metrics.at("relayedMatchesOf100"), FReportValue(*Case.Best / 100.0));
            EXPECT_EQ(Metrics.at("throughputAtMax"), FReportValue(*Case.Best * 0.2112));
            EXPECT_EQ(Section.Notes(),
                      (std::vector<std::string>{
                          "A step passes with under 1% loss and a 99th percentile relay latency under 20 ms.",
                          "Traffic crosses the relay twice (in and out); throughputAtMax counts it once, as the "
                          "players see it."}));
        }
        else
        {
            EXPECT_EQ(Metrics.size(), 2u);
            EXPECT_EQ(Section.Notes(),
                      (std::vector<std::string>{"Even the smallest step lost packets or took over 20 ms."}));
        }
    }
}

TEST(RelayBench, TheNotesSayWhyARampEndedWhenNoLimitOfTheRelayDid)
{
    RelayBench::StepResult Behind = RelayTestCleanStep(200);
    Behind.SentPps = 12000; // of 18000 due
    RelayBench::StepResult Unsampled = RelayTestCleanStep(50);
    Unsampled.P50 = Unsampled.P99 = RelayTestNaN;
    const struct
    {
        int32_t MaxPairs;
        std::map<int32_t, RelayBench::StepResult> Results;
        std::vector<std::string> Notes;
    } Cases[] = {
        {49, {}, {"No step ran: the smallest step of the ramp, 50 players, is above --max-players 49."}},
        {-1, {}, {"No step ran: the smallest step of the ramp, 50 players, is above --max-players -1."}},
        {5000,
         {{200, Behind}},
         {"A step passes with under 1% loss and a 99th percentile relay latency under 20 ms.",
          "Traffic crosses the relay twice (in and out); throughputAtMax counts it once, as the players see it.",
          "At 200 players the senders sent only 12000 of the 18000 pkt/s due, so this machine ran out of room to "
          "generate the traffic before the relay showed its limit."}},
        {5000,
         {{50, Unsampled}},
         {"At 50 players no latency sample was taken, so the step could not show that it stayed under 20 ms."}},
    };
    for (const auto& Case : Cases)
    {
        FRelayTestScript Script{Case.Results, {}, {}};
        Report Results;
        RelayBench::Run(Results, RelayTestSettings(Case.MaxPairs, true), Script.Runner());
        const Report::Section& Section = Results.Sections().front();
        EXPECT_EQ(Section.Notes(), Case.Notes);
        ASSERT_EQ(Section.Tables().size(), 1u) << "the table is there even when no step ran";
    }
}

TEST(RelayBench, TheSectionHoldsItsMetricsRowsAndLinesInOrder)
{
    FRelayTestScript Script;
    Script.Results[500] = {500, 40000, 95.04, 11.5, 0.25, 42.5, 61.0, 45000};
    RelayBench::Settings Options = RelayTestSettings(5000, true);
    Options.DownPps = 30;
    Options.DownBytes = 250;
    FStringConsoleWriter Console;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console);
    Report Results;
    RelayBench::Run(Results, Options, Script.Runner());
    Report::SetOut(Previous);

    EXPECT_EQ(Console.Text(),
              "\n"
              "== Relay (hub proxy) capacity ==\n"
              "  perPlayerDown                      30 pkt/s x 250 B\n"
              "  perPlayerUp                        30 pkt/s x 80 B\n"
              "       50 players: 4500 pkt/s relayed, 10.6 Mbit/s, loss 0.00%, p99 0.40 ms, CPU 12.5%\n"
              "      200 players: 18000 pkt/s relayed, 42.2 Mbit/s, loss 0.00%, p99 0.40 ms, CPU 12.5%\n"
              "      500 players: 40000 pkt/s relayed, 95.0 Mbit/s, loss 11.5%, p99 42.5 ms, CPU 61.0%\n"
              "  maxRelayedPlayers                  200\n"
              "  relayedMatchesOf100                2.00\n"
              "  throughputAtMax                    42.2 Mbit/s\n"
              "  - A step passes with under 1% loss and a 99th percentile relay latency under 20 ms.\n"
              "  - Traffic crosses the relay twice (in and out); throughputAtMax counts it once, as the players see "
              "it.\n");
    const Report::FTable& Ramp = Results.Sections().front().Tables().front();
    EXPECT_EQ(Ramp.Name, "ramp");
    EXPECT_EQ(Ramp.Columns, (std::vector<std::string>{"players", "packetsPerSec", "mbps", "lossPercent",
                                                      "latencyP50ms", "latencyP99ms", "cpuPercent"}));
    EXPECT_EQ(Ramp.Rows.back(), (std::vector<FReportValue>{500, 40000.0, 95.04, 11.5, 0.25, 42.5, 61.0}));
}

TEST(RelayBench, AStepThatThrowsLeavesTheRampWithTheRowsThatFinished)
{
    FRelayTestScript Script{{}, {200}, {}};
    Report Results;
    EXPECT_THROW(RelayBench::Run(Results, RelayTestSettings(5000, true), Script.Runner()), std::runtime_error);
    const Report::Section& Section = Results.Sections().front();
    EXPECT_EQ(Section.Tables().front().Rows.size(), 1u);
    EXPECT_EQ(Section.Metrics().size(), 2u);
    EXPECT_TRUE(Section.Notes().empty());
}

TEST(RelayBench, ALostRegistrationIsSentAgainAfterTheSettle)
{
    const struct
    {
        int32_t Pairs;
        std::set<uint32_t> LostOnce;
        std::set<uint32_t> AlwaysLost;
        int64_t Resent;
        int64_t Unregistered;
        int64_t Sends;
    } Cases[] = {
        {3, {}, {}, 0, 0, 6},
        {3, {1, 4}, {}, 2, 0, 8},
        {2, {}, {2}, RelayBench::RegistrationRounds - 1, 1, 4 + RelayBench::RegistrationRounds - 1},
    };
    for (const auto& Case : Cases)
    {
        FRelayRouteTable Routes(Case.Pairs);
        std::set<uint32_t> Lost = Case.LostOnce;
        std::vector<uint32_t> Order;
        const RelayBench::FRegistration Outcome = RelayBench::Register(
            Routes,
            [&](int32_t Pair, bool bHost)
            {
                const uint32_t Id = static_cast<uint32_t>(Pair) * 2 + (bHost ? 1 : 0);
                Order.push_back(Id);
                if (Case.AlwaysLost.contains(Id) || Lost.erase(Id)) return;
                Routes.Register(Id, FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(1000 + Id)));
            },
            0ms);
        EXPECT_EQ(Outcome.Resent, Case.Resent);
        EXPECT_EQ(Outcome.Unregistered, Case.Unregistered);
        EXPECT_EQ(static_cast<int64_t>(Order.size()), Case.Sends);
        ASSERT_GE(Order.size(), 2u);
        EXPECT_EQ(Order[0], 1u) << "the host of pair 0 registers first";
        EXPECT_EQ(Order[1], 0u);
    }
}

TEST(RelayBench, RecordsCompareNotANumberAsEqualAndPrintTheirFields)
{
    const RelayBench::StepResult A{3, 0, 0, 100, RelayTestNaN, RelayTestNaN, 1.5, 0};
    RelayBench::StepResult B = A;
    EXPECT_EQ(A, B);
    B.Cpu = 1.25;
    EXPECT_NE(A, B);
    EXPECT_EQ(A.ToString(), "StepResult { Pairs = 3, Pps = 0, Mbps = 0, LossPercent = 100, P50 = NaN, P99 = NaN, "
                            "Cpu = 1.5, SentPps = 0 }");
    RelayBench::Settings Options;
    Options.StepDuration = FTimeSpan(2.5);
    EXPECT_EQ(Options.ToString(), "Settings { DownPps = 60, DownBytes = 400, UpPps = 30, UpBytes = 80, "
                                  "StepDuration = 00:00:02.5000000, MaxPairs = 5000, Quick = False }");
}

// --- real steps over loopback -------------------------------------------------

TEST(RelayBench, AStepDeliversWhatItsPairsAreDue)
{
    // 20 pairs of 60 + 30 datagrams per second: 1800 per second for 1 s.
    RelayBench::Settings Options;
    Options.StepDuration = FTimeSpan(1);
    RelayBench::FStepTotals Totals;
    const RelayBench::StepResult Result = RelayBench::RunStep(Options, 20, &Totals);
    EXPECT_EQ(Result.Pairs, 20);
    EXPECT_EQ(Totals.Unregistered, 0);
    // Paced by due count: never more than fell due, within a pass or two. A
    // loaded machine can leave the senders behind (1604 in 1.28 s seen at load
    // 44; a ramp judges that SendersBehind), so below that the test asks only
    // that they ran for more than half the step, and that the rates are the
    // counts over the sending time.
    EXPECT_LE(static_cast<double>(Totals.Sent), 1800 + 90) << Result.ToString();
    EXPECT_GT(Totals.Sent, 900) << Result.ToString();
    EXPECT_LE(Totals.Received, Totals.Sent);
    EXPECT_LE(Totals.ReceivedWhileSending, Totals.Received);
    // Loopback loses nothing at this rate; generous bounds, as the machine may be busy.
    EXPECT_GE(Totals.Received, Totals.Sent * 95 / 100) << Result.ToString();
    EXPECT_DOUBLE_EQ(Result.Pps, static_cast<double>(Totals.ReceivedWhileSending) / Totals.SendingSeconds);
    EXPECT_LE(Result.Pps, 1800 * 1.02) << Result.ToString();
    EXPECT_DOUBLE_EQ(Result.SentPps, static_cast<double>(Totals.Sent) / Totals.SendingSeconds);
    EXPECT_LE(Result.LossPercent, 5) << Result.ToString();
    // 1800 datagrams over 2 x senders receivers: every 16th is timed.
    EXPECT_FALSE(std::isnan(Result.P50));
    EXPECT_GE(Result.P99, Result.P50);
    EXPECT_GT(Result.Cpu, 0);
    const double Share = static_cast<double>(Totals.Received) / static_cast<double>(Totals.Sent);
    EXPECT_DOUBLE_EQ(Result.Mbps, (60 * 400 + 30 * 80) * 20 * Share * 8 / 1e6);
}

TEST(RelayBench, AStepThatSendsNothingLosesEverything)
{
    RelayBench::Settings Options;
    Options.StepDuration = FTimeSpan(0);
    RelayBench::FStepTotals Totals;
    const RelayBench::StepResult Result = RelayBench::RunStep(Options, 3, &Totals);
    EXPECT_EQ(Totals.Sent, 0);
    EXPECT_EQ(Totals.Received, 0);
    EXPECT_EQ(Result.LossPercent, 100);
    EXPECT_EQ(Result.Pps, 0);
    EXPECT_EQ(Result.Mbps, 0);
    EXPECT_TRUE(std::isnan(Result.P50) && std::isnan(Result.P99));
    EXPECT_EQ(RelayBench::Judge(Result, Options), RelayBench::EVerdict::Lossy);
    EXPECT_THROW(RelayBench::RunStep(Options, 0), std::invalid_argument);
}

TEST(RelayBench, ShortDatagramsAreSentAtTheHeaderSizeButCountedAtTheirSetting)
{
    RelayBench::Settings Options;
    Options.DownBytes = 5;
    Options.UpBytes = 0;
    Options.StepDuration = FTimeSpan(0.3);
    RelayBench::FStepTotals Totals;
    const RelayBench::StepResult Result = RelayBench::RunStep(Options, 2, &Totals);
    ASSERT_GT(Totals.Sent, 0);
    const double Share = static_cast<double>(Totals.Received) / static_cast<double>(Totals.Sent);
    EXPECT_DOUBLE_EQ(Result.Mbps, (60 * 5 + 30 * 0) * 2 * Share * 8 / 1e6);
    EXPECT_GE(Totals.Received, Totals.Sent * 9 / 10) << Result.ToString();
}

} // namespace
} // namespace vorel
