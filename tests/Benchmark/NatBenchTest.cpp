#include "Benchmark/NatTestPeers.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;
using namespace vorel::nattest;

const NatBench::FTimings NatRunTestTimings{100ms, 400ms, 300ms};

// One run of the probe with its console captured.
struct FNatRunTestResult
{
    std::string Console;
    std::vector<std::string> Names;
    std::vector<std::pair<std::string, FReportValue>> Metrics;
    std::vector<std::string> Notes;

    FReportValue Value(const std::string& Name) const
    {
        for (const auto& [Key, Value] : Metrics)
            if (Key == Name) return Value;
        return FReportValue(std::string("<missing>"));
    }
};

FNatRunTestResult NatRunTest(const NatBench::Settings& Options, FStringConsoleWriter* Shared = nullptr)
{
    FStringConsoleWriter Own;
    FStringConsoleWriter& Console = Shared ? *Shared : Own;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console);
    Report Results;
    try
    {
        NatBench::Run(Results, Options, NatRunTestTimings);
    }
    catch (...)
    {
        Report::SetOut(Previous);
        throw;
    }
    Report::SetOut(Previous);
    FNatRunTestResult Result;
    Result.Console = Console.Text();
    const Report::Section& Section = Results.Sections().at(0);
    EXPECT_EQ(Section.Key(), "nat");
    for (const Report::FMetric& Metric : Section.Metrics())
    {
        Result.Names.push_back(Metric.Name);
        Result.Metrics.emplace_back(Metric.Name, Metric.Value);
    }
    Result.Notes = Section.Notes();
    return Result;
}

// How often Text is on the console, once it is there Count times or 10 s
// passed (a bound against a hang: a loaded machine may keep the writer waiting).
size_t NatRunTestAwait(const FStringConsoleWriter& Console, const std::string& Text, size_t Count)
{
    size_t Found = 0;
    for (int I = 0; I < 1000; ++I)
    {
        const std::string All = Console.Text();
        Found = 0;
        for (size_t At = 0; (At = All.find(Text, At)) != std::string::npos; ++At) ++Found;
        if (Found >= Count) break;
        std::this_thread::sleep_for(10ms);
    }
    return Found;
}

// Ports of 127.0.0.1 free at this moment.
std::vector<int32_t> NatRunTestFreePorts(size_t Count)
{
    std::vector<FProbeSocket> Held;
    std::vector<int32_t> Ports;
    for (size_t I = 0; I < Count; ++I)
    {
        Held.push_back(FProbeSocket::OpenIPv4());
        Held.back().Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
        Ports.push_back(Held.back().LocalEndpoint().Port);
    }
    return Ports;
}

TEST(NatRun, TwoServersSeeingTwoPortsMeanASymmetricNatAndOneEndpointACone)
{
    const FIpEndpoint MappedA = FIpEndpoint::V4(198, 51, 100, 7, 40001);
    const FIpEndpoint MappedB = FIpEndpoint::V4(198, 51, 100, 7, 40002);
    const struct
    {
        FIpEndpoint Second;
        const char* Mapping;
        const char* Punching;
    } Cases[] = {
        {MappedB, "endpoint-dependent (symmetric)", "likely to FAIL - use a relay"},
        {MappedA, "endpoint-independent (cone)", "likely to work"},
    };
    for (const auto& Case : Cases)
    {
        FNatScriptedPeer First(FIpEndpoint::V4(127, 0, 0, 1, 0), NatStunAnswering(MappedA));
        FNatScriptedPeer Second(FIpEndpoint::V4(127, 0, 0, 2, 0), NatStunAnswering(Case.Second));
        FNatScriptedPeer Third(FIpEndpoint::V4(127, 0, 0, 3, 0), NatStunAnswering(MappedA));
        NatBench::Settings Options;
        Options.StunServers = {First.Endpoint.ToString(), Second.Endpoint.ToString(), Third.Endpoint.ToString()};
        const FNatRunTestResult Run = NatRunTest(Options);

        EXPECT_EQ(Run.Names, (std::vector<std::string>{"udpToInternet", "publicAddress", "behindNat", "natMapping",
                                                        "portPreserved", "holePunching", "portsChecked", "portsFree",
                                                        "portsInUse"}));
        EXPECT_EQ(Run.Value("publicAddress"), FReportValue("198.51.100.7"));
        EXPECT_EQ(Run.Value("behindNat"), FReportValue(true));
        EXPECT_EQ(Run.Value("natMapping"), FReportValue(Case.Mapping));
        EXPECT_EQ(Run.Value("holePunching"), FReportValue(Case.Punching));
        EXPECT_EQ(Run.Value("portsInUse"), FReportValue("none"));
        // Two hosts answered: the third is never asked.
        EXPECT_TRUE(Third.Seen().empty());
        ASSERT_EQ(Run.Notes.size(), 3u);
        EXPECT_TRUE(Run.Notes[1].starts_with(Second.Endpoint.ToString() + " saw this socket (local port "));
        EXPECT_TRUE(Run.Notes[1].ends_with(") as " + Case.Second.ToString())) << Run.Notes[1];
        EXPECT_TRUE(Run.Notes[2].starts_with("Inbound reachability needs a second machine"));
    }
}

