#include "Benchmark/NatTestPeers.h"

#include "Benchmark/Probes/ReflectorLimit.h"

#include <gtest/gtest.h>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;
using namespace vorel::nattest;

// A port list request: header of Kind, the announced count, then the ports
// (Carried of them, or all).
std::vector<uint8_t> NatReflectorTestRequest(uint16_t Announced, const std::vector<uint16_t>& Ports, uint8_t Kind = 16)
{
    std::vector<uint8_t> Bytes(23 + 2 * Ports.size(), 0);
    Wire::Write(Bytes, Kind, 0, 0);
    Bytes[21] = static_cast<uint8_t>(Announced);
    Bytes[22] = static_cast<uint8_t>(Announced >> 8);
    for (size_t I = 0; I < Ports.size(); ++I)
    {
        Bytes[23 + 2 * I] = static_cast<uint8_t>(Ports[I]);
        Bytes[24 + 2 * I] = static_cast<uint8_t>(Ports[I] >> 8);
    }
    return Bytes;
}

// Sockets on loopback ports that count what reaches them and from where.
struct FNatReflectorTestPorts
{
    explicit FNatReflectorTestPorts(size_t Count)
    {
        for (size_t I = 0; I < Count; ++I)
        {
            FProbeSocket Socket = UdpBench::NewSocket();
            Socket.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
            Socket.SetReceiveTimeout(1ms); // everything has arrived when Drain runs
            Ports.push_back(Socket.LocalEndpoint().Port);
            Sockets.push_back(std::move(Socket));
        }
    }
    // Every datagram now queued on socket I: (size, kind, sender port).
    std::vector<std::tuple<size_t, uint8_t, uint16_t>> Drain(size_t I)
    {
        std::vector<std::tuple<size_t, uint8_t, uint16_t>> Got;
        std::vector<uint8_t> Buffer(2048);
        while (true)
        {
            const FProbeReceived One = Sockets[I].Receive(Buffer);
            if (One.Status != EProbeReceive::Datagram) return Got;
            Got.emplace_back(One.Size, Buffer[4], One.Sender.Port);
        }
    }

    std::vector<uint16_t> Ports;
    std::vector<FProbeSocket> Sockets;
};

class NatReflector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Previous = Report::Out();
        Report::SetOut(&Console);
        Reflector.emplace(Console);
        Sender = UdpBench::NewSocket();
        Sender.Bind(FIpEndpoint::V4(127, 0, 0, 1, 0));
        Sender.SetReceiveTimeout(20ms);
    }
    void TearDown() override
    {
        Reflector.reset();
        Report::SetOut(Previous);
    }
    void Send(const std::vector<uint8_t>& Bytes) { ASSERT_TRUE(Sender.SendTo(Bytes, Reflector->Endpoint())); }
    std::vector<std::string> ProbeLines() const
    {
        std::vector<std::string> Lines;
        std::string Text = Console.Text();
        for (size_t At = 0; (At = Text.find("  probe from ", At)) != std::string::npos;)
        {
            const size_t End = Text.find('\n', At);
            Lines.push_back(Text.substr(At, End - At));
            At = End;
        }
        return Lines;
    }
    void Settle() const { std::this_thread::sleep_for(60ms); }

    FStringConsoleWriter Console;
    FConsoleWriter* Previous = nullptr;
    std::optional<FNatReflectorThread> Reflector;
    FProbeSocket Sender;
};

