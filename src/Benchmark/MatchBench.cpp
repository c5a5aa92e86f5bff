#include "Benchmark/MatchBench.h"

#include "Benchmark/Report.h"
#include "Benchmark/SystemInfo.h"
#include "Core/NetDebugLog.h"
#include "Game/Creative/CreativeSettings.h"
#include "GameModes/GameModeSettings.h"

#include <fmt/format.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <stop_token>
#include <thread>

namespace vorel
{

namespace
{
constexpr int32_t RampPortCycle = 2000;
constexpr double RampMaxJoinSeconds = 5.0;

bool SameDouble(double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); }

// The largest finite value of Pick over the matches; NaN when none has one.
template <typename FPick>
double WorstFinite(std::span<const IBenchMatch* const> Matches, FPick&& Pick)
{
    double Worst = std::numeric_limits<double>::quiet_NaN();
    for (const IBenchMatch* Match : Matches)
    {
        const double Value = Pick(*Match);
        if (std::isfinite(Value) && (std::isnan(Worst) || Value > Worst)) Worst = Value;
    }
    return Worst;
}

void SleepFor(FTimeSpan Span)
{
    if (Span.count() > 0) std::this_thread::sleep_for(Span);
}

std::string PlayersText(int32_t Players) { return std::to_string(Players); }
} // namespace

// ---- Records ------------------------------------------------------------------------------

std::string FPlayerTraffic::ToString() const
{
    return fmt::format("FPlayerTraffic {{ PacketsPerSecond = {}, BytesPerPacket = {} }}",
                       RecordText::Double(PacketsPerSecond), RecordText::Double(BytesPerPacket));
}

std::string MatchBench::Settings::ToString() const
{
    return fmt::format("Settings {{ PlayersPerMatch = {}, MaxMatches = {}, Warmup = {}, Measure = {}, BudgetMs = {}, "
                       "PortBase = {}, FullMatch = {}, Quick = {}, TickSeconds = {}, Idle = {}, Spread = {} }}",
                       PlayersPerMatch, MaxMatches, RecordText::TimeSpan(Warmup), RecordText::TimeSpan(Measure),
                       RecordText::Double(BudgetMs), PortBase, RecordText::Bool(FullMatch), RecordText::Bool(Quick),
                       RecordText::Double(TickSeconds), RecordText::Bool(Idle), RecordText::Bool(Spread));
}

bool MatchBench::StepResult::operator==(const StepResult& Other) const
{
    return Matches == Other.Matches && PlayersPerMatch == Other.PlayersPerMatch && Joined == Other.Joined &&
           SameDouble(TickP50, Other.TickP50) && SameDouble(TickP95, Other.TickP95) &&
           SameDouble(TickP99, Other.TickP99) && SameDouble(TickMax, Other.TickMax) &&
           SameDouble(TickRate, Other.TickRate) && SameDouble(CpuPercent, Other.CpuPercent) &&
           SameDouble(MemoryMiB, Other.MemoryMiB) && SameDouble(StartupMs, Other.StartupMs) &&
           SameDouble(OutMbps, Other.OutMbps) && SameDouble(KbpsPerPlayer, Other.KbpsPerPlayer) &&
           SameDouble(PacketsPerPlayer, Other.PacketsPerPlayer) && SameDouble(PickupsPerMatch, Other.PickupsPerMatch) &&
           SameDouble(ForagedPerMatch, Other.ForagedPerMatch) &&
           Dropped == Other.Dropped && Error == Other.Error;
}

std::string MatchBench::StepResult::ToString() const
{
    using R = RecordText;
    return fmt::format("StepResult {{ Matches = {}, PlayersPerMatch = {}, Joined = {}, TickP50 = {}, TickP95 = {}, "
                       "TickP99 = {}, TickMax = {}, TickRate = {}, CpuPercent = {}, MemoryMiB = {}, StartupMs = {}, "
                       "OutMbps = {}, KbpsPerPlayer = {}, PacketsPerPlayer = {}, PickupsPerMatch = {}, ForagedPerMatch = {}, Dropped = {}, Error = {} }}",
                       Matches, PlayersPerMatch, Joined, R::Double(TickP50), R::Double(TickP95), R::Double(TickP99),
                       R::Double(TickMax), R::Double(TickRate), R::Double(CpuPercent), R::Double(MemoryMiB),
                       R::Double(StartupMs), R::Double(OutMbps), R::Double(KbpsPerPlayer),
                       R::Double(PacketsPerPlayer), R::Double(PickupsPerMatch), R::Double(ForagedPerMatch), Dropped, R::Optional(Error));
}