TEST(NatRun, TwoTextsNamingOneServerCountAsOneHost)
{
    FNatScriptedPeer Server(FIpEndpoint::V4(127, 0, 0, 1, 0), NatStunAnswering(FIpEndpoint::V4(198, 51, 100, 7, 1)));
    FNatScriptedPeer Other(FIpEndpoint::V4(127, 0, 0, 2, 0), NatStunAnswering(FIpEndpoint::V4(198, 51, 100, 7, 1)));
    NatBench::Settings Options;
    const std::string Port = std::to_string(Server.Endpoint.Port);
    Options.StunServers = {"127.0.0.1:" + Port, "localhost:" + Port, Other.Endpoint.ToString()};
    const FNatRunTestResult Run = NatRunTest(Options);
    EXPECT_EQ(Server.Seen().size(), 2u);
    EXPECT_EQ(Other.Seen().size(), 1u); // still asked: the first two were one server
    EXPECT_EQ(Run.Value("natMapping"), FReportValue("endpoint-independent (cone)"));
}

TEST(NatRun, OneAnswerLeavesTheMappingUnknownAndSilenceIsNoAnswer)
{
    FNatScriptedPeer Silent(FIpEndpoint::V4(127, 0, 0, 1, 0), nullptr);
    FNatScriptedPeer Answering(FIpEndpoint::V4(127, 0, 0, 1, 0), NatStunAnswering(FIpEndpoint::V4(198, 51, 100, 7, 1)));
    NatBench::Settings Options;
    Options.StunServers = {Silent.Endpoint.ToString(), Answering.Endpoint.ToString()};
    const FNatRunTestResult One = NatRunTest(Options);
    EXPECT_EQ(One.Value("natMapping"), FReportValue("unknown (one STUN answer)"));
    EXPECT_EQ(One.Value("holePunching"), FReportValue("unknown"));
    EXPECT_EQ(One.Value("portPreserved"), FReportValue(false));

    Options.StunServers = {Silent.Endpoint.ToString()};
    const auto Started = std::chrono::steady_clock::now();
    const FNatRunTestResult None = NatRunTest(Options);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, 5s);
    EXPECT_EQ(None.Names, (std::vector<std::string>{"udpToInternet", "portsChecked", "portsFree", "portsInUse"}));
    EXPECT_EQ(None.Value("udpToInternet"), FReportValue(false));
    EXPECT_TRUE(None.Notes.front().starts_with("No STUN server answered: outbound UDP to the internet looks blocked."));
}

TEST(NatRun, WithNoServerNamedItSaysItAskedNobody)
{
    NatBench::Settings Options;
    Options.Ports = NatRunTestFreePorts(1);
    const FNatRunTestResult Run = NatRunTest(Options);
    EXPECT_EQ(Run.Names, (std::vector<std::string>{"udpToInternet", "portsChecked", "portsFree", "portsInUse"}));
    EXPECT_TRUE(Run.Value("udpToInternet").IsNone());
    EXPECT_TRUE(Run.Notes.front().starts_with("No STUN server was asked")) << Run.Notes.front();
    EXPECT_NE(Run.Console.find("\n  udpToInternet                      -\n"), std::string::npos) << Run.Console;
}

