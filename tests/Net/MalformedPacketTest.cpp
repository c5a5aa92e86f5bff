#include "TestKit/ConnectionTestHarness.h"

#include "Core/Log.h"
#include "Net/GravikNetException.h"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

constexpr int32_t VoiceIndex = 1;

// Writes one bunch straight into the client's packet, bypassing its channel's rules.
void WriteRawBunch(FConnectionPair& Pair, int32_t ChIndex, FName ChName, bool bReliable, bool bOpen,
                   std::vector<uint8_t> Payload, bool bExports = false)
{
    FOutBunch Bunch(*Pair.ClientControl, false);
    Bunch.ChIndex = ChIndex;
    Bunch.ChName = ChName;
    Bunch.bReliable = bReliable;
    Bunch.bOpen = bOpen;
    Bunch.bHasPackageMapExports = bExports;
    Bunch.ChSequence = bReliable ? Pair.Server.InReliable[ChIndex < UNetConnection::MaxChannelSize ? ChIndex : 0] + 1 : 0;
    if (!Payload.empty()) Bunch.Serialize(Payload.data(), static_cast<int64_t>(Payload.size()));
    Pair.Client.SendRawBunch(Bunch, false);
}

// A well-formed control message (NMT_Join) on the open control channel.
void WriteJoin(FConnectionPair& Pair) { WriteRawBunch(Pair, 0, FName(EName::Control), true, false, {9}); }

struct FMalformedCase
{
    const char* Name;
    // Writes the offending bunch into the client's current packet.
    std::function<void(FConnectionPair&)> WriteBad;
    // A line the first offending packet prints.
    const char* Expected;
    // The packet is cut short by this many bytes after it was built.
    int TruncateBytes = 0;
};

std::vector<FMalformedCase> Cases()
{
    return {
        {"voice data", [](FConnectionPair& P) { WriteRawBunch(P, VoiceIndex, FName(EName::Voice), true, true, {1, 2, 3}); },
         "voice data is not supported"},
        {"exports from a client",
         [](FConnectionPair& P) { WriteRawBunch(P, ActorIndex, FName(EName::Actor), false, false, {0}, true); },
         "package-map exports from a client"},
        {"NMT_SecurityViolation", [](FConnectionPair& P) { WriteRawBunch(P, 0, FName(EName::Control), true, false, {19}); },
         "NMT_SecurityViolation is not supported"},
        {"NMT_Skip left unread", [](FConnectionPair& P) { WriteRawBunch(P, 0, FName(EName::Control), true, false, {12, 0}); },
         "Unsupported type FGuid"},
        {"NMT_BeaconAssignGUID left unread",
         [](FConnectionPair& P) { WriteRawBunch(P, 0, FName(EName::Control), true, false, {27, 0}); },
         "Unsupported type FNetworkGUID"},
        {"no message type 7", [](FConnectionPair& P) { WriteRawBunch(P, 0, FName(EName::Control), true, false, {7}); },
         "UNetConnection.Close IGNORED: requested by ControlChannel.cpp"},
        {"truncated NMT_Login",
         [](FConnectionPair& P) { WriteRawBunch(P, 0, FName(EName::Control), true, false, {5, 40, 0, 0, 0, 'a'}); },
         "UNetConnection.Close IGNORED: requested by ControlChannel.cpp"},
        {"channel index 32767",
         [](FConnectionPair& P) { WriteRawBunch(P, 32767, FName(EName::Actor), false, false, {1}); },
         "Bunch channel index exceeds channel limit"},
        {"open on a locally opened channel",
         [](FConnectionPair& P) { WriteRawBunch(P, ActorIndex, FName(EName::Actor), true, true, {1}); },
         "Received channel open command for channel that was already opened locally."},
        {"truncated bunch", [](FConnectionPair& P) { WriteRawBunch(P, 0, FName(EName::Control), true, false, std::vector<uint8_t>(40, 17)); },
         "dropping a packet that could not be read - SetData overflow.", 20},
    };
}

