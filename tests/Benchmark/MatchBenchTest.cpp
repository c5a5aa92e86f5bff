#include "Benchmark/MatchBench.h"
#include "Benchmark/Report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace vorel
{
namespace
{

using FRampClock = std::chrono::steady_clock;

// What a pretend match does with its step: whether it keeps its tick rate and
// budget, and what it sends.
struct FFakeMatchBehaviour
{
    bool bHealthy = true;
    bool bRecordsTicks = true;
    int64_t WireBytesPerPacket = 100;
    int64_t PacketsPerPlayerPerTick = 1;
    int64_t Refused = 0;
    std::optional<std::string> Error;
};

// A match that runs nothing: it counts ticks at the benchmark's rate while
// measured, reports tick times inside or far outside any budget, and sends
// what its behaviour says.
class FFakeMatch final : public IBenchMatch
{
public:
    FFakeMatch(const FBenchMatchSpec& InSpec, FFakeMatchBehaviour InBehaviour) : Spec(InSpec), Behaviour(InBehaviour) {}

    std::future<void> RunAsync(FTimeSpan, std::stop_token) override
    {
        return std::async(std::launch::deferred, [] {});
    }
    void SetMeasuring(bool bMeasuring) override
    {
        std::lock_guard Guard(Lock);
        if (bMeasuring)
        {
            WindowStart = FRampClock::now();
            return;
        }
        const double Seconds = std::chrono::duration<double>(FRampClock::now() - WindowStart).count();
        // A second's worth of ticks more than the window holds: the ramp's
        // window is a little longer than the one this match sees, and a
        // preempted test must not turn a healthy match into a slow one.
        const double Rate = 1.0 / static_cast<double>(Spec.TickSeconds);
        TickCount = static_cast<int32_t>((Seconds + 1.0) * Rate);
        if (Behaviour.bRecordsTicks)
            for (int I = 0; I < 20; ++I) TickSamples.Add(Behaviour.bHealthy ? 1.0 : 1000.0);
        Sent += TickCount * Behaviour.PacketsPerPlayerPerTick * Spec.PlayersWanted;
    }
    int32_t Ticks() const override { return TickCount; }
    const Samples& TickMs() const override { return TickSamples; }
    double StartupMs() const override { return 3.0; }
    int32_t Joined() const override { return Spec.PlayersWanted; }
    int32_t Dropped() const override { return 0; }
    std::optional<std::string> Error() const override { return Behaviour.Error; }
    FBenchTraffic Traffic() const override
    {
        std::lock_guard Guard(Lock);
        return {Sent, Sent * 90, Sent * Behaviour.WireBytesPerPacket, Behaviour.Refused};
    }

private:
    FBenchMatchSpec Spec;
    FFakeMatchBehaviour Behaviour;
    mutable std::mutex Lock;
    FRampClock::time_point WindowStart;
    int32_t TickCount = 0;
    int64_t Sent = 0;
    Samples TickSamples;
};

// A ramp over pretend matches, with steps short enough for a test.
struct FRampRun
{
    std::function<FFakeMatchBehaviour(int32_t Matches, int32_t Players)> Behave;
    std::vector<FBenchMatchSpec> Specs;
    std::optional<FPlayerTraffic> PerPlayer;
    Report Results;
    FStringConsoleWriter Console;

    const Report::Section& Run(MatchBench::Settings Options)
    {
        Options.Warmup = FTimeSpan(0);
        Options.Measure = FTimeSpan(0.01);
        FConsoleWriter* Previous = Report::Out();
        Report::SetOut(&Console);
        PerPlayer = MatchBench::RunAsync(Results, Options, RErederIzuravi({}),
                             [&](const FBenchMatchSpec& Spec, const RErederIzuravi&) -> std::unique_ptr<IBenchMatch>
                             {
                                 Specs.push_back(Spec);
                                 return std::make_unique<FFakeMatch>(Spec, Behave(0, Spec.PlayersWanted));
                             });
        Report::SetOut(Previous);
        return Results.Sections().back();
    }
};

// A step's rows are (matches, players) in the order they ran.
std::vector<std::pair<int32_t, int32_t>> StepsOf(const Report::FTable& Table)
{
    std::vector<std::pair<int32_t, int32_t>> Steps;
    for (const auto& Row : Table.Rows)
        Steps.emplace_back(std::get<int32_t>(Row[0].Get()), std::get<int32_t>(Row[1].Get()));
    return Steps;
}

const Report::FTable* TableNamed(const Report::Section& Section, std::string_view Name)
{
    for (const Report::FTable& Table : Section.Tables())
        if (Table.Name == Name) return &Table;
    return nullptr;
}

std::optional<FReportValue> MetricNamed(const Report::Section& Section, std::string_view Name)
{
    for (const Report::FMetric& Metric : Section.Metrics())
        if (Metric.Name == Name) return Metric.Value;
    return std::nullopt;
}

bool HasNote(const Report::Section& Section, std::string_view Text)
{
    for (const std::string& Note : Section.Notes())
        if (Note == Text) return true;
    return false;
}

TEST(MatchBenchPlan, PlayerStepsKeepTheBaseListUpToTheTargetAndEndWithIt)
{
    struct FCase
    {
        int32_t Players;
        bool bQuick;
        std::vector<int32_t> Steps;
    };
    const FCase Cases[] = {
        {100, false, {1, 10, 25, 50, 75, 100}}, {100, true, {10, 50, 100}}, {60, false, {1, 10, 25, 50, 60}},
        {60, true, {10, 50, 60}},               {5, false, {1, 5}},          {5, true, {5}},
        {1, false, {1}},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(MatchBench::PlayerSteps(Case.Players, Case.bQuick), Case.Steps) << Case.Players << " " << Case.bQuick;
}

TEST(MatchBenchPlan, MatchCountsGrowByOneThenByHalf)
{
    EXPECT_EQ(MatchBench::MatchCounts(64), (std::vector<int32_t>{1, 2, 3, 4, 6, 9, 13, 19, 28, 42, 63}));
    EXPECT_EQ(MatchBench::MatchCounts(1), (std::vector<int32_t>{1}));
    EXPECT_EQ(MatchBench::MatchCounts(5), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(MatchBench::MatchCounts(0).empty());
}

TEST(MatchBenchHealth, EveryConditionOfAHealthyStep)
{
    MatchBench::StepResult Good;
    Good.Matches = 2;
    Good.PlayersPerMatch = 50;
    Good.Joined = 100;
    Good.TickP95 = 16.0;
    Good.TickRate = 0.95 * 30.0;
    ASSERT_TRUE(Good.Healthy(16.0, 1.0f / 30.0f));

    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const std::pair<const char*, std::function<void(MatchBench::StepResult&)>> Faults[] = {
        {"p95 over budget", [](auto& S) { S.TickP95 = 16.01; }},
        {"p95 NaN", [&](auto& S) { S.TickP95 = NaN; }},
        {"tick rate below 95%", [](auto& S) { S.TickRate *= 0.999; }},
        {"tick rate NaN", [&](auto& S) { S.TickRate = NaN; }},
        {"a player short", [](auto& S) { S.Joined = 99; }},
        {"one dropped", [](auto& S) { S.Dropped = 1; }},
        {"an error", [](auto& S) { S.Error = "no packet reached any player"; }},
    };
    for (const auto& [What, Break] : Faults)
    {
        MatchBench::StepResult Step = Good;
        Break(Step);
        EXPECT_FALSE(Step.Healthy(16.0, 1.0f / 30.0f)) << What;
    }
}

TEST(MatchBenchStep, NothingSentNamesRefusalsFirstThenSilence)
{
    FBenchMatchSpec Spec{31000, 10, 0, 1};
    FFakeMatch Sending(Spec, {});
    FFakeMatchBehaviour SilentBehaviour;
    SilentBehaviour.PacketsPerPlayerPerTick = 0;
    FFakeMatch Silent(Spec, SilentBehaviour);
    FFakeMatchBehaviour RefusingBehaviour = SilentBehaviour;
    RefusingBehaviour.Refused = 3;
    FFakeMatch Refusing(Spec, RefusingBehaviour);
    Sending.SetMeasuring(true);
    Sending.SetMeasuring(false);

    const IBenchMatch* OnlySilent[] = {&Silent};
    EXPECT_EQ(MatchBench::NothingSent(OnlySilent), "no packet reached any player");
    const IBenchMatch* SilentAndRefusing[] = {&Silent, &Refusing};
    EXPECT_EQ(MatchBench::NothingSent(SilentAndRefusing), "3 packet(s) refused by the packet handler");
    const IBenchMatch* SilentAndSending[] = {&Silent, &Sending};
    EXPECT_EQ(MatchBench::NothingSent(SilentAndSending), std::nullopt) << "one match's packets are enough";
    EXPECT_EQ(MatchBench::NothingSent({}), std::nullopt) << "no players, nothing to diagnose";
}

TEST(MatchBenchRamp, RefinementNarrowsBetweenTheLastHealthyAndTheFailingCount)
{
    struct FCase
    {
        bool bQuick;
        int32_t Capacity; // the largest healthy player count
        std::vector<int32_t> Steps;
        int32_t MaxPlayers;
    };
    const FCase Cases[] = {
        // Failing 75 after 50: 62 and 68 healthy, then 71 (three rounds).
        {false, 70, {1, 10, 25, 50, 75, 62, 68, 71}, 68},
        // Quick: two rounds only.
        {true, 70, {10, 50, 100, 75, 62}, 62},
        // Failing at 62: 75 fails, 62 fails, 56 healthy, then 59.
        {false, 57, {1, 10, 25, 50, 75, 62, 56, 59}, 56},
    };
    for (const FCase& Case : Cases)
    {
        FRampRun Ramp;
        Ramp.Behave = [&](int32_t, int32_t Players)
        {
            FFakeMatchBehaviour B;
            B.bHealthy = Players <= Case.Capacity;
            return B;
        };
        MatchBench::Settings Options;
        Options.Quick = Case.bQuick;
        Options.MaxMatches = 2;
        const Report::Section& Section = Ramp.Run(Options);
        const Report::FTable* OneMatch = TableNamed(Section, "playersInOneMatch");
        ASSERT_NE(OneMatch, nullptr);
        std::vector<int32_t> Players;
        for (const auto& [Matches, P] : StepsOf(*OneMatch))
        {
            EXPECT_EQ(Matches, 1);
            Players.push_back(P);
        }
        EXPECT_EQ(Players, Case.Steps) << Case.Capacity << " " << Case.bQuick;
        EXPECT_EQ(MetricNamed(Section, "maxPlayersInOneMatch"), FReportValue(Case.MaxPlayers));
    }
}

TEST(MatchBenchRamp, NoRefinementWhenTheGapIsSmall)
{
    FRampRun Ramp;
    Ramp.Behave = [](int32_t, int32_t Players)
    {
        FFakeMatchBehaviour B;
        B.bHealthy = Players <= 50;
        return B;
    };
    MatchBench::Settings Options;
    Options.PlayersPerMatch = 52;
    Options.MaxMatches = 1;
    const Report::Section& Section = Ramp.Run(Options);
    EXPECT_EQ(StepsOf(*TableNamed(Section, "playersInOneMatch")),
              (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 10}, {1, 25}, {1, 50}, {1, 52}}));
    // The target step was over budget: matches stack at the last healthy size,
    // while the per-player figures still come from the target step.
    EXPECT_TRUE(HasNote(Section, "A 52-player match does not fit in one tick budget here, so matches were stacked at "
                                 "50 players instead."));
    EXPECT_EQ(StepsOf(*TableNamed(Section, "matchesSideBySide")), (std::vector<std::pair<int32_t, int32_t>>{{1, 50}}));
    EXPECT_TRUE(MetricNamed(Section, "tickP99With52Players").has_value());
    EXPECT_EQ(MetricNamed(Section, "tickP99With52Players"), FReportValue(1000.0));
    EXPECT_TRUE(HasNote(Section, "The ramp stopped at --max-matches 1 while still healthy; the real limit is higher."));
}

TEST(MatchBenchRamp, SideBySideStopsAtTheFirstUnhealthyStepAndReportsTheBest)
{
    FRampRun Ramp;
    MatchBench::Settings Options;
    Options.MaxMatches = 64;
    Options.Quick = true;
    // Judged by the match's ordinal: the one-match ramp uses the first three,
    // then side by side 1, 2, 3 and 4 matches are healthy and 6 are not.
    Ramp.Behave = [&](int32_t, int32_t)
    {
        FFakeMatchBehaviour B;
        const size_t Ordinal = Ramp.Specs.size(); // this match included
        B.bHealthy = Ordinal <= 3 + 1 + 2 + 3 + 4;
        return B;
    };
    const Report::Section& Section = Ramp.Run(Options);
    EXPECT_EQ(StepsOf(*TableNamed(Section, "matchesSideBySide")),
              (std::vector<std::pair<int32_t, int32_t>>{{1, 100}, {2, 100}, {3, 100}, {4, 100}, {6, 100}}));
    EXPECT_EQ(MetricNamed(Section, "maxMatches"), FReportValue(4));
    EXPECT_EQ(MetricNamed(Section, "playersPerMatchAtMax"), FReportValue(100));
    EXPECT_EQ(MetricNamed(Section, "maxPlayers"), FReportValue(400));
    EXPECT_TRUE(MetricNamed(Section, "memoryPerMatch").has_value());
    EXPECT_FALSE(HasNote(Section, "The ramp stopped at --max-matches 64 while still healthy; the real limit is higher."));

    // Every match got its own port, seed and block of player indices.
    ASSERT_EQ(Ramp.Specs.size(), 3u + 1 + 2 + 3 + 4 + 6);
    int32_t NextIndex = 0;
    for (size_t I = 0; I < Ramp.Specs.size(); ++I)
    {
        EXPECT_EQ(Ramp.Specs[I].Port, 31000 + static_cast<int32_t>(I));
        EXPECT_EQ(Ramp.Specs[I].Seed, I + 1);
        EXPECT_EQ(Ramp.Specs[I].FirstPlayerIndex, NextIndex);
        NextIndex += Ramp.Specs[I].PlayersWanted;
    }

    // The per-player profile for the probes: bytes per packet is what the
    // matches sent per packet, whatever the window's length.
    const std::optional<FPlayerTraffic>& PerPlayer = Ramp.PerPlayer;
    ASSERT_TRUE(PerPlayer.has_value());
    EXPECT_NEAR(PerPlayer->BytesPerPacket, 100.0, 1e-9);
    EXPECT_GT(PerPlayer->PacketsPerSecond, 0.0);
}

TEST(MatchBenchRamp, PortsCycleThroughTwoThousand)
{
    MatchBench::FRampCounters Counters;
    Counters.MatchesStarted = 1999;
    std::vector<int32_t> Ports;
    MatchBench::Settings Options;
    Options.Warmup = FTimeSpan(0);
    Options.Measure = FTimeSpan(0.001);
    MatchBench::RunStepAsync(Options, RErederIzuravi({}), 2, 1,
                             [&](const FBenchMatchSpec& Spec, const RErederIzuravi&) -> std::unique_ptr<IBenchMatch>
                             {
                                 Ports.push_back(Spec.Port);
                                 return std::make_unique<FFakeMatch>(Spec, FFakeMatchBehaviour{});
                             },
                             Counters);
    EXPECT_EQ(Ports, (std::vector<int32_t>{32999, 31000}));
    EXPECT_EQ(Counters.MatchesStarted, 2001);
}

TEST(MatchBenchRamp, FailuresEndTheOneMatchRampWithoutRefinement)
{
    struct FCase
    {
        const char* What;
        FFakeMatchBehaviour Behaviour;
        std::string Error;
    };
    FFakeMatchBehaviour Listen;
    Listen.Error = "runtime_error: could not listen on UDP 31000";
    FFakeMatchBehaviour Silent;
    Silent.PacketsPerPlayerPerTick = 0;
    FFakeMatchBehaviour Refusing = Silent;
    Refusing.Refused = 7;
    const FCase Cases[] = {
        {"match error", Listen, "runtime_error: could not listen on UDP 31000"},
        {"nothing sent", Silent, "no packet reached any player"},
        {"refused", Refusing, "7 packet(s) refused by the packet handler"},
    };
    for (const FCase& Case : Cases)
    {
        FRampRun Ramp;
        Ramp.Behave = [&](int32_t, int32_t) { return Case.Behaviour; };
        const Report::Section& Section = Ramp.Run(MatchBench::Settings{});
        const Report::FTable& OneMatch = *TableNamed(Section, "playersInOneMatch");
        ASSERT_EQ(OneMatch.Rows.size(), 1u) << Case.What;
        EXPECT_EQ(OneMatch.Rows[0][15], FReportValue(Case.Error)) << Case.What;
        EXPECT_NE(Ramp.Console.Text().find("players: tick p50 "), std::string::npos);
        EXPECT_NE(Ramp.Console.Text().find(" - FAILED (" + Case.Error + ")\n"), std::string::npos) << Case.What;
        EXPECT_EQ(MetricNamed(Section, "maxPlayersInOneMatch"), FReportValue(0)) << Case.What;
        EXPECT_TRUE(HasNote(Section, "Not even the smallest match fits the budget on this machine.")) << Case.What;
        EXPECT_EQ(TableNamed(Section, "matchesSideBySide"), nullptr) << Case.What;
    }
}

TEST(MatchBenchRamp, AStepWithoutTickSamplesHasNaNTicksAndIsUnhealthy)
{
    FRampRun Ramp;
    Ramp.Behave = [](int32_t, int32_t)
    {
        FFakeMatchBehaviour B;
        B.bRecordsTicks = false;
        return B;
    };
    MatchBench::Settings Options;
    Options.PlayersPerMatch = 5;
    const Report::Section& Section = Ramp.Run(Options);
    const Report::FTable& OneMatch = *TableNamed(Section, "playersInOneMatch");
    ASSERT_EQ(OneMatch.Rows.size(), 1u);
    EXPECT_TRUE(std::isnan(std::get<double>(OneMatch.Rows[0][4].Get())));
    EXPECT_EQ(OneMatch.Rows[0][15], FReportValue(std::nullopt));
    EXPECT_NE(Ramp.Console.Text().find("    1 x   1 players: tick p50 NaN / p95 NaN / p99 NaN ms"), std::string::npos)
        << Ramp.Console.Text();
    EXPECT_NE(Ramp.Console.Text().find(" - OVER BUDGET\n"), std::string::npos);
    EXPECT_EQ(MetricNamed(Section, "maxPlayersInOneMatch"), FReportValue(0));
    // Neither a target step nor a healthy one: no per-player figures.
    EXPECT_FALSE(MetricNamed(Section, "bandwidthPerPlayer").has_value());
}

TEST(MatchBenchRamp, TheSectionStartsWithTheBudgetAndItsRule)
{
    FRampRun Ramp;
    Ramp.Behave = [](int32_t, int32_t) { return FFakeMatchBehaviour{}; };
    MatchBench::Settings Options;
    Options.PlayersPerMatch = 1;
    Options.MaxMatches = 1;
    Options.BudgetMs = 8.0;
    const Report::Section& Section = Ramp.Run(Options);
    EXPECT_EQ(Section.Key(), "matches");
    ASSERT_GE(Section.Metrics().size(), 3u);
    EXPECT_EQ(Section.Metrics()[0], (Report::FMetric{"tickBudget", 8.0, "ms"}));
    EXPECT_EQ(Section.Metrics()[1].Name, "warmupPerStep");
    EXPECT_EQ(Section.Metrics()[2].Name, "measurePerStep");
    EXPECT_EQ(Section.Notes().front(), "Players stay on the warmup island running in circles (AIRCRAFT_ENABLED=0), so "
                                       "every step measures the same kind of load.");
    EXPECT_EQ(Section.Notes().back(), "Upload is what the matches SEND. A hub also receives roughly 20-40 kbit/s per "
                                      "player (client moves and acks), not simulated here.");
    EXPECT_EQ(MetricNamed(Section, "maxPlayersInOneMatch"), FReportValue(1));
    EXPECT_EQ(MetricNamed(Section, "maxMatches"), FReportValue(1));
    EXPECT_EQ(TableNamed(Section, "playersInOneMatch")->Columns, MatchBench::Columns());
    EXPECT_EQ(MatchBench::Columns().size(), 16u);
    EXPECT_NE(Ramp.Console.Text().find("\n  one match, growing:\n"), std::string::npos);
    EXPECT_NE(Ramp.Console.Text().find("\n  1-player matches, side by side:\n"), std::string::npos);
}

// The working set a step reports is what the process holds, not what its
// allocator keeps free: memory freed between blocks still in use stays
// resident until the allocator gives its pages back, and the ramp's earlier
// steps and disposed matches leave plenty of it, in as many arenas as the
// threads' timing made. (The sanitizers' allocators keep freed memory on
// purpose.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(MatchBenchMemory, TheWorkingSetLeavesOutWhatTheAllocatorHoldsFree)
{
    const auto Resident = [] {
        std::ifstream Statm("/proc/self/statm");
        uint64_t Size = 0;
        uint64_t Pages = 0;
        Statm >> Size >> Pages;
        return double(Pages) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    };
    constexpr size_t Blocks = 4096;
    constexpr size_t BlockBytes = 16 * 1024; // 64 MiB, below the size the allocator maps apart
    const double Before = MatchBench::WorkingSetMiB();
    std::vector<char*> Freed;
    std::vector<char*> Kept;
    for (size_t Index = 0; Index < Blocks; ++Index)
    {
        Freed.push_back(static_cast<char*>(std::malloc(BlockBytes)));
        std::memset(Freed.back(), 1, BlockBytes);
        // A small block between each two keeps the freed ones apart.
        Kept.push_back(static_cast<char*>(std::malloc(32)));
    }
    EXPECT_GT(MatchBench::WorkingSetMiB(), Before + 48.0);
    for (char* Block : Freed) std::free(Block);
    // Freed but held: still resident.
    EXPECT_GT(Resident(), Before + 48.0);
    EXPECT_LT(MatchBench::WorkingSetMiB(), Before + 16.0);
    for (char* Block : Kept) std::free(Block);
}
#endif

} // namespace
} // namespace vorel
