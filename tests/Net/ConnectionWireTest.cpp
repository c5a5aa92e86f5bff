// The connection's wire formats bit for bit: bunch headers, packet info, keep-alives,
// and when the receive path flushes on its own.

#include "TestKit/ConnectionTestHarness.h"

#include "Core/Log.h"
#include "Net/GravikNetException.h"
#include "Net/NetTestUtil.h"

#include <gtest/gtest.h>

namespace vorel::test
{
namespace
{

// The bits the send buffer gained from Begin on, first written first.
std::string BitsFrom(const FBitWriter& Writer, int64_t Begin, int64_t Count)
{
    return NetTest::Bits(Writer).substr(static_cast<size_t>(Begin), static_cast<size_t>(Count));
}

TEST(ConnectionWire, UnreliableBunchHeaderIs27BitsBeforeItsData)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    // The first bunch would open the channel; this one is a plain unreliable bunch.
    Channel->OpenPacketId = FPacketIdRange{0, 0};

    Pair.Server.PrepareWriteBitsToSendBuffer(0, 0);
    const int64_t Start = Pair.Server.SendBuffer.GetNumBits();
    FOutBunch Bunch(*Channel, false);
    const uint8_t Data[5] = {0xFF, 0x00, 0xFF, 0x00, 0xFF};
    Bunch.Serialize(Data, 5);
    Channel->SendBunch(Bunch, false);

    ASSERT_EQ(Pair.Server.SendBuffer.GetNumBits(), Start + 27 + 40);
    // bControl, bIsReplicationPaused, bReliable; channel 3 packed (06); exports,
    // must-be-mapped, partial; 40 in 13 bits (maximum 8192).
    EXPECT_EQ(BitsFrom(Pair.Server.SendBuffer, Start, 27), "000" "01100000" "000" "0001010000000");
    EXPECT_EQ(BitsFrom(Pair.Server.SendBuffer, Start + 27, 16), "1111111100000000");
}

TEST(ConnectionWire, ABunchHeaderThatDoesNotFitFailsLoudlyAndSendsNothing)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    Channel->OpenPacketId = FPacketIdRange{0, 0};
    const size_t SentBefore = Pair.Server.Sent.size();
    const int64_t BitsBefore = Pair.Server.SendBuffer.GetNumBits();

    // A name of 62 characters travels as text: 67 bytes, more than a header holds.
    FOutBunch Bunch(*Channel, false);
    Bunch.bReliable = true;
    Bunch.ChName = FName(std::string(62, 'n'));
    const uint8_t Payload = 0x5A;
    Bunch.Serialize(&Payload, 1);
    EXPECT_THROW(Pair.Server.SendRawBunch(Bunch, false), GravikNetException);
    EXPECT_EQ(Pair.Server.SendBuffer.GetNumBits(), BitsBefore);
    EXPECT_EQ(Pair.Server.Stats.BunchesOut, 0);
    EXPECT_EQ(Pair.Server.Sent.size(), SentBefore);
}

TEST(ConnectionWire, ReliableSequence1030TravelsAs6AndIsResolvedBack)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    Pair.Server.OutReliable[ActorIndex] = 1029;
    Pair.Client.InReliable[ActorIndex] = 1029;

    Pair.Server.PrepareWriteBitsToSendBuffer(0, 0);
    const int64_t Start = Pair.Server.SendBuffer.GetNumBits();
    FOutBunch Bunch(*Channel, false);
    Bunch.bReliable = true;
    const uint8_t Payload = 0x5A;
    Bunch.Serialize(&Payload, 1);
    Channel->SendBunch(Bunch, false);
    ASSERT_NE(Channel->OutRec, nullptr);
    EXPECT_EQ(Channel->OutRec->ChSequence, 1030);
    // bControl 1, bOpen 1, bClose 0, paused 0, reliable 1, 06, three 0 bits, then
    // the sequence: 6 in 10 bits.
    EXPECT_EQ(BitsFrom(Pair.Server.SendBuffer, Start, 26), "11001" "01100000" "000" "0110000000");

    Pair.Server.FlushNet();
    Pair.Pump();
    EXPECT_EQ(Pair.Client.InReliable[ActorIndex], 1030);
    auto* Received = dynamic_cast<FRecordingChannel*>(Pair.Client.Channels.Get(ActorIndex));
    ASSERT_NE(Received, nullptr);
    EXPECT_EQ(Received->Received, (std::vector<std::vector<uint8_t>>{{0x5A}}));
}

TEST(ConnectionWire, PacketInfoIs9Or17Bits)
{
    FConnectionPair Pair;
    struct FCase
    {
        bool bHasServerFrameTime;
        const char* Bits;
    };
    for (const FCase& Case : {FCase{false, "0" "00000000"}, FCase{true, "1" "11111111" "00000000"}})
    {
        Pair.Server.bHasServerFrameTime = Case.bHasServerFrameTime;
        FBitWriter Writer(64, false, false);
        Pair.Server.WritePacketInfo(Writer);
        EXPECT_EQ(NetTest::Bits(Writer), Case.Bits);
    }
}