bool MatchBench::StepResult::Healthy(double BudgetMs, float TickSeconds) const
{
    const double WantedRate = 0.95 / static_cast<double>(TickSeconds);
    // Written so that a NaN tick figure fails every comparison.
    return !Error && Dropped == 0 && TickP95 <= BudgetMs && TickRate >= WantedRate &&
           static_cast<int64_t>(Joined) >= static_cast<int64_t>(Matches) * PlayersPerMatch;
}

std::vector<FReportValue> MatchBench::StepResult::Row() const
{
    return {Matches,   PlayersPerMatch, Joined,   TickP50,    TickP95,   TickP99,      TickMax,
            TickRate,  CpuPercent,      MemoryMiB, StartupMs, OutMbps,   KbpsPerPlayer, PacketsPerPlayer,
            Dropped,   FReportValue(Error)};
}

const std::vector<std::string>& MatchBench::Columns()
{
    static const std::vector<std::string> Names = {
        "matches",   "players/match", "joined",  "tickP50ms",     "tickP95ms",
        "tickP99ms", "tickMaxMs",     "ticksPerSec", "cpuPercent", "memoryMiB",
        "startupMs", "outMbps",       "kbpsPerPlayer", "packetsPerSecPerPlayer", "dropped",
        "error"};
    return Names;
}

// ---- Process readings ---------------------------------------------------------------------

double MatchBench::ProcessCpuSeconds()
{
    timespec Used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Used) != 0) return 0;
    return static_cast<double>(Used.tv_sec) + static_cast<double>(Used.tv_nsec) / 1e9;
}

double MatchBench::WorkingSetMiB()
{
    malloc_trim(0);
    // The second field of statm is the resident page count.
    std::ifstream Statm("/proc/self/statm");
    uint64_t Size = 0;
    uint64_t Resident = 0;
    if (!(Statm >> Size >> Resident)) return 0;
    const long PageBytes = sysconf(_SC_PAGESIZE);
    return static_cast<double>(Resident) * static_cast<double>(PageBytes > 0 ? PageBytes : 4096) / (1024.0 * 1024.0);
}

// ---- Plans ----------------------------------------------------------------------------------

std::vector<int32_t> MatchBench::PlayerSteps(int32_t PlayersPerMatch, bool bQuick)
{
    const std::vector<int32_t> Base = bQuick ? std::vector<int32_t>{10, 50, 100}
                                              : std::vector<int32_t>{1, 10, 25, 50, 75, 100};
    std::vector<int32_t> Steps;
    auto AddOnce = [&Steps](int32_t Players)
    {
        if (std::find(Steps.begin(), Steps.end(), Players) == Steps.end()) Steps.push_back(Players);
    };
    for (int32_t Players : Base)
        if (Players <= PlayersPerMatch) AddOnce(Players);
    AddOnce(PlayersPerMatch);
    return Steps;
}

std::vector<int32_t> MatchBench::MatchCounts(int32_t MaxMatches)
{
    std::vector<int32_t> Counts;
    for (int64_t Count = 1; Count <= MaxMatches; Count = Count < 4 ? Count + 1 : Count * 3 / 2)
        Counts.push_back(static_cast<int32_t>(Count));
    return Counts;
}

// ---- One step -------------------------------------------------------------------------------

std::optional<std::string> MatchBench::NothingSent(std::span<const IBenchMatch* const> Matches)
{
    int64_t Refused = 0;
    int64_t Packets = 0;
    int64_t Players = 0;
    for (const IBenchMatch* Match : Matches)
    {
        const FBenchTraffic Traffic = Match->Traffic();
        Refused += Traffic.Refused;
        Packets += Traffic.Packets;
        Players += Match->Joined();
    }
    if (Refused > 0) return fmt::format("{} packet(s) refused by the packet handler", Refused);
    if (Players > 0 && Packets == 0) return std::string("no packet reached any player");
    return std::nullopt;
}

