#include "Benchmark/OperationCanceled.h"
#include "Benchmark/Probes/HttpTestBackEnd.h"
#include "Benchmark/Probes/XmppBench.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace vorel
{
namespace
{
using testing::FHttpTestBackEnd;
using namespace std::chrono_literals;

// Collects the report's console lines for one test.
class FXmppBenchConsole
{
public:
    FXmppBenchConsole() : Previous(Report::Out()) { Report::SetOut(&Writer); }
    ~FXmppBenchConsole() { Report::SetOut(Previous); }
    std::string Text() const { return Writer.Text(); }
    bool Has(std::string_view Line) const { return Text().find(std::string(Line) + "\n") != std::string::npos; }

private:
    FConsoleWriter* Previous;
    FStringConsoleWriter Writer;
};

XmppBench::FOptions XmppBenchTestOptions()
{
    XmppBench::FOptions Options;
    Options.Client.Connect = 5s;
    Options.Client.Ping = 3s; // a busy machine must not fail a step
    Options.Client.Close = 1s;
    Options.Client.Reader = 1s;
    Options.IoThreads = 2;
    return Options;
}

HttpBench::Settings XmppBenchSettings(const FHttpTestBackEnd& BackEnd, int32_t XmppMax, bool bQuick, double Seconds)
{
    HttpBench::Settings Settings;
    Settings.Server = BackEnd.Url();
    Settings.AdminKey = "right";
    Settings.XmppMax = XmppMax;
    Settings.StepDuration = FTimeSpan(Seconds);
    Settings.Quick = bQuick;
    return Settings;
}

std::vector<BenchAccounts::Account> XmppBenchAccounts(FHttpTestBackEnd& BackEnd, int32_t Count)
{
    std::vector<BenchAccounts::Account> Accounts;
    for (int32_t I = 1; I <= Count; ++I) Accounts.push_back(BackEnd.AddAccount(fmt::format("vbench{:04}", I), "pw"));
    return Accounts;
}

// Open XMPP sockets of the back end, signed in or not. It forgets one once
// it has read the client's close, which may come a moment after the ramp
// returned; a sign-in it holds back forgets its socket when it answers.
int32_t XmppBenchLiveAfterClosing(FHttpTestBackEnd& BackEnd)
{
    const auto Until = std::chrono::steady_clock::now() + 20s; // returns at once when all closed
    const auto Open = [&] {
        const FHttpTestBackEnd::FXmppSessions Now = BackEnd.XmppSessions();
        return std::max(Now.Live, Now.Sockets);
    };
    while (Open() > 0 && std::chrono::steady_clock::now() < Until) std::this_thread::sleep_for(20ms);
    return Open();
}

int32_t XmppBenchInt(const FReportValue& Value) { return std::get<int32_t>(Value.Get()); }
double XmppBenchReal(const FReportValue& Value) { return std::get<double>(Value.Get()); }

std::vector<std::string> XmppBenchMetricNames(const Report::Section& Section)
{
    std::vector<std::string> Names;
    for (const Report::FMetric& Each : Section.Metrics()) Names.push_back(Each.Name);
    return Names;
}

const std::string XmppBenchRuleNote =
    "A step passes with under 1% failed handshakes, handshake p99 under 5 s and ping p99 under 1 s, and with answered "
    "pings of which under 1% failed. Memory per connection is the working set's growth from the first step to the last "
    "divided by the connections added, so it includes GC headroom (and is missing when the heap happened to shrink).";

struct FXmppBenchRun
{
    explicit FXmppBenchRun(FHttpTestBackEnd& BackEnd) : Client(HttpBench::NewClient(BackEnd.Url())) {}

    std::unique_ptr<FHttpClient> Client;
    std::optional<std::string> AdminKey = "right";
    Report Results;

    const Report::Section& Run(const HttpBench::Settings& Settings, const std::vector<BenchAccounts::Account>& Accounts,
                               std::stop_token Cancel = {}, const XmppBench::FOptions& Options = XmppBenchTestOptions())
    {
        XmppBench::RunAsync(Results, ServerStats::BackEnd{Client.get(), AdminKey}, Settings, Accounts, Cancel, Options);
        return Results.Sections().back();
    }
};

TEST(XmppBenchPlan, StepsEndAtTheLimit)
{
    struct FCase
    {
        bool bQuick;
        int32_t Limit;
        std::vector<int32_t> Steps;
    };
    const FCase Cases[] = {
        {true, 150, {50, 100, 150}},
        {true, 200, {50, 100, 200}},
        {true, 1000, {50, 100, 200, 1000}},
        {false, 600, {100, 250, 500, 600}},
        {false, 1000, {100, 250, 500, 1000}},
        {false, 30, {30}},
        {false, 10000, {100, 250, 500, 1000, 2000, 5000, 10000}},
        {false, 12000, {100, 250, 500, 1000, 2000, 5000, 10000, 12000}},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(XmppBench::Steps(Case.bQuick, Case.Limit), Case.Steps) << Case.bQuick << " " << Case.Limit;
}

TEST(XmppBenchPlan, PingSampleSpreadsOverTheKeptClients)
{
    EXPECT_TRUE(XmppBench::PingSample(0).empty());
    EXPECT_EQ(XmppBench::PingSample(3), (std::vector<size_t>{0, 1, 2}));
    struct FCase
    {
        size_t Kept;
        size_t Count;
        size_t Every;
    };
    for (const FCase& Case : {FCase{40, 40, 1}, FCase{99, 50, 1}, FCase{120, 50, 2}, FCase{10049, 50, 200}})
    {
        const std::vector<size_t> Sample = XmppBench::PingSample(Case.Kept);
        ASSERT_EQ(Sample.size(), Case.Count) << Case.Kept;
        for (size_t I = 0; I < Sample.size(); ++I) EXPECT_EQ(Sample[I], I * Case.Every) << Case.Kept;
    }
}

TEST(XmppBenchPlan, BatchSkipsAccountsAlreadyConnected)
{
    // After a step in which account 1 failed: it is tried again, the kept
    // ones never a second time.
    const std::vector<bool> Connected = {true, false, true, true, false, false, false};
    EXPECT_EQ(XmppBench::Batch(Connected, 3), (std::vector<size_t>{1, 4, 5}));
    EXPECT_EQ(XmppBench::Batch(Connected, 9), (std::vector<size_t>{1, 4, 5, 6}));
    EXPECT_TRUE(XmppBench::Batch(Connected, 0).empty());
}

TEST(XmppBenchPlan, PassRule)
{
    const double NaN = std::nan("");
    struct FCase
    {
        XmppBench::FStepFigures Step;
        bool bPasses;
    };
    const FCase Cases[] = {
        {{0, 100, 80, 300, 0, 2}, true},
        {{1, 100, 80, 300, 0, 2}, true}, // exactly 1% failed
        {{2, 100, 80, 300, 0, 2}, false},
        {{1, 0, NaN, 300, 0, 2}, false}, // a failure without a batch counts against one
        {{0, 0, NaN, 300, 0, 2}, true},  // nothing to connect, pings answered
        {{0, 100, 5000, 300, 0, 2}, true},
        {{0, 100, 5000.001, 300, 0, 2}, false},
        {{0, 100, 80, 300, 0, 1000}, true},
        {{0, 100, 80, 300, 0, 1000.001}, false},
        {{0, 100, 80, 0, 0, NaN}, false},  // no ping answered
        {{0, 100, 80, 0, 5, NaN}, false},  // every ping failed
        {{0, 100, 80, 99, 1, 2}, true},    // exactly 1% of the pings failed
        {{0, 100, 80, 98, 2, 2}, false},
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(XmppBench::Passes(Case.Step), Case.bPasses)
            << Case.Step.Failed << "/" << Case.Step.BatchSize << " hs " << Case.Step.HandshakeP99 << " pings "
            << Case.Step.PingSamples << "+" << Case.Step.PingsFailed << " p99 " << Case.Step.PingP99;
}

TEST(XmppBenchPlan, WebSocketAddressKeepsAllButSchemeAndPath)
{
    struct FCase
    {
        std::string_view Server;
        std::string_view Address;
    };
    const FCase Cases[] = {
        {"http://127.0.0.1:8080/", "ws://127.0.0.1:8080//"},
        {"https://back.example/some/path?x=1#frag", "wss://back.example//?x=1"},
        {"https://back.example:8443", "wss://back.example:8443//"},
        {"http://user:secret@[::1]:81/", "ws://[::1]:81//"}, // credentials go nowhere
    };
    for (const FCase& Case : Cases)
        EXPECT_EQ(XmppBench::WebSocketAddress(*FHttpUrl::Parse(Case.Server)), Case.Address) << Case.Server;
}

TEST(XmppBenchPlan, StepLine)
{
    const double NaN = std::nan("");
    EXPECT_EQ(XmppBench::StepLine(120, 7.25, 31.5, 0, 0.456, 0, 41.0),
              "      120 connected: handshake p50 7.25 ms p99 31.5 ms, 0 failed, ping p99 0.46 ms, server 41.0 MiB");
    EXPECT_EQ(XmppBench::StepLine(10000, 123.4, 4000, 3, NaN, 7, std::nullopt),
              "    10000 connected: handshake p50 123 ms p99 4000 ms, 3 failed, ping p99 NaN ms, 7 pings failed");
}

TEST(XmppBenchPlan, OpenFileLimit)
{
    struct FCase
    {
        XmppBench::FOpenFiles Files;
        int32_t Cap;
    };
    const FCase Cases[] = {
        {{1024, 1024, 10}, 1024 - 10 - 64},
        {{20000, 20000, 12}, 20000 - 12 - 64},
        {{70, 70, 10}, 0},
        {{UINT64_MAX, UINT64_MAX, 5}, INT32_MAX},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(XmppBench::ConnectionCap(Case.Files), Case.Cap) << Case.Files.Soft;

    // A lowered soft limit is raised back to the hard one.
    rlimit Before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Before), 0);
    if (Before.rlim_max == RLIM_INFINITY || Before.rlim_max < 512) GTEST_SKIP() << "no finite hard limit to raise to";
    rlimit Lowered = Before;
    Lowered.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &Lowered), 0);
    const XmppBench::FOpenFiles Files = XmppBench::RaiseOpenFileLimit();
    rlimit After{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &After), 0);
    EXPECT_EQ(After.rlim_cur, Before.rlim_max);
    EXPECT_EQ(Files.Soft, Before.rlim_max);
    EXPECT_EQ(Files.Hard, Before.rlim_max);
    EXPECT_GE(Files.Open, 3u);
}