TEST(ConnectionWire, KeepAliveAfterTheIntervalOnlyAndAckOnlyPackets)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    Pair.Step();
    Pair.Server.FlushNet(); // whatever is pending goes out; the client need not hear it
    Pair.ToClient.Clear();
    const size_t Before = Pair.Server.Sent.size();
    ASSERT_EQ(Pair.Server.DirtyAckCount, 0);

    // Within 0.2 s of driver time nothing goes out.
    Pair.ServerDriver.Advance(0.1f);
    Pair.Server.FlushNet();
    EXPECT_EQ(Pair.Server.Sent.size(), Before);

    Pair.ServerDriver.Advance(0.15f);
    Pair.Server.FlushNet();
    ASSERT_EQ(Pair.Server.Sent.size(), Before + 1);
    EXPECT_TRUE(Pair.Server.LastTraits.bIsKeepAlive);
    EXPECT_TRUE(Pair.Server.LastTraits.bAllowCompression);
    EXPECT_EQ(Pair.Server.LastTraits.NumBunchBits, 0);

    // Pending acknowledgements alone make a packet: header, info and termination bit.
    Pair.ClientDriver.Advance(0.3f);
    Pair.Client.FlushNet();
    Pair.Pump();
    ASSERT_EQ(Pair.Server.DirtyAckCount, 1);
    Pair.Server.FlushNet();
    ASSERT_EQ(Pair.Server.Sent.size(), Before + 2);
    EXPECT_TRUE(Pair.Server.LastTraits.bIsKeepAlive);
    const int64_t HeaderBits = Pair.Server.LastTraits.NumAckBits + 14;
    EXPECT_EQ(Pair.Server.SentBits.back(), HeaderBits + 1);
    EXPECT_EQ(Pair.Server.DirtyAckCount, 0);
}

TEST(ConnectionWire, The256thUnflushedAcknowledgementFlushesFromTheReceivePath)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    Pair.Step();
    Pair.Server.FlushNet();
    Pair.ToClient.Clear();
    ASSERT_EQ(Pair.Server.DirtyAckCount, 0);
    const size_t Before = Pair.Server.Sent.size();

    for (int Packet = 1; Packet <= 256; ++Packet)
    {
        Pair.ClientDriver.Advance(0.3f); // every client flush is a keep-alive
        Pair.Client.FlushNet();
        ASSERT_FALSE(Pair.ToServer.Empty());
        Deliver(Pair.Server, Pair.ToServer.Pop());
        if (Packet < 256)
        {
            ASSERT_EQ(Pair.Server.DirtyAckCount, Packet);
            ASSERT_EQ(Pair.Server.Sent.size(), Before);
        }
    }
    EXPECT_EQ(Pair.Server.Sent.size(), Before + 1);
    EXPECT_EQ(Pair.Server.DirtyAckCount, 0);
}

// The server's actor channel, made locally and marked as if its open bunch had gone
// out, so that the client's bunches on it are taken as they come.
FRecordingChannel* OpenServerActorChannel(FConnectionPair& Pair)
{
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    Channel->OpenPacketId = FPacketIdRange{0, 0};
    return dynamic_cast<FRecordingChannel*>(Channel);
}

// Writes one raw bunch into the client's packet and sends it to the server at once.
void SendRawToServer(FConnectionPair& Pair, FOutBunch& Bunch)
{
    Pair.Client.SendRawBunch(Bunch, false);
    Pair.Client.FlushNet();
    while (!Pair.ToServer.Empty()) Deliver(Pair.Server, Pair.ToServer.Pop());
}

TEST(ConnectionWire, ReliableBunchesAheadOfAMissingOneAreQueuedAndReleased)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    FRecordingChannel* Channel = OpenServerActorChannel(Pair);
    ASSERT_NE(Channel, nullptr);
    Pair.Server.InReliable[ActorIndex] = 4;

    for (const int32_t Sequence : {5, 7, 7, 6})
    {
        FOutBunch Bunch(*Pair.ClientControl, false);
        Bunch.ChIndex = ActorIndex;
        Bunch.ChName = FName(EName::Actor);
        Bunch.bReliable = true;
        Bunch.ChSequence = Sequence;
        const uint8_t Payload = static_cast<uint8_t>(Sequence);
        Bunch.Serialize(&Payload, 1);
        SendRawToServer(Pair, Bunch);
    }

    EXPECT_EQ(Channel->Received, (std::vector<std::vector<uint8_t>>{{5}, {6}, {7}}));
    EXPECT_EQ(Pair.Server.InReliable[ActorIndex], 7);
    EXPECT_EQ(Channel->NumInRec, 0);
    EXPECT_EQ(Capture.CountOf("UChannel.ReceivedRawBunch: ChIndex=3 queued reliable bunch 7 waiting for 6 (1 queued)"),
              1u)
        << Capture.Text();
    EXPECT_EQ(Capture.CountOf("UChannel.ReceivedRawBunch: ChIndex=3 releasing queued reliable bunch 7"), 1u)
        << Capture.Text();
    EXPECT_EQ(Capture.CountOf("UChannel.ReceivedRawBunch:"), 2u) << Capture.Text();
}

