#include "Benchmark/Probes/UdpBench.h"

#include "Benchmark/Report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;

constexpr double UdpTestNaN = std::numeric_limits<double>::quiet_NaN();

// What a far end does with each datagram it gets.
enum class EUdpTestPeer
{
    Echo,      // kind 1 -> 2, like the echo server
    Mirror,    // sends it back unchanged (kind 1)
    Duplicate, // echoes it twice
    Silent,    // keeps it
};

// A far end on 127.0.0.1 that records every datagram (stream id, sequence,
// size) before it answers, so a step's figures can be checked against what
// really crossed the wire.
class FUdpTestPeer
{
public:
    explicit FUdpTestPeer(EUdpTestPeer Mode) : Socket(UdpBench::NewSocket()), Mode(Mode)
    {
        Socket.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
        Endpoint = Socket.LocalEndpoint();
        Thread = std::jthread([this] { Serve(); });
    }
    ~FUdpTestPeer()
    {
        Socket.Shutdown();
        Thread.join();
    }

    FIpEndpoint Endpoint;

    struct FSeen
    {
        uint32_t Id;
        uint32_t Sequence;
        size_t Size;
    };
    std::vector<FSeen> Seen() const
    {
        std::lock_guard Guard(Lock);
        return SeenList;
    }

private:
    void Serve()
    {
        std::vector<uint8_t> Buffer(4096);
        while (true)
        {
            const FProbeReceived Got = Socket.Receive(Buffer);
            if (Got.Status == EProbeReceive::Closed) return;
            if (Got.Status != EProbeReceive::Datagram) continue;
            const std::span<uint8_t> Datagram = std::span(Buffer).first(Got.Size);
            FProbeHeader Header;
            Wire::TryRead(Datagram, Header);
            {
                std::lock_guard Guard(Lock);
                SeenList.push_back({Header.Id, Header.Sequence, Got.Size});
            }
            if (Mode == EUdpTestPeer::Silent) continue;
            if (Mode != EUdpTestPeer::Mirror) Datagram[Wire::KindOffset] = 2;
            Socket.SendTo(Datagram, Got.Sender);
            if (Mode == EUdpTestPeer::Duplicate) Socket.SendTo(Datagram, Got.Sender);
        }
    }

    FProbeSocket Socket;
    EUdpTestPeer Mode;
    mutable std::mutex Lock;
    std::vector<FSeen> SeenList;
    std::jthread Thread;
};

UdpBench::Settings UdpTestSettings(int32_t Streams, int32_t PacketSize = 400)
{
    UdpBench::Settings Options;
    Options.PacketSize = PacketSize;
    Options.Streams = Streams;
    return Options;
}

// --- the echo server ------------------------------------------------------

// Listen on an ephemeral port on a thread of its own; its first line gives the port.
class FUdpTestListener
{
public:
    FUdpTestListener()
    {
        Thread = std::jthread([this](std::stop_token Token) { UdpBench::Listen(0, Token, &Console); });
        for (int I = 0; I < 200 && Console.Text().find(" - Ctrl+C") == std::string::npos; ++I)
            std::this_thread::sleep_for(10ms);
        const std::string Text = Console.Text();
        const size_t Colon = Text.rfind(':', Text.find(" - Ctrl+C"));
        Port = static_cast<uint16_t>(std::stoi(Text.substr(Colon + 1)));
    }

    FStringConsoleWriter Console;
    uint16_t Port = 0;
    std::jthread Thread; // last: stopped and joined first
};

std::vector<uint8_t> UdpTestRequest(size_t Size, uint8_t Kind, uint32_t Sequence)
{
    std::vector<uint8_t> Bytes(Size, 0);
    for (size_t I = 21; I < Size; ++I) Bytes[I] = static_cast<uint8_t>(I * 7);
    if (Size >= 21) Wire::Write(Bytes, Kind, 9, Sequence);
    return Bytes;
}