MatchBench::StepResult MatchBench::RunStepAsync(const Settings& Options, const RErederIzuravi& ServerSettings,
                                                int32_t Matches, int32_t PlayersPerMatch, const FMatchFactory& Factory,
                                                FRampCounters& Counters)
{
    std::stop_source Cancel;
    const FTimeSpan JoinRamp(std::min(Options.Warmup.count() * 0.5, RampMaxJoinSeconds));

    std::vector<std::unique_ptr<IBenchMatch>> Owned;
    for (int32_t I = 0; I < Matches; ++I)
    {
        FBenchMatchSpec Spec;
        Spec.Port = Options.PortBase + Counters.MatchesStarted % RampPortCycle;
        ++Counters.MatchesStarted;
        Spec.Seed = static_cast<uint32_t>(Counters.MatchesStarted);
        Spec.FirstPlayerIndex = Counters.NextPlayerIndex;
        Spec.PlayersWanted = PlayersPerMatch;
        Spec.TickSeconds = Options.TickSeconds;
        Spec.bIdle = Options.Idle;
        Spec.bSpread = Options.Spread;
        Counters.NextPlayerIndex += PlayersPerMatch;
        Owned.push_back(Factory(Spec, ServerSettings));
    }
    std::vector<const IBenchMatch*> View;
    for (const std::unique_ptr<IBenchMatch>& Match : Owned) View.push_back(Match.get());

    // Whatever ends the step, its matches are stopped before their loops
    // are waited for (a future of a running loop would wait forever).
    std::vector<std::future<void>> Loops;
    struct FStopOnExit
    {
        std::stop_source& Source;
        std::vector<std::future<void>>& Waiting;
        ~FStopOnExit()
        {
            Source.request_stop();
            for (std::future<void>& Loop : Waiting)
                if (Loop.valid()) Loop.wait();
        }
    } StopOnExit{Cancel, Loops};
    for (const std::unique_ptr<IBenchMatch>& Match : Owned) Loops.push_back(Match->RunAsync(JoinRamp, Cancel.get_token()));

    SleepFor(Options.Warmup);

    std::vector<FBenchTraffic> Before;
    for (const IBenchMatch* Match : View) Before.push_back(Match->Traffic());
    const double CpuBefore = ProcessCpuSeconds();
    const auto WindowStarted = std::chrono::steady_clock::now();
    for (const std::unique_ptr<IBenchMatch>& Match : Owned) Match->SetMeasuring(true);

    SleepFor(Options.Measure);

    for (const std::unique_ptr<IBenchMatch>& Match : Owned) Match->SetMeasuring(false);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - WindowStarted).count();
    const double CpuAfter = ProcessCpuSeconds();
    const double MemoryMiB = WorkingSetMiB();
    std::vector<FBenchTraffic> After;
    for (const IBenchMatch* Match : View) After.push_back(Match->Traffic());

    Cancel.request_stop();
    for (std::future<void>& Loop : Loops) Loop.get();

    StepResult Step;
    Step.Matches = Matches;
    Step.PlayersPerMatch = PlayersPerMatch;
    int64_t TotalTicks = 0;
    int64_t Packets = 0;
    int64_t WireBytes = 0;
    double StartupSum = 0;
    int64_t Pickups = 0;
    int64_t Foraged = 0;
    for (size_t I = 0; I < View.size(); ++I)
    {
        const IBenchMatch& Match = *View[I];
        Pickups += Match.PickupsSpawned();
        Foraged += Match.ForagedActors();
        TotalTicks += Match.Ticks();
        Packets += After[I].Packets - Before[I].Packets;
        WireBytes += After[I].WireBytes - Before[I].WireBytes;
        Step.Joined += Match.Joined();
        Step.Dropped += Match.Dropped();
        StartupSum += Match.StartupMs();
        if (!Step.Error) Step.Error = Match.Error();
    }
    const double N = static_cast<double>(std::max(Matches, 1));
    Step.TickRate = static_cast<double>(TotalTicks) / Seconds / N;
    Step.TickP50 = WorstFinite(View, [](const IBenchMatch& M) { return M.TickMs().Percentile(50); });
    Step.TickP95 = WorstFinite(View, [](const IBenchMatch& M) { return M.TickMs().Percentile(95); });
    Step.TickP99 = WorstFinite(View, [](const IBenchMatch& M) { return M.TickMs().Percentile(99); });
    Step.TickMax = WorstFinite(View, [](const IBenchMatch& M) { return M.TickMs().Max(); });
    Step.CpuPercent = (CpuAfter - CpuBefore) / Seconds / static_cast<double>(std::max(SystemInfo::LogicalCores(), 1)) * 100.0;
    Step.MemoryMiB = MemoryMiB;
    Step.StartupMs = StartupSum / N;
    Step.PickupsPerMatch = static_cast<double>(Pickups) / N;
    Step.ForagedPerMatch = static_cast<double>(Foraged) / N;
    Step.OutMbps = static_cast<double>(WireBytes) * 8.0 / Seconds / 1e6;
    if (Step.Joined > 0)
    {
        Step.KbpsPerPlayer = static_cast<double>(WireBytes) * 8.0 / Seconds / 1000.0 / Step.Joined;
        Step.PacketsPerPlayer = static_cast<double>(Packets) / Seconds / Step.Joined;
    }
    if (!Step.Error) Step.Error = NothingSent(View);
    return Step;
}