// Sends the client's current packet, optionally cut short (a new termination bit
// marks the cut).
void SendPacket(FConnectionPair& Pair, int TruncateBytes)
{
    Pair.Client.FlushNet();
    std::vector<uint8_t> Bytes = Pair.Client.Sent.back();
    Pair.ToServer.Clear();
    if (TruncateBytes > 0)
    {
        // erase, not resize: g++ -O1 cannot see that a shrinking resize never
        // fills, and warns about the fill it cannot rule out.
        Bytes.erase(Bytes.end() - TruncateBytes, Bytes.end());
        Bytes.back() |= 0x80;
    }
    Deliver(Pair.Server, Bytes);
}

TEST(MalformedClientPackets, EachIsReportedOnceTheRestIsDroppedAndTheConnectionStaysUsable)
{
    for (const FMalformedCase& Case : Cases())
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        FConnectionPair Pair;
        Pair.OpenControl();
        Pair.Server.CreateChannelByName(FName(EName::Voice), EChannelCreateFlags::OpenedLocally, VoiceIndex);
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
        const int32_t InPacketBefore = Pair.Server.InPacketId;

        size_t ReportsAfterFirst = 0;
        for (int Repeat = 0; Repeat < 2; ++Repeat)
        {
            Case.WriteBad(Pair);
            WriteJoin(Pair); // after the offending bunch: must not be handled
            SendPacket(Pair, Case.TruncateBytes);
            if (Repeat == 0) ReportsAfterFirst = Capture.CountOf("UNetConnection.Close IGNORED");
        }
        EXPECT_TRUE(Capture.Contains(Case.Expected)) << Capture.Text();
        EXPECT_EQ(std::ranges::count(Pair.ServerDriver.ControlMessages, uint8_t{9}), 0)
            << "the rest of the offending packet was dropped";
        // Reported once per call site and connection, however often it comes.
        EXPECT_EQ(Capture.CountOf("UNetConnection.Close IGNORED"), ReportsAfterFirst) << Capture.Text();
        EXPECT_LE(Capture.CountOf("dropped a packet from"), 1u) << Capture.Text();
        EXPECT_EQ(Pair.Server.State, EConnectionState::Open);

        // A well-formed packet afterwards is handled.
        WriteJoin(Pair);
        SendPacket(Pair, 0);
        ASSERT_FALSE(Pair.ServerDriver.ControlMessages.empty()) << Capture.Text();
        EXPECT_EQ(Pair.ServerDriver.ControlMessages.back(), 9);
        EXPECT_GT(Pair.Server.InPacketId, InPacketBefore);
    }
}

TEST(MalformedClientPackets, StrictCloseCarriesTheCloseOut)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.ServerDriver.Options = RErederIzuravi({{"NET_STRICT_CLOSE", "1"}});
    Pair.OpenControl();
    WriteRawBunch(Pair, 0, FName(EName::Control), true, false, {7});
    SendPacket(Pair, 0);
    EXPECT_EQ(Pair.Server.State, EConnectionState::Closed);
    EXPECT_EQ(Capture.CountOf("UNetConnection.Close ENFORCED: requested by ControlChannel.cpp"), 1u) << Capture.Text();
    EXPECT_TRUE(Capture.Contains(" - legacy close at ControlChannel.cpp:")) << Capture.Text();
}

TEST(MalformedClientPackets, ReasonlessClosesAreReportedOncePerCallSitePerConnection)
{
    FLogCapture Capture;
    FConnectionPair First;
    FConnectionPair Second;
    for (FConnectionPair* Pair : {&First, &Second})
    {
        for (int Repeat = 0; Repeat < 3; ++Repeat) Pair->Server.Close();
    }
    EXPECT_EQ(Capture.CountOf("UNetConnection.Close IGNORED: requested by MalformedPacketTest.cpp:"), 2u)
        << Capture.Text();
    EXPECT_TRUE(Capture.Contains(" for 127.0.0.1:7777 with no reason - a legacy close that was always a no-op here. "
                                 "NET_STRICT_CLOSE=1 would disconnect. (Once per call site.)"))
        << Capture.Text();
    EXPECT_EQ(First.Server.State, EConnectionState::Open);
}