TEST(XmppBenchForEach, BoundsStopsAndReports)
{
    // At most MaxAtOnce at once, every index exactly once.
    {
        std::atomic<int32_t> Running{0}, Most{0};
        std::vector<std::atomic<int32_t>> Seen(200);
        XmppBench::ForEach(Seen.size(), 7, {}, true, [&](size_t Index, size_t Slot, std::stop_token) {
            EXPECT_LT(Slot, 7u);
            const int32_t Now = Running.fetch_add(1) + 1;
            int32_t Was = Most.load();
            while (Now > Was && !Most.compare_exchange_weak(Was, Now)) {}
            std::this_thread::sleep_for(200us);
            ++Seen[Index];
            Running.fetch_sub(1);
        });
        EXPECT_LE(Most.load(), 7);
        for (const auto& Each : Seen) EXPECT_EQ(Each.load(), 1);
    }
    // A failure fires the others' token, starts nothing more and is what the
    // loop ends with; without stopping, every index still runs.
    for (const bool bStop : {true, false})
    {
        std::atomic<int32_t> Started{0}, SawStop{0};
        try
        {
            XmppBench::ForEach(500, 4, {}, bStop, [&](size_t Index, size_t, std::stop_token Token) {
                ++Started;
                if (Index == 3) throw std::runtime_error("body 3");
                std::this_thread::sleep_for(1ms);
                if (Token.stop_requested()) ++SawStop;
            });
            ADD_FAILURE() << "no failure";
        }
        catch (const std::runtime_error& Failure)
        {
            EXPECT_STREQ(Failure.what(), "body 3");
        }
        if (bStop)
        {
            EXPECT_LT(Started.load(), 500);
        }
        else
        {
            EXPECT_EQ(Started.load(), 500);
            EXPECT_EQ(SawStop.load(), 0);
        }
    }
    // A cancelled loop starts nothing and ends cancelled.
    std::stop_source Stop;
    Stop.request_stop();
    std::atomic<int32_t> Ran{0};
    EXPECT_THROW(XmppBench::ForEach(10, 2, Stop.get_token(), true, [&](size_t, size_t, std::stop_token) { ++Ran; }),
                 FOperationCanceled);
    EXPECT_EQ(Ran.load(), 0);
    EXPECT_NO_THROW(XmppBench::ForEach(0, 32, {}, true, [&](size_t, size_t, std::stop_token) { ++Ran; }));
    EXPECT_EQ(Ran.load(), 0);
}