// Unreliable partial bunches of PieceBytes each, then a final piece, joined on the
// server's actor channel. Each piece goes in its own packet, so the packet ids (the
// unreliable partial sequence) follow on.
void SendJoined(FConnectionPair& Pair, int32_t Pieces, int32_t PieceBytes, int32_t FinalBytes)
{
    for (int32_t Index = 0; Index <= Pieces; ++Index)
    {
        const bool bFinal = Index == Pieces;
        FOutBunch Bunch(*Pair.ClientControl, false);
        Bunch.ChIndex = ActorIndex;
        Bunch.bPartial = true;
        Bunch.bPartialInitial = Index == 0;
        Bunch.bPartialFinal = bFinal;
        const std::vector<uint8_t> Bytes(static_cast<size_t>(bFinal ? FinalBytes : PieceBytes),
                                         static_cast<uint8_t>(Index));
        Bunch.Serialize(Bytes.data(), static_cast<int64_t>(Bytes.size()));
        SendRawToServer(Pair, Bunch);
    }
}

TEST(ConnectionWire, JoinedPartialBunchesStayWithinTheirLimitsOrTheConnectionClosesWithTheReason)
{
    constexpr int32_t PieceBytes = 934; // whole bytes of the largest single bunch
    struct FCase
    {
        const char* What;
        std::vector<FSettingPair> Settings;
        int32_t Pieces; // before the final piece
        int32_t FinalBytes;
        const char* Refusal; // null: joined
    };
    const FCase Cases[] = {
        // 70 pieces are 65380 bytes: with 156 more the bunch is the largest a channel takes.
        {"65536 bytes", {}, 70, 156, nullptr},
        {"65537 bytes", {}, 70, 157, "a partial bunch on channel 3 would pass 65536 bytes (NET_MAX_PARTIAL_BUNCH_BYTES)"},
        {"above the largest bunch is the default", {{"NET_MAX_PARTIAL_BUNCH_BYTES", "100000"}}, 70, 157,
         "would pass 65536 bytes (NET_MAX_PARTIAL_BUNCH_BYTES)"},
        {"a lower byte limit", {{"NET_MAX_PARTIAL_BUNCH_BYTES", "2000"}}, 2, 132, nullptr},
        {"past a lower byte limit", {{"NET_MAX_PARTIAL_BUNCH_BYTES", "2000"}}, 2, 133,
         "would pass 2000 bytes (NET_MAX_PARTIAL_BUNCH_BYTES)"},
        {"the default part count", {}, 255, 0, nullptr},
        {"past the default part count", {}, 256, 0, "would pass 256 parts (NET_MAX_PARTIAL_BUNCHES)"},
        {"a part limit", {{"NET_MAX_PARTIAL_BUNCHES", "4"}}, 3, 10, nullptr},
        {"past a part limit", {{"NET_MAX_PARTIAL_BUNCHES", "4"}}, 4, 10, "would pass 4 parts (NET_MAX_PARTIAL_BUNCHES)"},
        {"an unusable part limit is the default", {{"NET_MAX_PARTIAL_BUNCHES", "0"}}, 255, 0, nullptr},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FLogCapture Capture;
        FConnectionPair Pair;
        Pair.ServerDriver.Options = RErederIzuravi(RErederIzuravi::FMap(Case.Settings.begin(), Case.Settings.end()));
        Pair.OpenControl();
        FRecordingChannel* Channel = OpenServerActorChannel(Pair);
        ASSERT_NE(Channel, nullptr);

        // The count case sends parts of one byte: only their number matters.
        SendJoined(Pair, Case.Pieces, Case.FinalBytes == 0 ? 1 : PieceBytes, Case.FinalBytes == 0 ? 1 : Case.FinalBytes);
        if (!Case.Refusal)
        {
            ASSERT_EQ(Channel->Received.size(), 1u);
            EXPECT_EQ(Pair.Server.State, EConnectionState::Open);
            EXPECT_EQ(Capture.CountOf("UNetConnection.Close"), 0u) << Capture.Text();
            continue;
        }
        EXPECT_TRUE(Channel->Received.empty());
        EXPECT_EQ(Pair.Server.State, EConnectionState::Closed);
        EXPECT_EQ(Channel->InPartialBunch, nullptr) << "what was joined is released";
        EXPECT_EQ(Capture.CountOf("UNetConnection.Close: "), 1u) << Capture.Text();
        EXPECT_TRUE(Capture.Contains(Case.Refusal)) << Capture.Text();
    }
}

} // namespace
} // namespace vorel::test