TEST(MalformedClientPackets, NoSendBeforeTheClientsFirstControlBunch)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.ServerDriver.Advance(1.0f);
    Pair.Server.FlushNet();
    Pair.Server.FlushNet();
    EXPECT_TRUE(Pair.Server.Sent.empty());
    EXPECT_EQ(Capture.CountOf("UNetConnection.Close IGNORED"), 1u);
    Pair.OpenControl();
    Pair.ServerDriver.Advance(1.0f);
    Pair.Server.FlushNet();
    EXPECT_EQ(Pair.Server.Sent.size(), 1u);
}

TEST(ConnectionCleanUp, CleanUpReleasesEveryChannelAndClosesFirst)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    Pair.Server.CreateChannelByName(FName(EName::Voice), EChannelCreateFlags::OpenedLocally, VoiceIndex);
    for (int32_t Index = 3; Index < 40; ++Index)
    {
        UChannel* Channel = Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, Index);
        FOutBunch Bunch(*Channel, false);
        Bunch.bReliable = true;
        const uint8_t Byte = 1;
        Bunch.Serialize(&Byte, 1);
        Channel->SendBunch(Bunch, false); // leaves unacknowledged reliable copies behind
    }
    Pair.Server.CleanUp();
    EXPECT_EQ(Pair.Server.State, EConnectionState::Closed);
    EXPECT_TRUE(Pair.Server.OpenChannels.empty());
    for (int32_t Index = 0; Index < 40; ++Index) EXPECT_EQ(Pair.Server.Channels[Index], nullptr);
    EXPECT_EQ(Pair.Server.ClientLoginState, LoginStateCleanedUp);
    EXPECT_TRUE(Capture.Contains("UNetConnection.Close: 127.0.0.1:7777 (PC=none, channels=39) - cleaned up while still open"))
        << Capture.Text();
    EXPECT_TRUE(Capture.Contains("UNetConnection.CleanUp: 127.0.0.1:7777 left before joining (no PlayerController)"));
    const size_t Lines = Capture.Text().size();
    Pair.Server.CleanUp();
    EXPECT_EQ(Capture.Text().size(), Lines) << "a second clean-up does nothing";
}

TEST(ConnectionCleanUp, ClientClosingItsControlChannelClosesTheConnection)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    Pair.ClientControl->Close(EChannelCloseReason::Destroyed);
    Pair.Client.FlushNet();
    Pair.Pump();
    EXPECT_EQ(Pair.Server.State, EConnectionState::Closed);
    EXPECT_TRUE(Capture.Contains("- the client closed its control channel (Destroyed)")) << Capture.Text();
}

TEST(ConnectionLifecycle, TimeoutsFollowTheLoginState)
{
    FLogCapture Capture;
    {
        FConnectionPair Pair;
        Pair.ServerDriver.Clock += 119.0;
        Pair.Server.Tick(0.0f);
        EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
        Pair.ServerDriver.Clock += 2.0;
        Pair.Server.Tick(0.0f);
        EXPECT_EQ(Pair.Server.State, EConnectionState::Closed);
        EXPECT_TRUE(Capture.Contains("TIMED OUT - nothing received for 121.0s (threshold 120s, NET_INITIAL_CONNECT_TIMEOUT)"))
            << Capture.Text();
    }
    {
        FConnectionPair Pair;
        Pair.ServerDriver.Options = RErederIzuravi({{"NET_INITIAL_CONNECT_TIMEOUT", "0"}});
        Pair.ServerDriver.Clock += 100000.0;
        Pair.Server.Tick(0.0f);
        EXPECT_EQ(Pair.Server.State, EConnectionState::Open) << "0 disables the timeout";
        EXPECT_EQ(Pair.Server.GetTimeoutValue(), std::numeric_limits<float>::infinity());
    }
    {
        FConnectionPair Pair;
        Pair.ServerDriver.Options = RErederIzuravi({{"NET_CONNECTION_TIMEOUT", "junk"}});
        EXPECT_EQ(Pair.Server.GetTimeoutValue(), 120.0f) << "before login only the initial timeout applies";
    }
}