TEST(XmppBenchRamp, EveryStepPassesUpToTheLimit)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    const std::vector<BenchAccounts::Account> Accounts = XmppBenchAccounts(BackEnd, 130);
    FXmppBenchConsole Console;
    FXmppBenchRun Ramp(BackEnd);
    const Report::Section& Section = Ramp.Run(XmppBenchSettings(BackEnd, 120, true, 0.3), Accounts);

    EXPECT_EQ(Section.Key(), "xmpp");
    ASSERT_EQ(Section.Tables().size(), 1u);
    const Report::FTable& Table = Section.Tables()[0];
    EXPECT_EQ(Table.Name, "ramp");
    EXPECT_EQ(Table.Columns, (std::vector<std::string>{"connections", "handshakeP50ms", "handshakeP99ms", "failed",
                                                        "pingP50ms", "pingP99ms", "serverWorkingSetMiB",
                                                        "serverCpuPercent", "pingsFailed"}));
    ASSERT_EQ(Table.Rows.size(), 3u);
    const int32_t Targets[] = {50, 100, 120};
    for (size_t I = 0; I < 3; ++I)
    {
        const std::vector<FReportValue>& Row = Table.Rows[I];
        EXPECT_EQ(XmppBenchInt(Row[0]), Targets[I]);
        EXPECT_GT(XmppBenchReal(Row[1]), 0.0);
        EXPECT_GE(XmppBenchReal(Row[2]), XmppBenchReal(Row[1]));
        EXPECT_EQ(XmppBenchInt(Row[3]), 0);
        EXPECT_GT(XmppBenchReal(Row[4]), 0.0);
        EXPECT_GT(XmppBenchReal(Row[6]), 0.0); // the back end's working set
        EXPECT_FALSE(Row[7].IsNone());
        EXPECT_EQ(XmppBenchInt(Row[8]), 0);
        EXPECT_NE(Console.Text().find(fmt::format("    {:>5} connected: handshake p50 ", Targets[I])), std::string::npos);
    }
    const std::vector<std::string> Metrics = XmppBenchMetricNames(Section);
    ASSERT_FALSE(Metrics.empty());
    EXPECT_EQ(Metrics[0], "connectionsHeld");
    EXPECT_EQ(Section.Metrics()[0].Value, FReportValue(120));
    if (Metrics.size() > 1)
    {
        EXPECT_EQ(Metrics[1], "serverMemoryPerConnection");
        EXPECT_EQ(Section.Metrics()[1].Unit, "KiB");
    }
    EXPECT_EQ(Section.Notes(),
              (std::vector<std::string>{"Every step passed; the limit is higher than 120 (--xmpp-max, which also sets how "
                                        "many accounts are made).",
                                        XmppBenchRuleNote}));
    EXPECT_TRUE(Console.Has("  closing 120 XMPP connections ..."));
    EXPECT_EQ(XmppBenchLiveAfterClosing(BackEnd), 0);
    EXPECT_EQ(BackEnd.XmppSessions().MostPerAccount, 1);
}

