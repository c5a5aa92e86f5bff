#pragma once

#include "Benchmark/Probes/BenchAccounts.h"
#include "Benchmark/Probes/HttpBench.h"
#include "Benchmark/Probes/ServerStats.h"
#include "Benchmark/Probes/XmppClient.h"
#include "Benchmark/Report.h"
#include "Benchmark/Samples.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorel
{

// How many XMPP connections the back end holds while sign-in and ping stay
// fast, and what each costs it: connections are opened in growing steps, one
// benchmark account each, and kept open; after every step a sample of all
// open ones is pinged for a step's duration. The first step that breaks the
// pass rule ends the ramp; every connection is closed at the end, however the
// ramp ended.
//
// Every call blocks its caller. Connects, pings and closes run on short-lived
// worker threads of their phase; an idle connection holds no thread, only its
// pending read on the FXmppIo.
class XmppBench
{
public:
    // What tests shorten; a run uses the defaults.
    struct FOptions
    {
        FXmppClientLimits Client;
        int32_t IoThreads = 0; // 0 picks from the processor count
        std::string Domain = std::string(XmppClient::DefaultDomain);
    };

    // One kept connection and the position of its account in the run's list.
    struct FHeld
    {
        size_t Account = 0;
        std::unique_ptr<XmppClient> Client;
    };

    // What one run shares with its workers.
    struct RunState
    {
        HttpBench::Settings Settings;
        std::string WebSocketUrl;
        FXmppIo* Io = nullptr;
        FOptions Options;
        // Changed only between phases, by the ramp.
        std::vector<FHeld> Held;
        int32_t Limit = 0;
        std::stop_token Cancellation;
    };

    // What one step shares with its workers.
    struct StepState
    {
        explicit StepState(RunState& Run, size_t ConnectSlots) : Run(&Run), Connected(ConnectSlots) {}

        RunState* Run;
        Samples Handshakes; // ms
        // One list per connect worker, so adding takes no shared lock.
        std::vector<std::vector<FHeld>> Connected;
        std::atomic<int32_t> Failed{0};
        std::mutex FirstErrorLock;
        std::optional<std::string> FirstError;

        Samples Pings; // ms
        std::atomic<int32_t> PingsFailed{0};
        std::optional<std::string> FirstPingError; // under FirstErrorLock
        std::chrono::steady_clock::time_point PingClock;

        void NoteFailure(const char* Message);
        void NotePingFailure(const char* Message);
    };

    // Connects one new client for the account at Index and hands it to the
    // step, or counts a failed handshake and closes the client. Only a
    // failure of another kind, or of the closing, escapes.
    static void ConnectOne(StepState& Step, size_t Index, const BenchAccounts::Account& Account, std::stop_token Cancel,
                           size_t Slot);
    // Pings one kept client until the step's time is up. A broken, closed or
    // silent connection ends it quietly (counted as a failed ping); a
    // cancellation of the run escapes.
    static void PingOne(StepState& Step, XmppClient& Client);
    // Closes one kept client; its failure escapes.
    static void CloseOne(XmppClient& Client);

    // Runs Body for every index below Count, at most MaxAtOnce at a time,
    // each on a worker thread; Slot names the worker (below MaxAtOnce). The
    // token handed to a body fires with Cancel or, when bStopOnFailure, once
    // a body failed; no index is started after that. Returns when every
    // started body has ended, then throws the first failure, or
    // FOperationCanceled when Cancel fired.
    using FBody = std::function<void(size_t Index, size_t Slot, std::stop_token Cancel)>;
    static void ForEach(size_t Count, size_t MaxAtOnce, std::stop_token Cancel, bool bStopOnFailure, const FBody& Body);

    // The back end's address as ws (wss for https) with the path "//";
    // never its user information.
    static std::string WebSocketAddress(const FHttpUrl& Server);
    // The step targets up to Limit, the last one always Limit.
    static std::vector<int32_t> Steps(bool bQuick, int32_t Limit);
    // Positions in the kept list of the clients a step pings.
    static std::vector<size_t> PingSample(size_t Kept);
    // The first Count accounts, in list order, without a kept connection.
    static std::vector<size_t> Batch(const std::vector<bool>& Connected, size_t Count);

    struct FStepFigures
    {
        int32_t Failed = 0;
        int32_t BatchSize = 0;
        double HandshakeP99 = 0;
        size_t PingSamples = 0;
        int32_t PingsFailed = 0;
        double PingP99 = 0;
    };
    static bool Passes(const FStepFigures& Step);

    // "    1234 connected: handshake p50 ... ms p99 ... ms, N failed, ping
    // p99 ... ms[, N pings failed][, server ... MiB]".
    static std::string StepLine(int32_t Kept, double HandshakeP50, double HandshakeP99, int32_t Failed,
                                double PingP99, int32_t PingsFailed, std::optional<double> ServerMiB);

    // Open files: the soft limit is raised to the hard one where it is lower.
    struct FOpenFiles
    {
        uint64_t Soft = 0;
        uint64_t Hard = 0;
        uint64_t Open = 0;
    };
    static FOpenFiles RaiseOpenFileLimit();
    // Files kept free beside the connections (the HTTP client, resolver, logs).
    static constexpr uint64_t SpareFiles = 64;
    // How many connections the open-file limit leaves room for.
    static int32_t ConnectionCap(const FOpenFiles& Files);

    static constexpr int32_t MaxConnectsAtOnce = 32;
    static constexpr size_t MaxPinged = 50;
    static constexpr int32_t MaxClosesAtOnce = 64;
    static constexpr double MaxFailedPercent = 1.0;
    static constexpr double MaxHandshakeP99Ms = 5000.0;
    static constexpr double MaxPingP99Ms = 1000.0;
    static constexpr std::chrono::milliseconds PingPause{100};

    // The ramp into the section "xmpp" of Target. Ends with FOperationCanceled
    // when Cancel fired, or with the failure that stopped it, in both cases
    // only after every client was closed.
    static void RunAsync(Report& Target, const ServerStats::BackEnd& Figures, const HttpBench::Settings& Settings,
                         const std::vector<BenchAccounts::Account>& Accounts, std::stop_token Cancel);
    static void RunAsync(Report& Target, const ServerStats::BackEnd& Figures, const HttpBench::Settings& Settings,
                         const std::vector<BenchAccounts::Account>& Accounts, std::stop_token Cancel,
                         const FOptions& Options);
};

} // namespace vorel