TEST(UdpBench, ListenEchoesRequestsOnlyAndAnnouncesItsPort)
{
    FUdpTestListener Listener;
    ASSERT_NE(Listener.Port, 0);
    FProbeSocket Client = UdpBench::NewSocket();
    Client.Connect(FIpEndpoint::V4(127, 0, 0, 1, Listener.Port));
    Client.SetReceiveTimeout(2s);

    std::vector<uint8_t> NotProbe = UdpTestRequest(21, 1, 0);
    NotProbe[3] = 'C';
    const struct
    {
        std::vector<uint8_t> Request;
        size_t ReplySize; // 0: no answer
    } Cases[] = {
        {UdpTestRequest(21, 1, 1), 21},
        {UdpTestRequest(1400, 1, 2), 1400},
        {UdpTestRequest(2100, 1, 3), 2048}, // handled as its first 2048 bytes
        {UdpTestRequest(21, 2, 4), 0},      // an echo reply is not answered
        {UdpTestRequest(20, 1, 5), 0},
        {NotProbe, 0},
    };
    // The unanswered ones go first; a reply that arrives must then be the
    // answered request's, as loopback keeps the order.
    std::vector<uint8_t> Reply(4096);
    for (const auto& Case : Cases)
    {
        ASSERT_TRUE(Client.Send(Case.Request));
        if (Case.ReplySize == 0) continue;
        const FProbeReceived Got = Client.Receive(Reply);
        ASSERT_EQ(Got.Status, EProbeReceive::Datagram);
        ASSERT_EQ(Got.Size, Case.ReplySize);
        std::vector<uint8_t> Expected(Case.Request.begin(), Case.Request.begin() + long(Case.ReplySize));
        Expected[4] = 2;
        EXPECT_EQ(std::vector<uint8_t>(Reply.begin(), Reply.begin() + long(Got.Size)), Expected);
    }
    // The unanswered ones after the last answered one are not answered either.
    Client.SetReceiveTimeout(100ms);
    for (const auto& Case : Cases)
    {
        if (Case.ReplySize == 0)
        {
            ASSERT_TRUE(Client.Send(Case.Request));
        }
    }
    EXPECT_EQ(Client.Receive(Reply).Status, EProbeReceive::TimedOut);

    const auto Stopping = std::chrono::steady_clock::now();
    Listener.Thread.request_stop();
    Listener.Thread.join();
    EXPECT_LT(std::chrono::steady_clock::now() - Stopping, 5s) << "a cancelled server stops";
    EXPECT_EQ(Listener.Console.Text(),
              "udp echo server on UDP 0.0.0.0:" + std::to_string(Listener.Port) + " - Ctrl+C to stop\n");
}

TEST(UdpBench, ListenRefusesABadPortAndOneInUseWithoutWritingALine)
{
    FStringConsoleWriter Console;
    std::stop_source Cancel;
    EXPECT_THROW(UdpBench::Listen(70000, Cancel.get_token(), &Console), std::out_of_range);
    EXPECT_THROW(UdpBench::Listen(-1, Cancel.get_token(), &Console), std::out_of_range);

    FProbeSocket Taken = FProbeSocket::OpenIPv4();
    Taken.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    EXPECT_THROW(UdpBench::Listen(Taken.LocalEndpoint().Port, Cancel.get_token(), &Console), std::system_error);
    EXPECT_EQ(Console.Text(), "");
}

TEST(UdpBench, AFailedLoopbackEchoServerIsReportedNotFatal)
{
    FProbeSocket Taken = FProbeSocket::OpenIPv4();
    Taken.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    const int32_t Free = UdpBench::FreeUdpPort();
    const int32_t Busy = Taken.LocalEndpoint().Port;

    Report Results;
    Report::Section& Section = Results.Begin("udp", "test");
    UdpBench::FLoopbackEchoes Echoes({Free, Busy});
    EXPECT_EQ(Echoes.Endpoints(), (std::vector<FIpEndpoint>{FIpEndpoint::V4(127, 0, 0, 1, uint16_t(Free)),
                                                            FIpEndpoint::V4(127, 0, 0, 1, uint16_t(Busy))}));
    std::this_thread::sleep_for(200ms);
    Echoes.Stop();
    Echoes.ReportFailures(Section);
    Echoes.ReportFailures(Section); // once only
    ASSERT_EQ(Section.Notes().size(), 1u);
    EXPECT_TRUE(Section.Notes()[0].starts_with("The loopback echo server of stream 1 (127.0.0.1:" +
                                               std::to_string(Busy) + ") failed, so that stream gets no echo replies: "))
        << Section.Notes()[0];
}