TEST(XmppBenchRamp, AFailedHandshakeTooManyEndsTheRamp)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    std::vector<BenchAccounts::Account> Accounts = XmppBenchAccounts(BackEnd, 50);
    Accounts[3].Token = "not-a-token";
    FXmppBenchConsole Console;
    FXmppBenchRun Ramp(BackEnd);
    const Report::Section& Section = Ramp.Run(XmppBenchSettings(BackEnd, 1000, true, 0.2), Accounts);

    // One step of 50 (the limit); 1 of 50 is 2%.
    ASSERT_EQ(Section.Tables()[0].Rows.size(), 1u);
    EXPECT_EQ(XmppBenchInt(Section.Tables()[0].Rows[0][0]), 49);
    EXPECT_EQ(XmppBenchInt(Section.Tables()[0].Rows[0][3]), 1);
    EXPECT_TRUE(Section.Metrics().empty());
    EXPECT_EQ(Section.Notes(),
              (std::vector<std::string>{"at 50: 1 handshakes failed - first: the server refused the sign-in waiting for "
                                        "'success'",
                                        "Even the first step failed.", XmppBenchRuleNote}));
    EXPECT_NE(Console.Text().find("       49 connected: handshake p50 "), std::string::npos);
    EXPECT_NE(Console.Text().find(" ms, 1 failed, ping p99 "), std::string::npos);
    EXPECT_TRUE(Console.Has("  closing 49 XMPP connections ..."));
    EXPECT_EQ(XmppBenchLiveAfterClosing(BackEnd), 0);
}

