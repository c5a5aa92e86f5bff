// The net driver end to end: scripted clients over real loopback sockets
// against a listening driver.

#include "TestKit/DriverTestHarness.h"

#include "Core/Log.h"
#include "Net/ReceiveThreadRunnable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <thread>

namespace vorel::test
{
namespace
{

bool IsChallengeText(const std::string& Text)
{
    return Text.size() == 8 &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return std::isdigit(C) || (C >= 'A' && C <= 'F'); });
}

TEST(NetDriver, ListenInitialisesAndStartsTheReceiveLoop)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    const std::string Where = Harness.Endpoint().ToString();
    EXPECT_EQ(Harness.Endpoint().Port != 0, true);
    EXPECT_TRUE(Capture.Contains("UNetDriver: collision data warmed in "));
    // The grids and hulls are the small generated map's, which the test
    // binaries load; the build-piece hulls are compiled in.
    EXPECT_TRUE(Capture.Contains("(landscape=True, placed-mesh grid=True, world hulls=True, build pieces=True) - "
                                 "none of it will stall a tick now."));
    // Both self-checks of the player-build collision pass on the generated tables.
    EXPECT_TRUE(Capture.Contains("BuildingStructuralSupportSystem: player-build collision sits on the piece it belongs "
                                 "to (wall box X -256..256, Y 224..288, Z 0..384)."));
    EXPECT_TRUE(Capture.Contains("ZorvBuildingHulls: a doorway is a real hole (3 wall hull(s), 1 leaf hull(s)) - open "
                                 "passes, shut blocks, the posts are solid."));
    // The loop prints its first line from its own thread.
    Harness.PumpUntil([&] { return Capture.Contains("Started listening on " + Where); }, {});
    EXPECT_TRUE(Capture.Contains("Started listening on " + Where));
    EXPECT_TRUE(Harness.Driver->GetReceiveRunnable().IsRunning());
}

TEST(NetDriver, HandshakeThenHelloGetsTheChallenge)
{
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());

    ASSERT_TRUE(Harness.Handshake(Client));
    // One connection, at the client's address, logging in and expecting Hello;
    // the server's voice channel exists on it, the control channel not yet.
    ASSERT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
    UNetConnection* Connection = Harness.Driver->FindConnection(Client.GetLocalEndpoint());
    ASSERT_NE(Connection, nullptr);
    EXPECT_EQ(Connection->State, EConnectionState::Open);
    EXPECT_EQ(Connection->ClientLoginState, LoginStateLoggingIn);
    EXPECT_EQ(Connection->ExpectedClientLoginMsgType, 0);
    EXPECT_NE(Connection->Channels[1], nullptr);
    EXPECT_EQ(Connection->Channels[0], nullptr);
    // The sequences the client takes from the cookie are the connection's.
    EXPECT_EQ(Connection->InPacketId, Client.ClientSequence - 1);
    EXPECT_EQ(Connection->OutPacketId, Client.ServerSequence);

    Client.SendHello();
    ASSERT_TRUE(Harness.PumpUntil([&] { return !Client.Challenges.empty(); }, {&Client}));
    EXPECT_TRUE(IsChallengeText(Client.Challenges.front())) << Client.Challenges.front();
    EXPECT_EQ(Connection->Challenge, Client.Challenges.front());
    EXPECT_EQ(Connection->ExpectedClientLoginMsgType, 5);
    EXPECT_NE(Connection->Channels[0], nullptr);
    EXPECT_EQ(Client.Unreadable, 0);
}

TEST(NetDriver, LoginIsWelcomedAndJoinReachesTheWorld)
{
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));

    Client.SendLogin("Foo?Name=Bob", "Bob");
    ASSERT_TRUE(Harness.PumpUntil([&] { return !Client.Welcomes.empty(); }, {&Client}));
    EXPECT_EQ(Client.Welcomes.front().Map, "VideRuvid");
    UNetConnection* Connection = Harness.Driver->FindConnection(Client.GetLocalEndpoint());
    ASSERT_NE(Connection, nullptr);
    EXPECT_EQ(Connection->RequestURL, "Foo?Name=Bob");
    EXPECT_EQ(Connection->ClientLoginState, LoginStateWelcomed);

    Client.SendJoin();
    ASSERT_TRUE(Harness.PumpUntil([&] { return Harness.World.Joins == 1; }, {&Client}));
    const std::vector<uint8_t> Expected = {0, 5, 9};
    EXPECT_EQ(Harness.World.Messages, Expected);
    EXPECT_EQ(Client.Unreadable, 0);
}