TEST(UdpBench, FreeUdpPortCanBeBoundOnLoopback)
{
    const int32_t Port = UdpBench::FreeUdpPort();
    EXPECT_GT(Port, 0);
    FProbeSocket Socket = UdpBench::NewSocket();
    EXPECT_NO_THROW(Socket.Bind(FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(Port))));
}

// One echo server a stream: ports chosen one after another and let go at
// once can come back twice, which left two streams on one server.
TEST(UdpBench, FreeUdpPortsAreAllDifferentAndEachCanBeBound)
{
    const std::vector<int32_t> Ports = UdpBench::FreeUdpPorts(64);
    ASSERT_EQ(Ports.size(), 64u);
    EXPECT_EQ(std::set<int32_t>(Ports.begin(), Ports.end()).size(), Ports.size());
    std::vector<FProbeSocket> Bound;
    for (const int32_t Port : Ports)
    {
        Bound.push_back(UdpBench::NewSocket());
        EXPECT_NO_THROW(Bound.back().Bind(FIpEndpoint::V4(127, 0, 0, 1, static_cast<uint16_t>(Port)))) << Port;
    }
    EXPECT_TRUE(UdpBench::FreeUdpPorts(0).empty());
}

// --- one step -------------------------------------------------------------

TEST(UdpBench, AStepsFiguresAreTheCountsThatCrossedTheWire)
{
    FUdpTestPeer Peer(EUdpTestPeer::Echo);
    const std::vector<FIpEndpoint> Targets{Peer.Endpoint};
    UdpBench::FStepTotals Totals;
    const UdpBench::StepResult Result = UdpBench::RunStep(Targets, UdpTestSettings(2), 4000, 0.5s, &Totals);

    // 2 streams at 2000/s each for 0.5 s: 1000 each at most, and a sender that
    // a busy machine left behind at the end falls short by its backlog only,
    // by as much as the machine kept it waiting (1757 seen on one loaded
    // core). More than one stream's whole share shows both sent; how near the
    // rate the pacing comes on a loaded machine is a timing, not a test's to
    // assert. The step ends with its time, however late the senders see it.
    EXPECT_GE(Totals.SendingSeconds, 0.5);
    EXPECT_LT(Totals.SendingSeconds, 2.0);
    EXPECT_GT(Totals.Sent, 1000);
    EXPECT_LE(Totals.Sent, static_cast<int64_t>(4000 * Totals.SendingSeconds) + 2);
    EXPECT_DOUBLE_EQ(Result.SentPps, double(Totals.Sent) / Totals.SendingSeconds);
    EXPECT_DOUBLE_EQ(Result.ReceivedPps, double(Totals.Received) / Totals.SendingSeconds);
    EXPECT_DOUBLE_EQ(Result.LossPercent, double(Totals.Sent - Totals.Received) * 100 / double(Totals.Sent));

    // What the far end saw: every sent datagram, 400 bytes, numbered from 0 on each stream.
    const std::vector<FUdpTestPeer::FSeen> Seen = Peer.Seen();
    EXPECT_EQ(static_cast<int64_t>(Seen.size()), Totals.Sent);
    std::map<uint32_t, std::set<uint32_t>> Sequences;
    for (const auto& Datagram : Seen)
    {
        EXPECT_EQ(Datagram.Size, 400u);
        Sequences[Datagram.Id].insert(Datagram.Sequence);
    }
    ASSERT_EQ(Sequences.size(), 2u);
    for (const auto& [Id, Numbers] : Sequences)
    {
        EXPECT_LT(Id, 2u);
        EXPECT_EQ(*Numbers.begin(), 0u);
        EXPECT_EQ(*Numbers.rbegin(), Numbers.size() - 1) << "no gap on stream " << Id;
    }
    // Loopback at this rate loses nothing worth a figure; the round trips are real.
    EXPECT_GE(Totals.Received, Totals.Sent * 98 / 100);
    EXPECT_LE(Totals.Received, Totals.Sent);
    EXPECT_GT(Result.RttP50, 0);
    EXPECT_LE(Result.RttP50, Result.RttP99);
}