TEST(XmppBenchRamp, AFailedAccountIsRetriedAndAKeptOneNeverConnectsTwice)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    std::vector<BenchAccounts::Account> Accounts = XmppBenchAccounts(BackEnd, 150);
    Accounts[5].Token = "not-a-token";
    FXmppBenchRun Ramp(BackEnd);
    FXmppBenchConsole Console;
    const Report::Section& Section = Ramp.Run(XmppBenchSettings(BackEnd, 150, false, 0.2), Accounts);

    // 1 of 100 passes; the second step tries account 5 again with the 50 after
    // the first hundred: 1 of 51 fails.
    const Report::FTable& Table = Section.Tables()[0];
    ASSERT_EQ(Table.Rows.size(), 2u);
    EXPECT_EQ(XmppBenchInt(Table.Rows[0][0]), 99);
    EXPECT_EQ(XmppBenchInt(Table.Rows[0][3]), 1);
    EXPECT_EQ(XmppBenchInt(Table.Rows[1][0]), 149);
    EXPECT_EQ(XmppBenchInt(Table.Rows[1][3]), 1);
    ASSERT_FALSE(Section.Metrics().empty());
    EXPECT_EQ(Section.Metrics()[0].Name, "connectionsHeld");
    EXPECT_EQ(Section.Metrics()[0].Value, FReportValue(99));
    for (const std::string& Note : Section.Notes()) EXPECT_EQ(Note.find("Every step passed"), std::string::npos) << Note;
    EXPECT_EQ(BackEnd.XmppSessions().MostPerAccount, 1);
    EXPECT_EQ(XmppBenchLiveAfterClosing(BackEnd), 0);
}