TEST(NatRun, AgainstCoturnAndTheReflectorEveryFindingIsInTheSectionInOrder)
{
    FNatCoturn Coturn;
    if (!Coturn.Ready()) GTEST_SKIP() << Coturn.WhyNot();
    FStringConsoleWriter Console;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console);
    std::optional<FNatReflectorThread> Reflector(std::in_place, Console);

    FProbeSocket Busy = FProbeSocket::OpenIPv4();
    Busy.Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
    const int32_t BusyPort = Busy.LocalEndpoint().Port;
    std::vector<int32_t> Ports = NatRunTestFreePorts(3);
    Ports.insert(Ports.begin() + 1, BusyPort);

    NatBench::Settings Options;
    Options.Ports = Ports;
    Options.Reflector = Reflector->Endpoint();
    Options.StunServers = {Coturn.Server()};
    const FNatRunTestResult Run = NatRunTest(Options, &Console);
    NatRunTestAwait(Console, ": answered 3 port(s)", 3);
    Reflector.reset();
    Report::SetOut(Previous);

    EXPECT_EQ(Run.Names, (std::vector<std::string>{"udpToInternet", "publicAddress", "behindNat", "portsChecked",
                                                   "portsFree", "portsInUse", "hubPortMapping", "inboundOpenPorts",
                                                   "natFiltering"}));
    EXPECT_EQ(Run.Value("publicAddress"), FReportValue("127.0.0.1"));
    EXPECT_EQ(Run.Value("behindNat"), FReportValue(false));
    EXPECT_EQ(Run.Value("portsChecked"), FReportValue(4));
    EXPECT_EQ(Run.Value("portsFree"), FReportValue(3));
    EXPECT_EQ(Run.Value("portsInUse"), FReportValue(std::to_string(BusyPort)));
    EXPECT_EQ(Run.Value("hubPortMapping"), FReportValue(fmt::format("{0} -> 127.0.0.1:{0}", Ports[0])));
    EXPECT_EQ(Run.Value("inboundOpenPorts"), FReportValue("3 of 3"));
    EXPECT_EQ(Run.Value("natFiltering"), FReportValue("address-restricted or open (friendly to hole punching)"));
    ASSERT_EQ(Run.Notes.size(), 3u);
    EXPECT_TRUE(Run.Notes[1].starts_with("Ports in use cannot host a match"));
    EXPECT_TRUE(Run.Notes[2].starts_with("Every hub port received an unsolicited packet"));
    // Three copies of the request, three lines.
    EXPECT_EQ(NatRunTestAwait(Console, ": answered 3 port(s)", 3), 3u);
}

TEST(NatRun, AReflectorThatNeverAnswersIsNoAnswerNotAStrictNat)
{
    FNatScriptedPeer Silent(FIpEndpoint::V4(127, 0, 0, 1, 0), nullptr);
    NatBench::Settings Options;
    Options.Ports = NatRunTestFreePorts(2);
    Options.Reflector = Silent.Endpoint;
    const FNatRunTestResult Run = NatRunTest(Options);
    EXPECT_EQ(Run.Names, (std::vector<std::string>{"udpToInternet", "portsChecked", "portsFree", "portsInUse",
                                                   "inboundOpenPorts", "natFiltering"}));
    EXPECT_EQ(Run.Value("inboundOpenPorts"), FReportValue("no answer"));
    EXPECT_EQ(Run.Value("natFiltering"), FReportValue("no answer"));
    EXPECT_TRUE(Run.Notes.back().starts_with("The reflector at " + Silent.Endpoint.ToString() + " never answered"));

    // What it was sent: three port list requests of both ports, then three
    // filtering probes from the first port.
    const std::vector<FNatSeen> Seen = Silent.Seen();
    ASSERT_EQ(Seen.size(), 6u);
    for (size_t I = 0; I < 3; ++I)
    {
        ASSERT_EQ(Seen[I].Bytes.size(), 27u);
        EXPECT_EQ(Seen[I].Bytes[4], 16);
        EXPECT_EQ(Seen[I].Bytes[21] | Seen[I].Bytes[22] << 8, 2);
        EXPECT_EQ(Seen[I].Bytes[23] | Seen[I].Bytes[24] << 8, Options.Ports[0]);
        EXPECT_EQ(Seen[I].Bytes[25] | Seen[I].Bytes[26] << 8, Options.Ports[1]);
        EXPECT_NE(Seen[I].Sender.Port, Options.Ports[0]);
        EXPECT_EQ(Seen[3 + I].Bytes.size(), 21u);
        EXPECT_EQ(Seen[3 + I].Bytes[4], 18);
        EXPECT_EQ(Seen[3 + I].Sender.Port, Options.Ports[0]);
    }
}