TEST(UdpBench, StepsCountOnlyEchoRepliesAndNeverANegativeLoss)
{
    const struct
    {
        EUdpTestPeer Mode;
        bool bReplies;
        double Loss;
    } Cases[] = {
        {EUdpTestPeer::Silent, false, 100},
        {EUdpTestPeer::Mirror, false, 100}, // requests back unchanged are no replies
        {EUdpTestPeer::Duplicate, true, 0},
    };
    for (const auto& Case : Cases)
    {
        FUdpTestPeer Peer(Case.Mode);
        const std::vector<FIpEndpoint> Targets{Peer.Endpoint};
        UdpBench::FStepTotals Totals;
        const UdpBench::StepResult Result = UdpBench::RunStep(Targets, UdpTestSettings(1), 1000, 0.2s, &Totals);
        // How many go out in 0.2 s depends on the machine's load; that any do is what the loss needs.
        EXPECT_GT(Totals.Sent, 0);
        EXPECT_EQ(Result.LossPercent, Case.Loss) << int(Case.Mode);
        if (Case.bReplies)
        {
            EXPECT_EQ(Totals.Received, 2 * Totals.Sent);
            EXPECT_FALSE(std::isnan(Result.RttP50));
        }
        else
        {
            EXPECT_EQ(Result.ReceivedPps, 0);
            EXPECT_TRUE(std::isnan(Result.RttP50) && std::isnan(Result.RttP99)) << Result.ToString();
        }
    }
}

TEST(UdpBench, StreamIUsesTargetIModuloTheTargetsAndTheSmallestDatagramIs21Bytes)
{
    const struct
    {
        int32_t Streams;
        int32_t Peers;
        int32_t PacketSize;
        std::vector<std::set<uint32_t>> IdsPerPeer;
    } Cases[] = {
        {3, 3, 400, {{0}, {1}, {2}}},
        {3, 1, 400, {{0, 1, 2}}},
        {0, 1, 10, {{0}}}, // below 1 stream: one; below 21 bytes: 21
        {-4, 2, 21, {{0}, {}}},
    };
    for (const auto& Case : Cases)
    {
        std::vector<std::unique_ptr<FUdpTestPeer>> Peers;
        std::vector<FIpEndpoint> Targets;
        for (int32_t I = 0; I < Case.Peers; ++I)
        {
            Peers.push_back(std::make_unique<FUdpTestPeer>(EUdpTestPeer::Echo));
            Targets.push_back(Peers.back()->Endpoint);
        }
        // Long enough for every stream's thread to be scheduled and send on a
        // loaded machine; only which peer each stream reaches is checked.
        UdpBench::RunStep(Targets, UdpTestSettings(Case.Streams, Case.PacketSize), 3000, 0.5s);
        for (size_t P = 0; P < Peers.size(); ++P)
        {
            std::set<uint32_t> Ids;
            for (const auto& Datagram : Peers[P]->Seen())
            {
                Ids.insert(Datagram.Id);
                EXPECT_EQ(Datagram.Size, size_t(std::max(21, Case.PacketSize)));
            }
            EXPECT_EQ(Ids, Case.IdsPerPeer[P]) << Case.Streams << " streams, peer " << P;
        }
    }
}

TEST(UdpBench, AStreamThatCannotConnectFailsTheStepBeforeItSends)
{
    const std::vector<FIpEndpoint> Targets{FIpEndpoint::V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 9)};
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_THROW(UdpBench::RunStep(Targets, UdpTestSettings(2), 1000, 5s), std::system_error);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 4s); // well before the step's 5 s
}

// --- the ramp, the clean rule and the section ------------------------------