void MatchBench::PrintProgress(const StepResult& Step, const Settings& Options)
{
    const std::string Status = Step.Error                                       ? "FAILED (" + *Step.Error + ")"
                               : Step.Healthy(Options.BudgetMs, Options.TickSeconds) ? "ok"
                                                                                 : "OVER BUDGET";
    auto F = [](double Value) { return Report::Format(Value); };
    Report::WriteLine(fmt::format("    {:>3} x {:>3} players: tick p50 {} / p95 {} / p99 {} ms, {} ticks/s, CPU {}%, "
                                  "out {} Mbit/s ({} kbit/s/player), {} MiB, {} pickups/match, {} foraged/match - {}",
                                  Step.Matches, Step.PlayersPerMatch, F(Step.TickP50), F(Step.TickP95),
                                  F(Step.TickP99), F(Step.TickRate), F(Step.CpuPercent), F(Step.OutMbps),
                                  F(Step.KbpsPerPlayer), F(Step.MemoryMiB), F(Step.PickupsPerMatch),
                                  F(Step.ForagedPerMatch), Status));
}

// ---- The ramp -------------------------------------------------------------------------------

namespace
{
// A fresh temporary folder, removed with everything in it when it goes.
struct FBenchSaveFolder
{
    std::string Path;
    FBenchSaveFolder()
    {
        std::string Template = (std::filesystem::temp_directory_path() / "vorel-bench-saves-XXXXXX").string();
        if (mkdtemp(Template.data()) != nullptr) Path = Template;
    }
    ~FBenchSaveFolder()
    {
        std::error_code Ignored;
        if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
    }
    FBenchSaveFolder(const FBenchSaveFolder&) = delete;
    FBenchSaveFolder& operator=(const FBenchSaveFolder&) = delete;
};
} // namespace

std::optional<FPlayerTraffic> MatchBench::RunAsync(Report& Target, const Settings& Options, const FStepRunner& Steps)
{
    // Unless REP_LOG is exactly "1", a benchmark run logs no replication.
    NetDebugLog::SetRepDefault(false);
    RErederIzuravi ServerSettings = RErederIzuravi::FromEnvironment(std::nullopt);
    if (!Options.FullMatch) ServerSettings = ServerSettings.With({{GameModeSettings::AircraftEnabled.Key(), "0"}});
    // Creative matches save their synthetic players' islands into a folder
    // of the run's own, removed afterwards: the synthetic accounts repeat in
    // every match and every run, and none of it belongs among real saves.
    std::optional<FBenchSaveFolder> SaveFolder;
    if (const std::string* Dir = ServerSettings.TextOf(CreativeSettings::SaveDir); Dir == nullptr || Dir->empty())
    {
        SaveFolder.emplace();
        if (!SaveFolder->Path.empty())
            ServerSettings = ServerSettings.With({{CreativeSettings::SaveDir.Key(), SaveFolder->Path}});
    }
    if (Steps) return RunRamp(Target, Options, ServerSettings, Steps);
    LoadSharedTables(ServerSettings, Options);
    return RunAsync(Target, Options, ServerSettings,
             [](const FBenchMatchSpec& Spec, const RErederIzuravi& Server) -> std::unique_ptr<IBenchMatch>
             { return std::make_unique<BenchMatch>(Spec, Server); });
}