TEST(ConnectionLifecycle, InitSequenceCountsOnlyOnceAndSizesAreExact)
{
    FConnectionPair Pair;
    const int32_t In = Pair.Server.InPacketId;
    const int32_t Out = Pair.Server.OutPacketId;
    Pair.Server.InitSequence(1, 2);
    EXPECT_EQ(Pair.Server.InPacketId, In);
    EXPECT_EQ(Pair.Server.OutPacketId, Out);
    EXPECT_EQ(Pair.Server.InitInReliable, FConnectionPair::ClientSequence & 1023);
    EXPECT_EQ(Pair.Server.SendBuffer.GetMaxBits(), 8038);
    EXPECT_EQ(Pair.Server.GetMaxSingleBunchSizeBits(), 7476);
    EXPECT_EQ(Pair.Server.GetFreeSendBufferBits(), 7732);
}

TEST(ConnectionLifecycle, ChannelSlotsAndMessageTypes)
{
    FConnectionPair Pair;
    Pair.Server.CreateChannelByName(FName(EName::Voice), EChannelCreateFlags::OpenedLocally, 1);
    EXPECT_EQ(Pair.Server.GetFreeChannelIndex(FName(EName::Voice)), 2);
    EXPECT_THROW(Pair.Server.CreateChannelByName(FName(EName::Voice), EChannelCreateFlags::OpenedLocally, 1),
                 GravikNetException);
    EXPECT_THROW(Pair.Server.CreateChannelByName(FName(EName::Voice), EChannelCreateFlags::OpenedLocally, 32767),
                 GravikNetException);
    EXPECT_THROW(Pair.Server.CreateChannelByName(FName("Nope"), EChannelCreateFlags::OpenedLocally, 5),
                 GravikNetException);

    Pair.Server.ExpectedClientLoginMsgType = 0;
    EXPECT_TRUE(Pair.Server.IsClientMsgTypeValid(0));
    EXPECT_FALSE(Pair.Server.IsClientMsgTypeValid(5));
    Pair.Server.ClientLoginState = LoginStateWelcomed;
    EXPECT_FALSE(Pair.Server.IsClientMsgTypeValid(0));
    EXPECT_FALSE(Pair.Server.IsClientMsgTypeValid(5));
    EXPECT_TRUE(Pair.Server.IsClientMsgTypeValid(9));
}

} // namespace
} // namespace vorel::test

namespace vorel::test
{
namespace
{

TEST(MalformedClientPackets, CloseLinesNameTheCallSiteByItsBareFunctionName)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    const FNetConnectionStats Before = Pair.Server.Stats;
    Deliver(Pair.Server, {0x12, 0x80}); // too short for a packet header
    EXPECT_TRUE(Capture.Contains("UNetConnection.Close IGNORED: requested by NetConnection.cpp:")) << Capture.Text();
    EXPECT_TRUE(Capture.Contains(" (ReceivedPacket) for 127.0.0.1:7777 with no reason")) << Capture.Text();
    EXPECT_FALSE(Capture.Contains("vorel::")) << Capture.Text();
    EXPECT_EQ(Pair.Server.Stats.RefusedPackets, Before.RefusedPackets + 1);
    EXPECT_EQ(Pair.Server.Stats.ReasonlessCloseRequests, Before.ReasonlessCloseRequests + 1);
    EXPECT_EQ(Pair.Server.Stats.PacketsIn, Before.PacketsIn + 1);
}

} // namespace
} // namespace vorel::test