TEST(UdpBench, ACleanStepLosesAtMostTwoPercentAndSendsAtLeastNinetyPercent)
{
    const struct
    {
        double SentPps;
        double Loss;
        bool bClean;
    } Cases[] = {
        {10000, 0, true}, {10000, 2, true},   {9000, 0, true},  {10000, 2.0001, false},
        {8999, 0, false}, {8900, 0, false},   {0, 100, false},  {20000, 0, true},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(UdpBench::IsClean(UdpBench::StepResult{Case.SentPps, Case.SentPps, Case.Loss, 1, 1}, 10000),
                  Case.bClean)
            << Case.SentPps << " " << Case.Loss;
}

// Scripted steps: the result for each rate, or a failure.
struct FUdpTestScript
{
    std::map<int32_t, UdpBench::StepResult> Results;
    std::set<int32_t> Failing;
    std::vector<int32_t> Rates;
    std::vector<size_t> TargetCounts;

    UdpBench::FStepRunner Runner()
    {
        return [this](std::span<const FIpEndpoint> Targets, const UdpBench::Settings&, int32_t Rate, FTimeSpan)
        {
            Rates.push_back(Rate);
            TargetCounts.push_back(Targets.size());
            if (Failing.contains(Rate)) throw std::runtime_error("socket trouble");
            const auto Found = Results.find(Rate);
            if (Found != Results.end()) return Found->second;
            return UdpBench::StepResult{double(Rate), double(Rate) * 0.99, 1, 0.2, 0.5};
        };
    }
};

std::vector<std::string> UdpTestMetricNames(const Report::Section& Section)
{
    std::vector<std::string> Names;
    for (const auto& Metric : Section.Metrics()) Names.push_back(Metric.Name);
    return Names;
}

FReportValue UdpTestMetric(const Report::Section& Section, const std::string& Name)
{
    for (const auto& Metric : Section.Metrics())
        if (Metric.Name == Name) return Metric.Value;
    return FReportValue();
}

TEST(UdpBench, TheRampStopsAtTheFirstStepThatIsNotClean)
{
    const UdpBench::StepResult Lossy{50000, 40000, 20, 1, 9};
    const UdpBench::StepResult Slow{40000, 40000, 0, 1, 9};
    const UdpBench::StepResult Edge{45000, 44100, 2, 1, 9}; // exactly 2 % and 90 %
    const struct
    {
        bool bQuick;
        std::map<int32_t, UdpBench::StepResult> Results;
        std::set<int32_t> Failing;
        std::vector<int32_t> Rates;
        std::optional<double> BestReceived;
    } Cases[] = {
        {false, {}, {}, {5000, 10000, 25000, 50000, 100000, 200000, 400000, 800000}, 792000},
        {true, {}, {}, {10000, 50000, 150000}, 148500},
        {true, {{10000, Lossy}}, {}, {10000}, std::nullopt},
        {true, {{50000, Slow}}, {}, {10000, 50000}, 9900},
        {true, {{50000, Edge}}, {}, {10000, 50000, 150000}, 148500},
        {true, {{150000, Edge}}, {}, {10000, 50000, 150000}, 9900 * 5},
        {true, {}, {50000}, {10000, 50000}, 9900},
    };
    for (const auto& Case : Cases)
    {
        FUdpTestScript Script{Case.Results, Case.Failing, {}, {}};
        UdpBench::Settings Options = UdpTestSettings(2);
        Options.Target = FIpEndpoint::V4(10, 0, 0, 9, 7788);
        Options.Quick = Case.bQuick;
        Report Results;
        UdpBench::Run(Results, Options, Script.Runner());

        // The idle step first, at 1000/s, then the ramp.
        ASSERT_FALSE(Script.Rates.empty());
        EXPECT_EQ(Script.Rates.front(), 1000);
        EXPECT_EQ(std::vector<int32_t>(Script.Rates.begin() + 1, Script.Rates.end()), Case.Rates);
        const Report::Section& Section = Results.Sections().front();
        ASSERT_EQ(Section.Tables().size(), 1u);
        const Report::FTable& Ramp = Section.Tables().front();
        EXPECT_EQ(Ramp.Name, "ramp");
        EXPECT_EQ(Ramp.Rows.size(), Case.Rates.size());
        if (Case.BestReceived)
        {
            EXPECT_EQ(UdpTestMetric(Section, "maxCleanPps"), FReportValue(*Case.BestReceived));
            EXPECT_EQ(UdpTestMetric(Section, "maxCleanThroughput"), FReportValue(*Case.BestReceived * 400 * 8 / 1e6));
            EXPECT_EQ(UdpTestMetric(Section, "playersBySendRate"), FReportValue(*Case.BestReceived / 60));
            EXPECT_EQ(Section.Notes().back(), "playersBySendRate assumes 60 packets/s per player (from `matches` when "
                                              "it ran first, else a typical figure).");
        }
        else
        {
            EXPECT_EQ(UdpTestMetricNames(Section),
                      (std::vector<std::string>{"packetSize", "streams", "rttIdleP50", "rttIdleP99"}));
            EXPECT_EQ(Section.Notes(), (std::vector<std::string>{
                                           "Even the first step lost packets - check the target, and any firewall "
                                           "in between."}));
        }
        if (!Case.Failing.empty())
        {
            const auto& Failed = Ramp.Rows.back();
            EXPECT_EQ(Failed[0], FReportValue(50000));
            EXPECT_TRUE(Failed[1].IsNone() && Failed[6].IsNone());
            EXPECT_EQ(Section.Notes().front(), "The step at 50000 pps failed: socket trouble");
        }
    }
}

TEST(UdpBench, TheSectionHoldsItsMetricsRowsAndLinesInOrder)
{
    FUdpTestScript Script;
    Script.Results[1000] = {1000, 1000, 0, 0.0812, 0.25};
    Script.Results[150000] = {150000, 140000, 6.25, 0.5, 12.5};
    UdpBench::Settings Options = UdpTestSettings(3, 1200);
    Options.Target = FIpEndpoint::V4(192, 0, 2, 7, 9000);
    Options.Quick = true;
    Options.PlayerPacketsPerSecond = 29.5;
    FStringConsoleWriter Console;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console);
    Report Results;
    UdpBench::Run(Results, Options, Script.Runner());
    Report::SetOut(Previous);

    EXPECT_EQ(Console.Text(), "\n"
                              "== UDP to 192.0.2.7:9000 ==\n"
                              "  packetSize                         1200 bytes\n"
                              "  streams                            3\n"
                              "  rttIdleP50                         0.08 ms\n"
                              "  rttIdleP99                         0.25 ms\n"
                              "      10000 pps target: sent 10000, back 9900, loss 1.00%, rtt p99 0.50 ms\n"
                              "      50000 pps target: sent 50000, back 49500, loss 1.00%, rtt p99 0.50 ms\n"
                              "     150000 pps target: sent 150000, back 140000, loss 6.25%, rtt p99 12.5 ms\n"
                              "  maxCleanPps                        49500 packets/s\n"
                              "  maxCleanThroughput                 475 Mbit/s\n"
                              "  playersBySendRate                  1678\n"
                              "  - playersBySendRate assumes 30 packets/s per player (from `matches` when it ran "
                              "first, else a typical figure).\n");
    const Report::FTable& Ramp = Results.Sections().front().Tables().front();
    EXPECT_EQ(Ramp.Columns, (std::vector<std::string>{"targetPps", "sentPps", "receivedPps", "lossPercent", "rttP50ms",
                                                      "rttP99ms", "mbps"}));
    EXPECT_EQ(Ramp.Rows.back(), (std::vector<FReportValue>{150000, 150000.0, 140000.0, 6.25, 0.5, 12.5, 1344.0}));
}