void MatchBench::LoadSharedTables(const RErederIzuravi& ServerSettings, const Settings& Options)
{
    FBenchMatchSpec Spec;
    // Enough players for a parallel pass.
    Spec.PlayersWanted = 4;
    Spec.TickSeconds = Options.TickSeconds;
    Spec.bIdle = Options.Idle;
    BenchMatch Match(Spec, ServerSettings);
    std::stop_source Cancel;
    std::future<void> Loop = Match.RunAsync(FTimeSpan(0.1), Cancel.get_token());
    SleepFor(FTimeSpan(1.0));
    Cancel.request_stop();
    Loop.get();
}

std::optional<FPlayerTraffic> MatchBench::RunAsync(Report& Target, const Settings& Options,
                                                   const RErederIzuravi& ServerSettings, const FMatchFactory& Factory)
{
    FRampCounters Counters;
    return RunRamp(Target, Options, ServerSettings,
                   [&Factory, &Counters](const Settings& StepOptions, const RErederIzuravi& Server, int32_t Matches,
                                         int32_t Players)
                   { return RunStepAsync(StepOptions, Server, Matches, Players, Factory, Counters); });
}

std::optional<FPlayerTraffic> MatchBench::RunRamp(Report& Target, const Settings& Options,
                                                  const RErederIzuravi& ServerSettings, const FStepRunner& StepRunner)
{
    Report::Section& Section = Target.Begin("matches", "Match capacity (synthetic players)");
    const double BaselineMiB = WorkingSetMiB();
    std::optional<FPlayerTraffic> PerPlayer;
    NetDebugLog::SetRepDefault(false);

    const double Budget = Options.BudgetMs;
    Section.Add("tickBudget", Budget, "ms");
    Section.Add("warmupPerStep", Options.Warmup.count(), "s");
    Section.Add("measurePerStep", Options.Measure.count(), "s");
    if (Options.FullMatch)
        Section.Note("--full-match: the match runs its real flow (bus and all) from the environment's beacon settings.");
    else
        Section.Note("Players stay on the warmup island running in circles (AIRCRAFT_ENABLED=0), so every step "
                     "measures the same kind of load.");
    Section.Note(fmt::format("A step is healthy when the 95th percentile tick fits the budget, the world keeps 95% of "
                             "its tick rate ({:.0f} Hz), every player joined and none was dropped. p95 rather than "
                             "p99: a few ticks of any step are slow for reasons the load does not make (the scheduler "
                             "giving the core to another thread, a burst of joins, the heap growing), and over a step "
                             "those few are the whole p99; sustained overload shows in ticks/s.",
                             1.0 / static_cast<double>(Options.TickSeconds)));

    auto RunStep = [&](int32_t Matches, int32_t Players, Report::FTable& Table)
    {
        StepResult Step = StepRunner(Options, ServerSettings, Matches, Players);
        Table.Rows.push_back(Step.Row());
        PrintProgress(Step, Options);
        return Step;
    };

    Report::WriteLine("");
    Report::WriteLine("  one match, growing:");
    Report::FTable& OneMatch = Section.AddTable("playersInOneMatch", Columns());
    std::optional<StepResult> TargetStep;
    std::optional<StepResult> LastHealthy;
    std::optional<int32_t> FailingCount;
    for (int32_t Players : PlayerSteps(Options.PlayersPerMatch, Options.Quick))
    {
        StepResult Step = RunStep(1, Players, OneMatch);
        if (Players == Options.PlayersPerMatch) TargetStep = Step;
        if (Step.Error) break;
        if (!Step.Healthy(Budget, Options.TickSeconds))
        {
            FailingCount = Players;
            break;
        }
        LastHealthy = Step;
    }

    if (FailingCount && LastHealthy)
    {
        int32_t Low = LastHealthy->PlayersPerMatch;
        int32_t High = *FailingCount;
        const int32_t Rounds = Options.Quick ? 2 : 3;
        for (int32_t Round = 0; Round < Rounds && High - Low > std::max(Low / 10, 2); ++Round)
        {
            const int32_t Mid = (Low + High) / 2;
            StepResult Step = RunStep(1, Mid, OneMatch);
            if (Step.Healthy(Budget, Options.TickSeconds))
            {
                Low = Mid;
                LastHealthy = Step;
            }
            else
                High = Mid;
        }
    }

    const std::optional<StepResult>& Reference = TargetStep ? TargetStep : LastHealthy;
    if (Reference)
    {
        if (Reference->PacketsPerPlayer > 0)
            PerPlayer = FPlayerTraffic{Reference->PacketsPerPlayer,
                                       Reference->KbpsPerPlayer * 1000.0 / 8.0 / Reference->PacketsPerPlayer};
        Section.Add("bandwidthPerPlayer", Reference->KbpsPerPlayer, "kbit/s");
        Section.Add("packetsPerPlayer", Reference->PacketsPerPlayer, "packets/s");
        Section.Add("matchStartup", Reference->StartupMs, "ms");
        Section.Add("pickupsPerMatch", Reference->PickupsPerMatch, "pickups");
        Section.Add("foragedPerMatch", Reference->ForagedPerMatch, "foraged items");
    }
    Section.Add("maxPlayersInOneMatch", LastHealthy ? LastHealthy->PlayersPerMatch : 0);
    if (TargetStep) Section.Add("tickP99With" + PlayersText(Options.PlayersPerMatch) + "Players", TargetStep->TickP99, "ms");

    const int32_t StackSize = TargetStep && TargetStep->Healthy(Budget, Options.TickSeconds) ? Options.PlayersPerMatch
                              : LastHealthy                           ? LastHealthy->PlayersPerMatch
                                                                      : 0;
    if (StackSize == 0)
        Section.Note("Not even the smallest match fits the budget on this machine.");
    else
    {
        if (StackSize != Options.PlayersPerMatch)
            Section.Note(fmt::format("A {}-player match does not fit in one tick budget here, so matches were stacked "
                                     "at {} players instead.",
                                     Options.PlayersPerMatch, StackSize));
        Report::WriteLine("");
        Report::WriteLine(fmt::format("  {}-player matches, side by side:", StackSize));
        Report::FTable& SideBySide = Section.AddTable("matchesSideBySide", Columns());
        const std::vector<int32_t> Counts = MatchCounts(Options.MaxMatches);
        std::optional<StepResult> Best;
        for (int32_t Count : Counts)
        {
            StepResult Step = RunStep(Count, StackSize, SideBySide);
            if (!Step.Healthy(Budget, Options.TickSeconds)) break;
            Best = Step;
        }
        if (Best)
        {
            Section.Add("maxMatches", Best->Matches);
            Section.Add("playersPerMatchAtMax", Best->PlayersPerMatch);
            Section.Add("maxPlayers", Best->Matches * Best->PlayersPerMatch);
            Section.Add("uplinkAtMax", Best->OutMbps, "Mbit/s");
            Section.Add("memoryAtMax", Best->MemoryMiB, "MiB");
            Section.Add("memoryPerMatch", (Best->MemoryMiB - BaselineMiB) / Best->Matches, "MiB");
            if (Best->Matches == Counts.back())
                Section.Note(fmt::format("The ramp stopped at --max-matches {} while still healthy; the real limit is "
                                         "higher.",
                                         Options.MaxMatches));
        }
    }
    Section.Note("Upload is what the matches SEND. A hub also receives roughly 20-40 kbit/s per player (client moves "
                 "and acks), not simulated here.");
    return PerPlayer;
}

} // namespace vorel