TEST(XmppBenchRamp, UnansweredPingsFailTheStep)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    const std::vector<BenchAccounts::Account> Accounts = XmppBenchAccounts(BackEnd, 5);
    BackEnd.Command("xmpp", R"("ping": "silent")");
    FXmppBenchConsole Console;
    FXmppBenchRun Ramp(BackEnd);
    XmppBench::FOptions Options = XmppBenchTestOptions();
    Options.Client.Ping = 300ms;
    const Report::Section& Section = Ramp.Run(XmppBenchSettings(BackEnd, 5, true, 0.1), Accounts, {}, Options);

    ASSERT_EQ(Section.Tables()[0].Rows.size(), 1u);
    const std::vector<FReportValue>& Row = Section.Tables()[0].Rows[0];
    EXPECT_EQ(XmppBenchInt(Row[0]), 5);
    EXPECT_EQ(XmppBenchInt(Row[3]), 0);
    EXPECT_TRUE(std::isnan(XmppBenchReal(Row[4])));
    EXPECT_TRUE(std::isnan(XmppBenchReal(Row[5])));
    // Every connection that pinged within the step failed its ping; on a
    // loaded machine a connection may not get to ping before the step ends.
    const int32_t Failed = XmppBenchInt(Row[8]);
    EXPECT_GE(Failed, 1);
    EXPECT_LE(Failed, 5);
    EXPECT_EQ(Section.Notes(),
              (std::vector<std::string>{"at 5: " + std::to_string(Failed) +
                                            " pings failed - first: no answer to a ping in 300 ms",
                                        "Even the first step failed.", XmppBenchRuleNote}));
    EXPECT_NE(Console.Text().find(" failed, ping p99 NaN ms, " + std::to_string(Failed) + " pings failed, server "),
              std::string::npos);
    EXPECT_EQ(XmppBenchLiveAfterClosing(BackEnd), 0);
}

TEST(XmppBenchRamp, WithoutFiguresTheServerColumnsAreEmpty)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    const std::vector<BenchAccounts::Account> Accounts = XmppBenchAccounts(BackEnd, 60);
    // Someone else's connection is there before the ramp starts.
    FXmppIo Io(1);
    XmppClient Other(Io, "vorel", XmppBenchTestOptions().Client);
    Other.Connect("ws://127.0.0.1:" + std::to_string(BackEnd.Port()) + "//", BackEnd.AddAccount("other", "pw"), {});

    {
        FXmppBenchConsole Console;
        FXmppBenchRun Ramp(BackEnd);
        const Report::Section& Section = Ramp.Run(XmppBenchSettings(BackEnd, 1, true, 0.1), Accounts);
        EXPECT_EQ(Section.Notes().front(),
                  "1 XMPP clients were already connected; a benchmark account among them cannot connect again.");
    }
    FXmppBenchConsole Console;
    FXmppBenchRun Ramp(BackEnd);
    Ramp.AdminKey.reset();
    const Report::Section& Section = Ramp.Run(XmppBenchSettings(BackEnd, 60, true, 0.1), Accounts);
    // Steps of 50 and 60; the second one runs unless a busy machine failed
    // the first.
    const Report::FTable& Table = Section.Tables()[0];
    ASSERT_GE(Table.Rows.size(), 1u);
    for (const std::vector<FReportValue>& Row : Table.Rows)
    {
        EXPECT_TRUE(Row[6].IsNone());
        EXPECT_TRUE(Row[7].IsNone());
    }
    EXPECT_EQ(Console.Text().find(", server "), std::string::npos);
    for (const std::string& Name : XmppBenchMetricNames(Section)) EXPECT_EQ(Name, "connectionsHeld");
    EXPECT_EQ(Section.Notes().front().find("already connected"), std::string::npos);
    Other.Dispose();
}