TEST(UdpBench, LoopbackStartsOneEchoServerPerStreamAndSaysSo)
{
    const struct
    {
        int32_t Streams;
        size_t Servers;
    } Cases[] = {{4, 4}, {0, 1}, {-2, 1}};
    for (const auto& Case : Cases)
    {
        // The scripted steps still go through real echo servers: one probe
        // datagram to each shows it answers.
        std::vector<std::vector<FIpEndpoint>> TargetsSeen;
        const UdpBench::FStepRunner Step = [&](std::span<const FIpEndpoint> Targets, const UdpBench::Settings&,
                                               int32_t Rate, FTimeSpan)
        {
            if (TargetsSeen.empty())
            {
                for (const FIpEndpoint& Target : Targets)
                {
                    FProbeSocket Client = UdpBench::NewSocket();
                    Client.Connect(Target);
                    Client.SetReceiveTimeout(2s);
                    std::vector<uint8_t> Request = UdpTestRequest(21, 1, 0);
                    EXPECT_TRUE(Client.Send(Request));
                    EXPECT_EQ(Client.Receive(Request).Status, EProbeReceive::Datagram) << Target.ToString();
                    EXPECT_EQ(Request[4], 2);
                }
            }
            TargetsSeen.emplace_back(Targets.begin(), Targets.end());
            return UdpBench::StepResult{double(Rate), double(Rate), 0, 0.1, 0.1};
        };
        Report Results;
        UdpBench::Settings Options = UdpTestSettings(Case.Streams);
        Options.Quick = true;
        UdpBench::Run(Results, Options, Step);
        ASSERT_EQ(TargetsSeen.size(), 4u);
        const std::vector<FIpEndpoint>& Targets = TargetsSeen.front();
        EXPECT_EQ(Targets.size(), Case.Servers);
        std::set<uint16_t> Ports;
        for (const FIpEndpoint& Target : Targets)
        {
            EXPECT_EQ(Target.ToString().substr(0, 10), "127.0.0.1:");
            Ports.insert(Target.Port);
        }
        EXPECT_EQ(Ports.size(), Case.Servers);
        for (const auto& Later : TargetsSeen) EXPECT_EQ(Later, Targets);
        const Report::Section& Section = Results.Sections().front();
        EXPECT_EQ(Section.Notes().front(), "Loopback: senders and echo servers share this machine, so the real "
                                           "sending ceiling is higher than shown.");
        EXPECT_EQ(UdpTestMetric(Section, "streams"), FReportValue(Case.Streams));
    }
}