TEST_F(NatReflector, PortListsAreAnsweredFromTheNextPortToTheListedPortsOnly)
{
    FNatReflectorTestPorts Targets(3);
    Send(NatReflectorTestRequest(3, Targets.Ports));
    Send(NatReflectorTestRequest(0, {}));          // 23 bytes: a line, no sends
    Send(NatReflectorTestRequest(5, Targets.Ports)); // announces 5, carries 3
    std::vector<uint8_t> Short = NatReflectorTestRequest(1, {Targets.Ports[0]});
    Short.resize(22);
    Send(Short);                                                // kind 16 of 22 bytes: dropped
    Send(NatReflectorTestRequest(1, {Targets.Ports[0]}, 17));   // other kinds are dropped
    Send(NatReflectorTestRequest(1, {Targets.Ports[0]}, 19));
    Settle();

    for (size_t I = 0; I < 3; ++I)
    {
        const auto Got = Targets.Drain(I);
        ASSERT_EQ(Got.size(), 2u) << I;
        for (const auto& [Size, Kind, From] : Got)
        {
            EXPECT_EQ(Size, 21u);
            EXPECT_EQ(Kind, 17);
            EXPECT_EQ(From, *Reflector->Port + 1);
        }
    }
    // Nothing goes back to the request's own port, which was not listed.
    std::vector<uint8_t> Buffer(64);
    EXPECT_NE(Sender.Receive(Buffer).Status, EProbeReceive::Datagram);
    EXPECT_EQ(ProbeLines(), (std::vector<std::string>{"  probe from 127.0.0.1: answered 3 port(s)",
                                                      "  probe from 127.0.0.1: answered 0 port(s)",
                                                      "  probe from 127.0.0.1: answered 5 port(s)"}));
}

TEST_F(NatReflector, AtMostSixtyFourPortsOfOneRequestAreAnswered)
{
    FNatReflectorTestPorts Targets(100);
    Send(NatReflectorTestRequest(100, Targets.Ports));
    Settle();
    size_t Answered = 0;
    for (size_t I = 0; I < 100; ++I) Answered += Targets.Drain(I).size();
    EXPECT_EQ(Answered, 64u);
    EXPECT_EQ(Targets.Drain(63).size(), 0u); // already drained: the first 64 were the ones
    EXPECT_EQ(ProbeLines(), std::vector<std::string>{"  probe from 127.0.0.1: answered 64 port(s)"});
}

TEST_F(NatReflector, AFilteringProbeIsAnsweredOnceFromTheNextPortWhateverItsLength)
{
    std::vector<uint8_t> Probe(40, 0);
    Wire::Write(Probe, EProbeKind::FilteringCheck, 0, 0);
    Send(Probe);
    std::vector<uint8_t> Buffer(64);
    const FProbeReceived Got = [&]
    {
        for (int I = 0; I < 50; ++I)
            if (FProbeReceived One = Sender.Receive(Buffer); One.Status == EProbeReceive::Datagram) return One;
        return FProbeReceived{};
    }();
    ASSERT_EQ(Got.Status, EProbeReceive::Datagram);
    EXPECT_EQ(Got.Size, 21u);
    EXPECT_EQ(Buffer[4], 19);
    EXPECT_EQ(Got.Sender.Port, *Reflector->Port + 1);
    EXPECT_NE(Sender.Receive(Buffer).Status, EProbeReceive::Datagram);
    EXPECT_TRUE(ProbeLines().empty());
}

TEST_F(NatReflector, OneSourceAddressCannotDrawMoreThanItsBudget)
{
    // A forged source would aim these at a victim: each request may fan out
    // to 64 ports, so the budget is what bounds the amplification.
    FNatReflectorTestPorts Victim(1);
    for (int I = 0; I < 10; ++I) Send(NatReflectorTestRequest(1, Victim.Ports));
    std::vector<uint8_t> Probe(21, 0);
    Wire::Write(Probe, EProbeKind::FilteringCheck, 0, 0);
    for (int I = 0; I < 10; ++I) Send(Probe);
    Settle();
    EXPECT_EQ(Victim.Drain(0).size(), static_cast<size_t>(FReflectorLimit::FBudget{}.PortListsPerSource));
    size_t Filtering = 0;
    std::vector<uint8_t> Buffer(64);
    while (Sender.Receive(Buffer).Status == EProbeReceive::Datagram) ++Filtering;
    EXPECT_EQ(Filtering, static_cast<size_t>(FReflectorLimit::FBudget{}.FilteringPerSource));
    EXPECT_EQ(ProbeLines().size(), static_cast<size_t>(FReflectorLimit::FBudget{}.PortListsPerSource));
}