TEST(XmppBenchRamp, CancellingClosesEveryConnection)
{
    VOREL_NEED_HTTP_TEST_BACK_END();
    FHttpTestBackEnd BackEnd({.Tls = std::nullopt, .AdminKey = "right"});
    const std::vector<BenchAccounts::Account> Accounts = XmppBenchAccounts(BackEnd, 40);
    struct FCase
    {
        std::string Script;
        double StepSeconds;
        // The cancel comes once the back end sees this many clients through
        // their connect (their presence), sockets open and clients pinging.
        int32_t CancelAtPresent;
        int32_t CancelAtSockets;
        int32_t CancelAtPinged;
        const char* Closing;
    };
    std::string LastEight;
    for (int32_t I = 33; I <= 40; ++I) LastEight += fmt::format("{}\"vbench{:04}\"", I > 33 ? ", " : "", I);
    const FCase Cases[] = {
        // Mid-connect, every sign-in held 60 s: the first 32 wait.
        {R"("auth_delay": 60)", 0.1, 0, 32, 0, "  closing 0 XMPP connections ..."},
        // Mid-connect, the last eight held: the 32 the stopped phase had
        // connected are closed with the rest.
        {R"("auth_delay": 60, "auth_delay_names": [)" + LastEight + "]", 0.1, 32, 40, 0,
         "  closing 32 XMPP connections ..."},
        // Mid-ping in a 20 s step: the pings start once every connect is done.
        {R"("ping": "double")", 20, 40, 40, 1, "  closing 40 XMPP connections ..."},
    };
    for (const FCase& Case : Cases)
    {
        BackEnd.Command("xmpp", Case.Script);
        FXmppBenchConsole Console;
        FXmppBenchRun Ramp(BackEnd);
        std::stop_source Stop;
        // The moment of the cancel, by the canceller's clock; a loaded machine
        // may take long to reach the state to cancel in, so the wait for it
        // is bounded only against a hang. The cancel must not wait out the
        // holds (60 s) nor the ping step (20 s).
        std::atomic<bool> bReached{false};
        std::atomic<std::chrono::steady_clock::time_point> Cancelled{std::chrono::steady_clock::time_point::max()};
        std::jthread Canceller([&] {
            const auto Until = std::chrono::steady_clock::now() + 60s;
            const auto Reached = [&] {
                const FHttpTestBackEnd::FXmppSessions Now = BackEnd.XmppSessions();
                return Now.Present >= Case.CancelAtPresent && Now.Sockets >= Case.CancelAtSockets &&
                       Now.Pinged >= Case.CancelAtPinged;
            };
            while (!(bReached = Reached()) && std::chrono::steady_clock::now() < Until)
                std::this_thread::sleep_for(10ms);
            std::this_thread::sleep_for(100ms);
            Cancelled = std::chrono::steady_clock::now();
            Stop.request_stop();
        });
        EXPECT_THROW(Ramp.Run(XmppBenchSettings(BackEnd, 40, true, Case.StepSeconds), Accounts, Stop.get_token()),
                     FOperationCanceled)
            << Case.Script;
        const auto Ended = std::chrono::steady_clock::now();
        Canceller.join();
        ASSERT_TRUE(bReached) << "the ramp never got to the state to cancel in: " << Case.Script;
        EXPECT_LT(Ended - Cancelled.load(), 8s) << Case.Script;
        const Report::Section& Section = Ramp.Results.Sections().back();
        ASSERT_EQ(Section.Tables().size(), 1u) << Case.Script;
        EXPECT_TRUE(Section.Tables()[0].Rows.empty()) << Case.Script;
        EXPECT_TRUE(Section.Metrics().empty()) << Case.Script;
        EXPECT_EQ(Section.Notes(), std::vector<std::string>{}) << Case.Script;
        EXPECT_TRUE(Console.Has(Case.Closing)) << Console.Text();
        EXPECT_EQ(XmppBenchLiveAfterClosing(BackEnd), 0) << Case.Script;
    }
}

} // namespace
} // namespace vorel