TEST(NetDriver, TwoClientsOnDifferentPortsJoinAtTheSameTime)
{
    FDriverHarness Harness;
    FScriptedClient First(Harness.Endpoint());
    FScriptedClient Second(Harness.Endpoint());
    ASSERT_NE(First.GetLocalEndpoint(), Second.GetLocalEndpoint());

    // Interleaved step by step, so both handshakes are in flight together.
    Harness.Tick();
    First.SendInitialConnect();
    Second.SendInitialConnect();
    ASSERT_TRUE(Harness.PumpUntil([&] { return First.HasChallenge() && Second.HasChallenge(); }, {&First, &Second}));
    Second.SendChallengeResponse();
    First.SendChallengeResponse();
    ASSERT_TRUE(
        Harness.PumpUntil([&] { return First.IsAcknowledged() && Second.IsAcknowledged(); }, {&First, &Second}));
    First.SendHello();
    Second.SendHello();
    ASSERT_TRUE(Harness.PumpUntil([&] { return !First.Challenges.empty() && !Second.Challenges.empty(); },
                                  {&First, &Second}));

    EXPECT_EQ(Harness.Driver->GetClientConnections().size(), 2u);
    UNetConnection* A = Harness.Driver->FindConnection(First.GetLocalEndpoint());
    UNetConnection* B = Harness.Driver->FindConnection(Second.GetLocalEndpoint());
    ASSERT_NE(A, nullptr);
    ASSERT_NE(B, nullptr);
    EXPECT_NE(A, B);
    EXPECT_EQ(A->ExpectedClientLoginMsgType, 5);
    EXPECT_EQ(B->ExpectedClientLoginMsgType, 5);
}

TEST(NetDriver, SilentClientTimesOutAndIsCleanedUpWhileAnActiveOneStays)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Silent(Harness.Endpoint());
    FScriptedClient Active(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Silent));
    ASSERT_TRUE(Harness.ConnectAndHello(Active));
    // The short timeout only once both are in, so that a loaded machine
    // (sanitizers, parallel tests) cannot time a client out mid-handshake;
    // connections read it on every tick.
    Harness.SetWorldOptions(RErederIzuravi().With({{"NET_INITIAL_CONNECT_TIMEOUT", "2"}}));

    auto LastKeepAlive = std::chrono::steady_clock::now();
    const bool bGone = Harness.PumpUntil(
        [&] {
            if (std::chrono::steady_clock::now() - LastKeepAlive > std::chrono::milliseconds(100))
            {
                Active.SendKeepAlive();
                LastKeepAlive = std::chrono::steady_clock::now();
            }
            return Harness.Driver->FindConnection(Silent.GetLocalEndpoint()) == nullptr;
        },
        {&Silent, &Active}, 10.0);
    ASSERT_TRUE(bGone);

    EXPECT_TRUE(Capture.Contains("TIMED OUT - nothing received for "));
    EXPECT_TRUE(Capture.Contains("(threshold 2s, NET_INITIAL_CONNECT_TIMEOUT)"));
    EXPECT_TRUE(Capture.Contains("UNetDriver.RemoveClientConnection: " + Silent.GetLocalEndpoint().ToString() +
                                 " removed, 1 connection(s) left"));
    EXPECT_TRUE(Capture.Contains("UNetConnection.CleanUp: " + Silent.GetLocalEndpoint().ToString() +
                                 " left before joining (no PlayerController)"));
    EXPECT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
    EXPECT_NE(Harness.Driver->FindConnection(Active.GetLocalEndpoint()), nullptr);
    EXPECT_TRUE(Harness.Driver->IsRecentlyDisconnected(Silent.GetLocalEndpoint()));
}

