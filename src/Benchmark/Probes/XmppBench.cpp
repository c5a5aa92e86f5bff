#include "Benchmark/Probes/XmppBench.h"

#include "Benchmark/OperationCanceled.h"

#include <dirent.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace vorel
{

namespace
{
constexpr int32_t XmppRampQuickTargets[] = {50, 100, 200};
constexpr int32_t XmppRampTargets[] = {100, 250, 500, 1000, 2000, 5000, 10000};

uint64_t XmppRampOpenFiles()
{
    DIR* Folder = opendir("/proc/self/fd");
    if (!Folder) return 0;
    uint64_t Count = 0;
    while (const dirent* Entry = readdir(Folder))
        if (Entry->d_name[0] != '.') ++Count;
    closedir(Folder);
    return Count > 0 ? Count - 1 : 0; // the folder's own descriptor
}

double XmppRampPercent(int32_t Part, int32_t Whole)
{
    return static_cast<double>(Part) * 100.0 / static_cast<double>(std::max(Whole, 1));
}

// The first memory point and what the working set grew per connection since.
struct FXmppRampMemory
{
    std::optional<std::pair<double, int32_t>> First;
    std::optional<double> PerConnection; // KiB

    void Take(double WorkingSetMiB, int32_t Kept)
    {
        if (!First) First = std::pair(WorkingSetMiB, Kept);
        const int32_t Added = Kept - First->second;
        const double Grown = WorkingSetMiB - First->first;
        if (Added >= 50 && Grown > 0) PerConnection = Grown * 1024.0 / static_cast<double>(Added);
    }
};
} // namespace

std::string XmppBench::WebSocketAddress(const FHttpUrl& Server)
{
    // Only the scheme and the path change; the user information is never
    // sent anywhere.
    return std::string(Server.IsHttps() ? "wss" : "ws") + "://" + Server.Authority() + "//" + Server.Query;
}

std::vector<int32_t> XmppBench::Steps(bool bQuick, int32_t Limit)
{
    std::vector<int32_t> List;
    const auto Add = [&](const auto& Targets) {
        for (const int32_t Target : Targets)
            if (Target <= Limit) List.push_back(Target);
    };
    if (bQuick) Add(XmppRampQuickTargets);
    else Add(XmppRampTargets);
    if (List.empty() || List.back() < Limit) List.push_back(Limit);
    return List;
}

std::vector<size_t> XmppBench::PingSample(size_t Kept)
{
    const size_t Every = std::max<size_t>(1, Kept / MaxPinged);
    std::vector<size_t> Sample;
    for (size_t At = 0; At < Kept && Sample.size() < MaxPinged; At += Every) Sample.push_back(At);
    return Sample;
}

std::vector<size_t> XmppBench::Batch(const std::vector<bool>& Connected, size_t Count)
{
    std::vector<size_t> Taken;
    for (size_t At = 0; At < Connected.size() && Taken.size() < Count; ++At)
        if (!Connected[At]) Taken.push_back(At);
    return Taken;
}

bool XmppBench::Passes(const FStepFigures& Step)
{
    if (XmppRampPercent(Step.Failed, Step.BatchSize) > MaxFailedPercent) return false;
    if (Step.HandshakeP99 > MaxHandshakeP99Ms) return false;
    // Without one answered ping nothing says the back end still serves its
    // connections; a ping that failed is an answer that never came.
    if (Step.PingSamples == 0) return false;
    const int64_t Pings = static_cast<int64_t>(Step.PingSamples) + Step.PingsFailed;
    if (static_cast<double>(Step.PingsFailed) * 100.0 / static_cast<double>(Pings) > MaxFailedPercent) return false;
    return !(Step.PingP99 > MaxPingP99Ms);
}

std::string XmppBench::StepLine(int32_t Kept, double HandshakeP50, double HandshakeP99, int32_t Failed, double PingP99,
                                int32_t PingsFailed, std::optional<double> ServerMiB)
{
    std::string Line = fmt::format("    {:>5} connected: handshake p50 {} ms p99 {} ms, {} failed, ping p99 {} ms", Kept,
                                   Report::Format(HandshakeP50), Report::Format(HandshakeP99), Failed,
                                   Report::Format(PingP99));
    if (PingsFailed > 0) Line += fmt::format(", {} pings failed", PingsFailed);
    if (ServerMiB) Line += fmt::format(", server {} MiB", Report::Format(*ServerMiB));
    return Line;
}

XmppBench::FOpenFiles XmppBench::RaiseOpenFileLimit()
{
    FOpenFiles Files;
    rlimit Limit{};
    if (getrlimit(RLIMIT_NOFILE, &Limit) == 0)
    {
        if (Limit.rlim_cur < Limit.rlim_max)
        {
            rlimit Raised = Limit;
            Raised.rlim_cur = Limit.rlim_max;
            if (setrlimit(RLIMIT_NOFILE, &Raised) == 0) Limit = Raised;
        }
        Files.Soft = Limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<uint64_t>::max() : Limit.rlim_cur;
        Files.Hard = Limit.rlim_max == RLIM_INFINITY ? std::numeric_limits<uint64_t>::max() : Limit.rlim_max;
    }
    else
    {
        Files.Soft = Files.Hard = std::numeric_limits<uint64_t>::max();
    }
    Files.Open = XmppRampOpenFiles();
    return Files;
}

int32_t XmppBench::ConnectionCap(const FOpenFiles& Files)
{
    const uint64_t Used = Files.Open + SpareFiles;
    if (Files.Soft <= Used) return 0;
    return static_cast<int32_t>(std::min<uint64_t>(Files.Soft - Used, std::numeric_limits<int32_t>::max()));
}

void XmppBench::RunAsync(Report& Target, const ServerStats::BackEnd& Figures, const HttpBench::Settings& Settings,
                         const std::vector<BenchAccounts::Account>& Accounts, std::stop_token Cancel)
{
    RunAsync(Target, Figures, Settings, Accounts, Cancel, FOptions{});
}

void XmppBench::RunAsync(Report& Target, const ServerStats::BackEnd& Figures, const HttpBench::Settings& Settings,
                         const std::vector<BenchAccounts::Account>& Accounts, std::stop_token Cancel,
                         const FOptions& Options)
{
    Report::Section& Section = Target.Begin("xmpp", "Vorel.Server.Http XMPP connections");

    // The io threads outlive every client made on them.
    FXmppIo Io(Options.IoThreads);
    RunState Run;
    Run.Settings = Settings;
    Run.WebSocketUrl = WebSocketAddress(Settings.Server);
    Run.Io = &Io;
    Run.Options = Options;
    Run.Cancellation = Cancel;
    Run.Limit = static_cast<int32_t>(
        std::min<int64_t>(Settings.XmppMax, static_cast<int64_t>(Accounts.size())));

    // Every connection is one open file here.
    const FOpenFiles Files = RaiseOpenFileLimit();
    const int32_t Cap = ConnectionCap(Files);
    const bool bCapped = Run.Limit > Cap;
    if (bCapped)
    {
        Section.Note(fmt::format("Open files are limited to {} (RLIMIT_NOFILE, hard limit {}) with {} in use, so the ramp "
                                 "stops at {} connections instead of {}.",
                                 Files.Soft, Files.Hard, Files.Open, Cap, Run.Limit));
        Run.Limit = Cap;
    }
    const std::vector<int32_t> Targets = Steps(Settings.Quick, Run.Limit);

    if (const std::optional<ServerStats::Snapshot> Baseline = ServerStats::ReadAsync(Figures, Cancel);
        Baseline && Baseline->XmppClients > 0)
        Section.Note(fmt::format("{} XMPP clients were already connected; a benchmark account among them cannot connect "
                                 "again.",
                                 Baseline->XmppClients));

    Report::FTable& Table = Section.AddTable(
        "ramp", {"connections", "handshakeP50ms", "handshakeP99ms", "failed", "pingP50ms", "pingP99ms",
                 "serverWorkingSetMiB", "serverCpuPercent", "pingsFailed"});

    std::optional<int32_t> HeldConnections;
    FXmppRampMemory Memory;
    std::vector<bool> AccountConnected(Accounts.size(), false);
    std::exception_ptr Stopped;
    try
    {
        for (const int32_t Goal : Targets)
        {
            StepState Step(Run, MaxConnectsAtOnce);
            const std::optional<ServerStats::Snapshot> StartFigures = ServerStats::ReadAsync(Figures, Cancel);

            const int64_t Wanted = static_cast<int64_t>(Goal) - static_cast<int64_t>(Run.Held.size());
            const std::vector<size_t> Chosen = Batch(AccountConnected, Wanted > 0 ? static_cast<size_t>(Wanted) : 0);
            std::exception_ptr ConnectFailure;
            try
            {
                ForEach(Chosen.size(), MaxConnectsAtOnce, Cancel, true,
                        [&](size_t At, size_t Slot, std::stop_token Token) {
                            ConnectOne(Step, Chosen[At], Accounts[Chosen[At]], Token, Slot);
                        });
            }
            catch (...)
            {
                ConnectFailure = std::current_exception();
            }
            // Also after a failed phase: what it connected is closed with the
            // rest at the end.
            std::vector<FHeld> Added;
            for (std::vector<FHeld>& Each : Step.Connected)
                for (FHeld& Held : Each) Added.push_back(std::move(Held));
            std::sort(Added.begin(), Added.end(), [](const FHeld& A, const FHeld& B) { return A.Account < B.Account; });
            for (FHeld& Held : Added)
            {
                AccountConnected[Held.Account] = true;
                Run.Held.push_back(std::move(Held));
            }
            if (ConnectFailure) std::rethrow_exception(ConnectFailure);
            if (const std::exception_ptr Escaped = Io.TakeFailure()) std::rethrow_exception(Escaped);

            const std::vector<size_t> Sample = PingSample(Run.Held.size());
            Step.PingClock = std::chrono::steady_clock::now();
            ForEach(Sample.size(), Sample.size(), Cancel, true,
                    [&](size_t At, size_t, std::stop_token) { PingOne(Step, *Run.Held[Sample[At]].Client); });

            if (const std::exception_ptr Escaped = Io.TakeFailure()) std::rethrow_exception(Escaped);

            const std::optional<ServerStats::Snapshot> EndFigures = ServerStats::ReadAsync(Figures, Cancel);

            const int32_t Kept = static_cast<int32_t>(Run.Held.size());
            const int32_t Failed = Step.Failed.load();
            const int32_t PingsFailed = Step.PingsFailed.load();
            const double HandshakeP50 = Step.Handshakes.Percentile(50);
            const double HandshakeP99 = Step.Handshakes.Percentile(99);
            const double PingP50 = Step.Pings.Percentile(50);
            const double PingP99 = Step.Pings.Percentile(99);
            const std::optional<double> ServerMiB =
                EndFigures ? std::optional<double>(EndFigures->WorkingSetMiB) : std::nullopt;
            Table.Rows.push_back({Kept, HandshakeP50, HandshakeP99, Failed, PingP50, PingP99, ServerMiB,
                                  ServerStats::CpuPercent(StartFigures, EndFigures), PingsFailed});
            Report::WriteLine(StepLine(Kept, HandshakeP50, HandshakeP99, Failed, PingP99, PingsFailed, ServerMiB));
            {
                std::lock_guard Lock(Step.FirstErrorLock);
                if (Failed > 0 && Step.FirstError)
                    Section.Note(fmt::format("at {}: {} handshakes failed - first: {}", Goal, Failed, *Step.FirstError));
                if (PingsFailed > 0 && Step.FirstPingError)
                    Section.Note(fmt::format("at {}: {} pings failed - first: {}", Goal, PingsFailed, *Step.FirstPingError));
            }

            const FStepFigures Judged{Failed, static_cast<int32_t>(Chosen.size()), HandshakeP99, Step.Pings.Count(),
                                      PingsFailed, PingP99};
            if (!Passes(Judged)) break;
            HeldConnections = Kept;
            if (EndFigures) Memory.Take(EndFigures->WorkingSetMiB, Kept);
        }
    }
    catch (...)
    {
        Stopped = std::current_exception();
    }

    // Without the run's token: Ctrl+C must not leave connections open.
    Report::WriteLine(fmt::format("  closing {} XMPP connections ...", Run.Held.size()));
    std::exception_ptr CloseFailure;
    try
    {
        ForEach(Run.Held.size(), MaxClosesAtOnce, {}, false,
                [&](size_t At, size_t, std::stop_token) { CloseOne(*Run.Held[At].Client); });
    }
    catch (...)
    {
        CloseFailure = std::current_exception();
    }
    Run.Held.clear();
    if (CloseFailure) std::rethrow_exception(CloseFailure);
    if (Stopped) std::rethrow_exception(Stopped);

    if (HeldConnections)
    {
        Section.Add("connectionsHeld", *HeldConnections);
        if (*HeldConnections == Run.Limit && !bCapped)
            Section.Note(fmt::format("Every step passed; the limit is higher than {} (--xmpp-max, which also sets how "
                                     "many accounts are made).",
                                     Run.Limit));
    }
    else
    {
        Section.Note("Even the first step failed.");
    }
    if (Memory.PerConnection) Section.Add("serverMemoryPerConnection", *Memory.PerConnection, "KiB");
    Section.Note("A step passes with under 1% failed handshakes, handshake p99 under 5 s and ping p99 under 1 s, and "
                 "with answered pings of which under 1% failed. Memory per connection is the working set's growth from "
                 "the first step to the last divided by the connections added, so it includes GC headroom (and is "
                 "missing when the heap happened to shrink).");
}

} // namespace vorel