TEST(NatRun, AFilteringAnswerWithoutInboundPacketsMeansClosedPorts)
{
    // Answers the filtering probe from its other socket, ignores the port list.
    FProbeSocket AnswerSocket = UdpBench::NewSocket();
    AnswerSocket.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
    FNatScriptedPeer Reflector(FIpEndpoint::V4(127, 0, 0, 1, 0),
                               [&AnswerSocket](const FNatSeen& Seen, size_t)
                               {
                                   if (Seen.Bytes.size() >= 21 && Seen.Bytes[4] == 18)
                                   {
                                       std::vector<uint8_t> Answer(21, 0);
                                       Wire::Write(Answer, EProbeKind::FilteringCheckAnswer, 0, 0);
                                       AnswerSocket.SendTo(Answer, Seen.Sender);
                                   }
                                   return std::vector<std::vector<uint8_t>>{};
                               });
    NatBench::Settings Options;
    Options.Ports = NatRunTestFreePorts(2);
    Options.Reflector = Reflector.Endpoint;
    const FNatRunTestResult Run = NatRunTest(Options);
    EXPECT_EQ(Run.Value("inboundOpenPorts"), FReportValue("0 of 2"));
    EXPECT_EQ(Run.Value("inboundClosedPorts"), FReportValue(fmt::format("{},{}", Options.Ports[0], Options.Ports[1])));
    EXPECT_EQ(Run.Value("natFiltering"), FReportValue("address-restricted or open (friendly to hole punching)"));
    EXPECT_TRUE(Run.Notes.back().starts_with("Closed ports need a port forward"));
}

TEST(NatRun, AllHubPortsBusyIsNeverReportedAsDirectlyReachable)
{
    FStringConsoleWriter Console;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console);
    std::optional<FNatReflectorThread> Reflector(std::in_place, Console);

    std::vector<FProbeSocket> Held;
    NatBench::Settings Options;
    for (int I = 0; I < 2; ++I)
    {
        Held.push_back(FProbeSocket::OpenIPv4());
        Held.back().Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
        Options.Ports.push_back(Held.back().LocalEndpoint().Port);
    }
    Options.Reflector = Reflector->Endpoint();
    const auto Started = std::chrono::steady_clock::now();
    const FNatRunTestResult Run = NatRunTest(Options, &Console);
    EXPECT_LT(std::chrono::steady_clock::now() - Started, 5s); // nothing to wait for
    EXPECT_EQ(NatRunTestAwait(Console, ": answered 0 port(s)", 3), 3u);
    Reflector.reset();
    Report::SetOut(Previous);

    EXPECT_EQ(Run.Value("portsFree"), FReportValue(0));
    EXPECT_EQ(Run.Value("inboundOpenPorts"), FReportValue("0 of 0"));
    EXPECT_EQ(Run.Names.back(), "inboundOpenPorts"); // no closed ports, no filtering
    EXPECT_EQ(Run.Notes.back(), "No hub port is free here, so none could be tested from the internet.");
    for (const std::string& Note : Run.Notes) EXPECT_EQ(Note.find("connect directly"), std::string::npos) << Note;
}

TEST(NatRun, OnlyTheFirstSixtyFourFreePortsAreTested)
{
    FNatScriptedPeer Silent(FIpEndpoint::V4(127, 0, 0, 1, 0), nullptr);
    NatBench::Settings Options;
    Options.Ports = NatRunTestFreePorts(70);
    Options.Reflector = Silent.Endpoint;
    const FNatRunTestResult Run = NatRunTest(Options);
    EXPECT_EQ(Run.Value("portsFree"), FReportValue(70));
    const std::vector<FNatSeen> Seen = Silent.Seen();
    ASSERT_FALSE(Seen.empty());
    EXPECT_EQ(Seen.front().Bytes.size(), 23u + 2 * 64);
}

} // namespace
} // namespace vorel