TEST(NetDriver, AClientThatNeverAcknowledgesIsClosedPastTheBoundAndALossyOneIsNot)
{
    FLogCapture Capture;
    FDriverHarness Harness({{"NET_MAX_UNACKED_PACKETS", "64"}});
    FScriptedClient Deaf(Harness.Endpoint());
    FScriptedClient Lossy(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Deaf));
    ASSERT_TRUE(Harness.ConnectAndHello(Lossy));
    UNetConnection* LossyConnection = Harness.Driver->FindConnection(Lossy.GetLocalEndpoint());
    ASSERT_NE(LossyConnection, nullptr);

    // Both keep talking, so neither times out, and every packet of theirs
    // leaves the server an acknowledgement to send back. The deaf one never
    // reports a packet of the server's; the lossy one loses a third of what
    // comes and a third of what it sends (now and then a run of them),
    // which the server learns of from the next header that gets through.
    Deaf.bAcknowledges = false;
    std::mt19937 Random(86);
    std::bernoulli_distribution Loses(1.0 / 3.0);
    int64_t MostUnacknowledged = 0;
    int64_t LossyPacketsSent = 0;
    const int32_t LossyFirstPacket = LossyConnection->OutPacketId;
    const auto Start = std::chrono::steady_clock::now();
    while (Harness.Driver->FindConnection(Deaf.GetLocalEndpoint()) != nullptr || LossyPacketsSent < 6 * 64)
    {
        ASSERT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(60))
            << "the deaf client is still connected after " << LossyPacketsSent << " packets";
        Harness.Tick();
        Deaf.Poll();
        Deaf.SendKeepAlive();
        Lossy.bAcknowledges = !Loses(Random);
        Lossy.Poll();
        if (!Loses(Random)) Lossy.SendKeepAlive();
        LossyPacketsSent = LossyConnection->OutPacketId - LossyFirstPacket;
        MostUnacknowledged = std::max(MostUnacknowledged, LossyConnection->GetUnacknowledgedPacketCount());
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(Capture.Contains("UNetConnection.Close: " + Deaf.GetLocalEndpoint().ToString()));
    EXPECT_TRUE(Capture.Contains(" packets sent and not one acknowledged or reported lost (threshold 64, "
                                 "NET_MAX_UNACKED_PACKETS)"))
        << Capture.Text().substr(0, 4000);
    EXPECT_TRUE(Capture.Contains("UNetDriver.RemoveClientConnection: " + Deaf.GetLocalEndpoint().ToString() + " removed"));
    ASSERT_EQ(Harness.Driver->FindConnection(Lossy.GetLocalEndpoint()), LossyConnection);
    EXPECT_NE(LossyConnection->State, EConnectionState::Closed);
    EXPECT_LE(MostUnacknowledged, 64);
    EXPECT_GT(LossyConnection->Stats.Naks, 0) << "the lossy client did report lost packets";
}

TEST(NetDriver, RecentlyDisconnectedAddressGetsNoRestartRequestForTenSeconds)
{
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    FScriptedClient Stranger(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    Harness.SetWorldOptions(RErederIzuravi().With({{"NET_INITIAL_CONNECT_TIMEOUT", "1"}}));
    ASSERT_TRUE(Harness.PumpUntil([&] { return Harness.Driver->GetClientConnections().empty(); }, {&Client}, 10.0));

    // A data packet of an unknown address is asked to restart its handshake;
    // one of an address that just lost its connection is not.
    Stranger.SendRaw(std::vector<uint8_t>{0x27}); // header bits 1110, handshake bit 0, termination bit
    Client.SendKeepAlive();
    ASSERT_TRUE(Harness.PumpUntil([&] { return Stranger.RestartRequests == 1; }, {&Client, &Stranger}));
    Harness.PumpUntil([] { return false; }, {&Client}, 0.2);
    EXPECT_EQ(Client.RestartRequests, 0);

    // Past 10 seconds the entry is dropped on the next lookup.
    Harness.Driver->ClockOffset = 10.5;
    Client.SendKeepAlive();
    ASSERT_TRUE(Harness.PumpUntil([&] { return Client.RestartRequests == 1; }, {&Client}));
    EXPECT_EQ(Harness.Driver->GetRecentlyDisconnectedCount(), 0u);
}

TEST(NetDriver, InitialConnectWithinFiveSecondsGoesToTheOldConnection)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    UNetConnection* Old = Harness.Driver->FindConnection(Client.GetLocalEndpoint());

    Client.Restart();
    Client.SendInitialConnect();
    Harness.PumpUntil([] { return false; }, {&Client}, 0.2);
    EXPECT_FALSE(Client.HasChallenge());
    EXPECT_FALSE(Capture.Contains("started a NEW handshake"));
    EXPECT_EQ(Harness.Driver->FindConnection(Client.GetLocalEndpoint()), Old);
}