TEST_F(NatReflector, ItStopsOnItsStopTokenAndPrintsNothingMore)
{
    // The loop wakes every half second to look at its token; a loop that only
    // woke on a datagram would never return here. The bound is far above the
    // half second so that a loaded machine cannot fail it.
    const std::string Before = Console.Text();
    const auto Started = std::chrono::steady_clock::now();
    Reflector.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - Started, 10s);
    EXPECT_EQ(Console.Text(), Before);
}

TEST(NatReflectorStart, APortWithoutANextPortOrInUseFailsBeforeItsLine)
{
    FStringConsoleWriter Console;
    FConsoleWriter* Previous = Report::Out();
    Report::SetOut(&Console);
    std::stop_source Stop;
    EXPECT_THROW(NatBench::Reflect(65535, Stop.get_token()), std::out_of_range);
    EXPECT_THROW(NatBench::Reflect(-1, Stop.get_token()), std::out_of_range);
    FProbeSocket Held = UdpBench::NewSocket();
    Held.Bind(FIpEndpoint::V4(0, 0, 0, 0, 0));
    const int32_t Port = Held.LocalEndpoint().Port;
    EXPECT_THROW(NatBench::Reflect(Port, Stop.get_token()), std::system_error); // P held
    if (Port > 1)
    {
        EXPECT_THROW(NatBench::Reflect(Port - 1, Stop.get_token()), std::system_error); // P + 1 held
    }
    Report::SetOut(Previous);
    EXPECT_EQ(Console.Text(), "");
}

// --- the budget itself --------------------------------------------------------

TEST(NatReflectorLimit, BudgetsPerSourceInTotalAndInTheTableAndSummarisesWhatItHeldBack)
{
    using FClock = FReflectorLimit::FClock;
    const FClock::time_point T0 = FClock::now();
    FReflectorLimit::FBudget Budget;
    Budget.Window = 1000ms;
    Budget.PortListsPerSource = 2;
    Budget.FilteringPerSource = 1;
    Budget.PortListsInTotal = 3;
    Budget.MaxSources = 2;
    Budget.LinesPerWindow = 1;
    FReflectorLimit Limit(Budget);
    const FIpEndpoint A = FIpEndpoint::V4(203, 0, 113, 1, 1000);
    const FIpEndpoint AOtherPort = FIpEndpoint::V4(203, 0, 113, 1, 2000);
    const FIpEndpoint B = FIpEndpoint::V4(203, 0, 113, 2, 1000);
    const FIpEndpoint C = FIpEndpoint::V4(203, 0, 113, 3, 1000);
    using E = FReflectorLimit::EAnswer;

    EXPECT_TRUE(Limit.Allow(A, E::PortList, T0));
    EXPECT_TRUE(Limit.Allow(AOtherPort, E::PortList, T0)); // the port does not make a new source
    EXPECT_FALSE(Limit.Allow(A, E::PortList, T0));
    EXPECT_TRUE(Limit.Allow(A, E::Filtering, T0));
    EXPECT_FALSE(Limit.Allow(A, E::Filtering, T0));
    EXPECT_TRUE(Limit.Allow(B, E::PortList, T0));
    EXPECT_FALSE(Limit.Allow(B, E::PortList, T0)); // the total of 3 is spent
    EXPECT_FALSE(Limit.Allow(C, E::Filtering, T0)); // the table is full of live sources
    EXPECT_EQ(Limit.SourceCount(), 2u);
    EXPECT_TRUE(Limit.AllowLine(T0));
    EXPECT_FALSE(Limit.AllowLine(T0));
    EXPECT_EQ(Limit.TakeSummary(T0), std::nullopt);

    // The next window: budgets renew, stale sources make room, the summary comes once.
    const FClock::time_point T1 = T0 + 1000ms;
    EXPECT_EQ(Limit.TakeSummary(T1),
              "  in the last 1 s: 4 probe(s) refused over the per-address or total limit, 1 line(s) not shown");
    EXPECT_EQ(Limit.TakeSummary(T1), std::nullopt);
    EXPECT_TRUE(Limit.Allow(C, E::PortList, T1));
    EXPECT_TRUE(Limit.Allow(A, E::PortList, T1));
    EXPECT_LE(Limit.SourceCount(), 2u);
    EXPECT_TRUE(Limit.AllowLine(T1));
}

} // namespace
} // namespace vorel
