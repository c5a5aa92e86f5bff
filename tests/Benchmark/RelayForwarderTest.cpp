#include "Benchmark/Probes/RelayForwarder.h"

#include "Benchmark/Probes/RelayBench.h"
#include "Benchmark/Probes/Wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vorel
{
namespace
{

using namespace std::chrono_literals;

// One side of a pair: a loopback socket that sends to the relay and reads
// what the relay forwards to it.
struct FRelayForwarderTestSide
{
    FProbeSocket Socket = RelayBench::NewLoopbackSocket();

    void Send(const FIpEndpoint& Relay, EProbeKind Kind, uint32_t Id, size_t Size = Wire::HeaderSize)
    {
        std::vector<uint8_t> Bytes(Size, 0);
        for (size_t I = Wire::HeaderSize; I < Size; ++I) Bytes[I] = static_cast<uint8_t>(I * 7);
        Wire::Write(Bytes, Kind, Id, 9);
        ASSERT_TRUE(Socket.SendTo(Bytes, Relay));
    }
    // The next datagram within the socket's 200 ms time-out; empty for none.
    std::vector<uint8_t> Next()
    {
        std::vector<uint8_t> Buffer(4096);
        const FProbeReceived Got = Socket.Receive(Buffer);
        if (Got.Status != EProbeReceive::Datagram) return {};
        Buffer.resize(Got.Size);
        return Buffer;
    }
};

// Waits until the relay has recorded Id (its thread handles the registration).
void RelayForwarderTestAwait(const FRelayForwarder& Relay, uint32_t Id)
{
    for (int I = 0; I < 200 && !Relay.Routes().IsRegistered(Id); ++I) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(Relay.Routes().IsRegistered(Id)) << Id;
}

TEST(RelayForwarder, ForwardsDataWholeBetweenTheRegisteredSidesOfAPair)
{
    FRelayForwarder Relay(2, 8);
    ASSERT_EQ(Relay.SocketCount(), 2u);
    FRelayForwarderTestSide Host, Client;
    const FIpEndpoint To = Relay.Endpoint(1);
    Host.Send(To, EProbeKind::RelayRegistration, 2 * 5 + 1);
    Client.Send(To, EProbeKind::RelayRegistration, 2 * 5);
    RelayForwarderTestAwait(Relay, 11);
    RelayForwarderTestAwait(Relay, 10);
    EXPECT_EQ(Relay.Routes().PeerOf(11), Client.Socket.LocalEndpoint());
    EXPECT_TRUE(Host.Next().empty()) << "a registration is never forwarded";

    // Downstream: 1400 bytes, byte for byte.
    std::vector<uint8_t> Sent(1400, 0);
    for (size_t I = Wire::HeaderSize; I < Sent.size(); ++I) Sent[I] = static_cast<uint8_t>(I * 7);
    Wire::Write(Sent, EProbeKind::RelayData, 11, 9);
    ASSERT_TRUE(Host.Socket.SendTo(Sent, To));
    EXPECT_EQ(Client.Next(), Sent);

    // Upstream, through the other relay socket (the table is shared), and a
    // probe datagram of another kind is forwarded too.
    Client.Send(Relay.Endpoint(0), EProbeKind::RelayData, 10, 80);
    const std::vector<uint8_t> Up = Host.Next();
    ASSERT_EQ(Up.size(), 80u);
    FProbeHeader Header;
    ASSERT_TRUE(Wire::TryRead(Up, Header));
    EXPECT_EQ(Header.Kind, static_cast<uint8_t>(EProbeKind::RelayData));
    EXPECT_EQ(Header.Id, 10u);
    Client.Send(To, EProbeKind::EchoRequest, 10);
    EXPECT_EQ(Host.Next().size(), Wire::HeaderSize);

    Relay.Stop(); // a thread counts after its send returns: read the counts once it has ended
    EXPECT_EQ(Relay.Counts(0).Forwarded.load() + Relay.Counts(1).Forwarded.load(), 3);
    EXPECT_EQ(Relay.Counts(0).Registrations.load() + Relay.Counts(1).Registrations.load(), 2);
}

TEST(RelayForwarder, DropsDataForAMissingPeerAndWhatIsNoProbeDatagram)
{
    FRelayForwarder Relay(1, 4);
    FRelayForwarderTestSide Host, Client;
    const FIpEndpoint To = Relay.Endpoint(0);
    Client.Send(To, EProbeKind::RelayRegistration, 2 * 3); // pair 3's client only
    RelayForwarderTestAwait(Relay, 6);

    Client.Send(To, EProbeKind::RelayData, 6, 80); // to pair 3's host: not registered
    Host.Send(To, EProbeKind::RelayData, 2 * 2 + 1); // pair 2: nobody registered
    Host.Send(To, EProbeKind::RelayData, 2 * 9 + 1); // beyond the step's pairs
    std::vector<uint8_t> Short(21, 0); // a whole header, sent one byte short
    Wire::Write(Short, EProbeKind::RelayData, 7, 0);
    EXPECT_TRUE(Host.Socket.SendTo(std::span<const uint8_t>(Short).first(20), To));
    std::vector<uint8_t> Foreign(40, 0);
    Foreign[0] = 'X';
    EXPECT_TRUE(Host.Socket.SendTo(Foreign, To));
    EXPECT_TRUE(Client.Next().empty());
    EXPECT_TRUE(Host.Next().empty());

    // The loop went on: pair 3's host registers and data flows.
    Host.Send(To, EProbeKind::RelayRegistration, 7);
    RelayForwarderTestAwait(Relay, 7);
    Host.Send(To, EProbeKind::RelayData, 7, 400);
    EXPECT_EQ(Client.Next().size(), 400u);
    Relay.Stop();
    EXPECT_EQ(Relay.Counts(0).Unrouted.load(), 3);
    EXPECT_EQ(Relay.Counts(0).Forwarded.load(), 1);
}

TEST(RelayForwarder, StopEndsIdleThreadsAtOnceAndIsIdempotent)
{
    FRelayForwarder Relay(4, 1);
    const auto Start = std::chrono::steady_clock::now();
    Relay.Stop();
    Relay.Stop();
    // Shutdown wakes the blocked receives, which have no time-out: a stop
    // that did not would never end. The bound only has to stay above what a
    // loaded machine adds to waking the threads.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, 5s);
}

} // namespace
} // namespace vorel