TEST(NetDriver, ClientBackAfterFiveSecondsReplacesItsOldConnection)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    Harness.Driver->ClockOffset = 5.5;
    Client.Restart();
    ASSERT_TRUE(Harness.ConnectAndHello(Client));

    const std::string Address = Client.GetLocalEndpoint().ToString();
    EXPECT_TRUE(Capture.Contains("UIpNetDriver: " + Address +
                                 " started a NEW handshake while its old connection is still open - the client is "
                                 "back; cleaning the old connection up first"));
    EXPECT_TRUE(Capture.Contains("UNetConnection.Close: " + Address + " (PC=none, channels=2) - cleaned up while still open"));
    ASSERT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
    const UNetConnection* New = Harness.Driver->FindConnection(Client.GetLocalEndpoint());
    ASSERT_NE(New, nullptr);
    EXPECT_EQ(New, Harness.Driver->GetClientConnections().front());
    EXPECT_EQ(New->ExpectedClientLoginMsgType, 5);
}

TEST(NetDriver, SpoofedInitialConnectLeavesTheAdmittedClientPlaying)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    UNetConnection* Admitted = Harness.Driver->FindConnection(Client.GetLocalEndpoint());
    ASSERT_NE(Admitted, nullptr);

    // Anyone can write the client's address into an initial connect packet;
    // the challenge goes to the real client, who never answers it.
    Harness.Driver->ClockOffset = 5.5;
    const int ChallengesBefore = Client.HandshakeChallenges;
    Client.SendInitialConnect();
    ASSERT_TRUE(Harness.PumpUntil([&] { return Client.HandshakeChallenges > ChallengesBefore; }, {&Client}));
    EXPECT_FALSE(Capture.Contains("started a NEW handshake"));
    EXPECT_EQ(Harness.Driver->FindConnection(Client.GetLocalEndpoint()), Admitted);
    EXPECT_EQ(Admitted->State, EConnectionState::Open);

    // The admitted client carries on with its join on the same connection.
    Client.SendLogin("/Game/Maps/Test?Name=Player", "Player");
    ASSERT_TRUE(Harness.PumpUntil([&] { return !Client.Welcomes.empty(); }, {&Client}));
    EXPECT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
    EXPECT_EQ(Harness.Driver->FindConnection(Client.GetLocalEndpoint()), Admitted);
}

TEST(NetDriver, JunkFromAClientsAddressDoesNotStopItsTimeout)
{
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    Harness.SetWorldOptions(RErederIzuravi().With({{"NET_INITIAL_CONNECT_TIMEOUT", "1"}}));

    // Datagrams the chain or the packet header refuses, sent all the while.
    const std::vector<std::vector<uint8_t>> Junk = {
        {0x27}, {0x07, 0x00, 0x01}, {0xE7, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x01}, {0x00, 0x00}};
    size_t Next = 0;
    EXPECT_TRUE(Harness.PumpUntil(
        [&] {
            Client.SendRaw(Junk[Next++ % Junk.size()]);
            return Harness.Driver->GetClientConnections().empty();
        },
        {&Client}, 10.0));
}

TEST(NetDriver, ResentChallengeResponseIsAcknowledgedAgainAndOnlyThatDatagramIsDropped)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.Handshake(Client));

    // The acknowledgement was "lost": the response reaches the connection,
    // whose handshake component acknowledges again; the later layers then run
    // out of packet inside the handler chain, which the driver's per-datagram
    // guard reports with its line.
    Client.SendChallengeResponse();
    ASSERT_TRUE(Harness.PumpUntil([&] { return Client.HandshakeAcks == 2; }, {&Client}));
    const std::string Dropped = "UIpNetDriver: dropped a malformed packet from " + Client.GetLocalEndpoint().ToString();
    Harness.PumpUntil([&] { return Capture.Contains(Dropped); }, {&Client}, 10.0);
    EXPECT_EQ(Capture.CountOf(Dropped), 1u) << Capture.Text();
    EXPECT_FALSE(Capture.Contains("dropping a packet that could not be read"));

    Client.SendHello();
    ASSERT_TRUE(Harness.PumpUntil([&] { return !Client.Challenges.empty(); }, {&Client}));
    EXPECT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
}