TEST(UdpBench, ASizeTheDatagramCannotHonourIsRefusedBeforeTheSection)
{
    const struct
    {
        int32_t Size;
        bool bRefused;
    } Cases[] = {{1, true}, {20, true}, {21, false}, {2048, false}, {2049, true}, {65507, true}};
    for (const auto& Case : Cases)
    {
        FUdpTestScript Script;
        UdpBench::Settings Options = UdpTestSettings(1, Case.Size);
        Options.Target = FIpEndpoint::V4(10, 0, 0, 9, 7788);
        Options.Quick = true;
        Report Results;
        if (!Case.bRefused)
        {
            EXPECT_NO_THROW(UdpBench::Run(Results, Options, Script.Runner()));
            continue;
        }
        try
        {
            UdpBench::Run(Results, Options, Script.Runner());
            ADD_FAILURE() << Case.Size;
        }
        catch (const std::invalid_argument& Error)
        {
            EXPECT_EQ(std::string(Error.what()),
                      "--size " + std::to_string(Case.Size) +
                          ": a UDP probe datagram is 21 to 2048 bytes (its header, and what the echo server returns)");
        }
        EXPECT_TRUE(Results.Sections().empty());
        EXPECT_TRUE(Script.Rates.empty());
    }
}

TEST(UdpBench, AStepThatCannotRunIsARowWithItsErrorAndTheSectionIsComplete)
{
    // The probe's sockets are IPv4: an IPv6 target fails every step at once.
    UdpBench::Settings Options = UdpTestSettings(1);
    Options.Target = FIpEndpoint::V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 7788);
    Options.Quick = true;
    Report Results;
    UdpBench::Run(Results, Options);
    const Report::Section& Section = Results.Sections().front();
    EXPECT_TRUE(std::isnan(std::get<double>(UdpTestMetric(Section, "rttIdleP50").Get())));
    ASSERT_EQ(Section.Tables().front().Rows.size(), 1u);
    ASSERT_EQ(Section.Notes().size(), 3u);
    EXPECT_TRUE(Section.Notes()[0].starts_with("The idle step failed: cannot connect to [::1]:7788: ")) << Section.Notes()[0];
    EXPECT_TRUE(Section.Notes()[1].starts_with("The step at 10000 pps failed: ")) << Section.Notes()[1];
    EXPECT_EQ(Section.Notes()[2], "Even the first step lost packets - check the target, and any firewall in between.");
}

TEST(UdpBench, RecordsCompareNotANumberAsEqualAndPrintTheirFields)
{
    const UdpBench::StepResult A{10, 0, 100, UdpTestNaN, UdpTestNaN};
    EXPECT_EQ(A, (UdpBench::StepResult{10, 0, 100, UdpTestNaN, UdpTestNaN}));
    EXPECT_NE(A, (UdpBench::StepResult{10, 0, 100, 1, UdpTestNaN}));
    EXPECT_EQ(A.ToString(), "StepResult { SentPps = 10, ReceivedPps = 0, LossPercent = 100, RttP50 = NaN, RttP99 = NaN }");

    UdpBench::Settings Options;
    EXPECT_EQ(Options.ToString(), "Settings { Target = , PacketSize = 400, StepDuration = 00:00:03, Streams = 1, "
                                  "PlayerPacketsPerSecond = 60, Quick = False }");
    UdpBench::Settings Other = Options;
    Other.Target = FIpEndpoint::V4(10, 0, 0, 1, 7788);
    EXPECT_NE(Options, Other);
    UdpBench::Settings Port = Other;
    Port.Target->Port = 7789;
    EXPECT_NE(Other, Port);
}

} // namespace
} // namespace vorel