// A world whose handling of one message fails with something that is not
// even a standard exception: the dispatch still loses only that datagram.
class FThrowingWorld final : public FTestNotify
{
public:
    bool NotifyAcceptingChannel(UChannel&) override { return true; }
    void NotifyControlMessage(UNetConnection& Connection, uint8_t Type, FInBunch& Bunch) override
    {
        if (Type == NMT_Hello::Type && !bThrown)
        {
            bThrown = true;
            throw 42;
        }
        Inner.NotifyControlMessage(Connection, Type, Bunch);
    }
    void Logout(UObject& Controller, UNetConnection& Connection) override { Inner.Logout(Controller, Connection); }

    FTestWorld Inner;
    bool bThrown = false;
};

TEST(NetDriver, AnyErrorWhileHandlingADatagramDropsOnlyThatDatagram)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FThrowingWorld World;
    Harness.Driver->Answers = &World;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.Handshake(Client));

    Client.SendHello();
    ASSERT_TRUE(Harness.PumpUntil([&] { return World.bThrown; }, {&Client}));
    EXPECT_EQ(Capture.CountOf("UIpNetDriver: dropped a malformed packet from " + Client.GetLocalEndpoint().ToString() +
                              " - an error of unknown type"),
              1u);

    // The next datagram is handled as usual (the same Hello, sent again).
    Client.Restart();
    Harness.Driver->ClockOffset = 5.5;
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    EXPECT_EQ(Capture.CountOf("dropped a malformed packet"), 1u);
}

TEST(NetDriver, DatagramFromTheDriversOwnAddressIsDropped)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    // The driver's connectionless send, aimed at itself, arrives from its own
    // address; answering it would make the driver talk to itself for ever.
    FOutPacketTraits Traits;
    const std::vector<uint8_t> DataPacket = {0x07};
    Harness.Driver->LowLevelSend(Harness.Endpoint(), DataPacket, 4, Traits);
    ASSERT_TRUE(Harness.PumpUntil([&] { return Capture.Contains("dropped a datagram from the driver's own address"); }, {}));
    Harness.PumpUntil([] { return false; }, {}, 0.1);
    EXPECT_EQ(Harness.Driver->GetReceiveRunnable().GetQueuedCount(), 0);
    EXPECT_TRUE(Harness.Driver->GetClientConnections().empty());
}

TEST(NetDriver, DisposalClosesTheSocketAndJoinsTheLoopOnce)
{
    FLogCapture Capture;
    FDriverHarness Harness;
    FScriptedClient Client(Harness.Endpoint());
    ASSERT_TRUE(Harness.ConnectAndHello(Client));
    const std::string Where = Harness.Endpoint().ToString();

    Harness.Driver->DisposeAsync();
    EXPECT_FALSE(Harness.Driver->GetReceiveRunnable().IsRunning());
    EXPECT_TRUE(Harness.Driver->IsDisposing());
    EXPECT_EQ(Capture.CountOf("Stopped listening on " + Where), 1u);
    EXPECT_FALSE(Capture.Contains("THE RECEIVE LOOP DIED"));
    EXPECT_FALSE(Capture.Contains("ignoring socket error"));
    // Connections are not closed by the disposal, and nothing more is sent.
    EXPECT_EQ(Harness.Driver->GetClientConnections().size(), 1u);
    Harness.Driver->DisposeAsync();
    EXPECT_EQ(Capture.CountOf("Stopped listening on " + Where), 1u);
    const int Before = Client.DataPackets;
    Harness.Tick();
    Client.Poll();
    EXPECT_EQ(Client.DataPackets, Before);
}

} // namespace
} // namespace vorel::test
