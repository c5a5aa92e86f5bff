#include "TestKit/ConnectionTestHarness.h"

#include "Core/Log.h"
#include "Net/GravikNetException.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorel::test
{
namespace
{

std::vector<uint8_t> MakePayload(uint32_t Index, size_t Size)
{
    std::vector<uint8_t> Bytes(std::max<size_t>(Size, 4));
    std::memcpy(Bytes.data(), &Index, 4);
    for (size_t At = 4; At < Bytes.size(); ++At) Bytes[At] = static_cast<uint8_t>(Index * 31 + At);
    return Bytes;
}

FRecordingChannel* ClientActorChannel(FConnectionPair& Pair)
{
    return dynamic_cast<FRecordingChannel*>(Pair.Client.Channels.Get(ActorIndex));
}

// Sends one reliable bunch with Payload on the server's actor channel.
FPacketIdRange SendReliable(UChannel& Channel, const std::vector<uint8_t>& Payload)
{
    FOutBunch Bunch(Channel, false);
    Bunch.bReliable = true;
    Bunch.Serialize(Payload.data(), static_cast<int64_t>(Payload.size()));
    return Channel.SendBunch(Bunch, false);
}

TEST(ChannelReliability, ReliableBunchesArriveInOrderThroughLossDuplicationAndReordering)
{
    FLogCapture Quiet;
    for (uint32_t Seed : {1u, 42u, 977u})
    {
        FConnectionPair Pair(Seed, {20, 10, 20});
        {
            FOutBunch Open(*Pair.ClientControl, false);
            Open.bReliable = true;
            const uint8_t Join = 9;
            Open.Serialize(&Join, 1);
            Pair.ClientControl->SendBunch(Open, false);
        }
        for (int Step = 0; Step < 400 && !Pair.Server.HasReceivedClientPacket(); ++Step) Pair.Step();
        ASSERT_TRUE(Pair.Server.HasReceivedClientPacket()) << "seed " << Seed;

        UChannel* Channel =
            Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
        std::vector<std::vector<uint8_t>> Expected;
        std::mt19937 Sizes(Seed);
        constexpr uint32_t Count = 400;
        int Steps = 0;
        while (Steps++ < 20000)
        {
            // Keep the reliable window well below its limit, as a well-behaved sender does.
            for (int Burst = 0; Burst < 3 && Expected.size() < Count && Channel->NumOutRec < 200; ++Burst)
            {
                // Mostly small, now and then larger than one packet (sent as partial bunches).
                const size_t Size = Sizes() % 10 == 0 ? 900 + Sizes() % 2500 : 4 + Sizes() % 120;
                Expected.push_back(MakePayload(static_cast<uint32_t>(Expected.size()), Size));
                const FPacketIdRange Range = SendReliable(*Channel, Expected.back());
                ASSERT_NE(Range.First, -1);
            }
            Pair.Step();
            FRecordingChannel* Received = ClientActorChannel(Pair);
            if (Expected.size() == Count && Received && Received->Received.size() == Count && Channel->NumOutRec == 0)
                break;
        }
        FRecordingChannel* Received = ClientActorChannel(Pair);
        ASSERT_NE(Received, nullptr) << "seed " << Seed;
        ASSERT_EQ(Received->Received.size(), Expected.size()) << "seed " << Seed;
        for (size_t Index = 0; Index < Expected.size(); ++Index)
            ASSERT_EQ(Received->Received[Index], Expected[Index]) << "seed " << Seed << " bunch " << Index;
        EXPECT_EQ(Channel->NumOutRec, 0) << "every reliable bunch was acknowledged";
        EXPECT_GT(Pair.ToClient.Lost, 0u);
        EXPECT_TRUE(Channel->OpenAcked);
        // Neither side ever asked for a close: no protocol rule was broken on the way.
        EXPECT_EQ(Quiet.CountOf("UNetConnection.Close"), 0u) << Quiet.Text();
    }
}

TEST(ChannelReliability, LostPacketsReliableBunchIsResentWithANewPacketId)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);

    const std::vector<uint8_t> First = MakePayload(1, 16);
    const FPacketIdRange Range = SendReliable(*Channel, First);
    Pair.Server.FlushNet();
    ASSERT_EQ(Channel->NumOutRec, 1);
    EXPECT_EQ(Channel->OutRec->PacketId, Range.First);
    Pair.ToClient.Clear(); // the packet is lost

    // A later packet from the server reaches the client; the client's acknowledgement
    // then tells the server the first one never arrived.
    Pair.ServerDriver.Advance(0.3f);
    Pair.Server.FlushNet(); // keep-alive
    Pair.Pump();
    Pair.ClientDriver.Advance(0.3f);
    Pair.Client.Tick(0.3f);
    Pair.Pump();
    // The report of the loss put the bunch into the server's next packet.
    ASSERT_EQ(Channel->NumOutRec, 1);
    EXPECT_GT(Channel->OutRec->PacketId, Range.First);
    Pair.Step();

    FRecordingChannel* Received = ClientActorChannel(Pair);
    ASSERT_NE(Received, nullptr);
    ASSERT_EQ(Received->Received.size(), 1u);
    EXPECT_EQ(Received->Received[0], First);

    Pair.Step();
    Pair.Step();
    EXPECT_EQ(Channel->NumOutRec, 0);
    EXPECT_TRUE(Channel->OpenAcked);
    EXPECT_EQ(Channel->OpenPacketId.First, Range.First) << "the open range stays that of the first send";
}

TEST(ChannelReliability, ALostPacketResendsOnlyItsOwnUnacknowledgedBunches)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    SendReliable(*Channel, MakePayload(1, 8));
    Pair.Server.FlushNet();
    const int32_t LostPacket = Pair.Server.OutPacketId - 1;
    Pair.ToClient.Clear();
    SendReliable(*Channel, MakePayload(2, 8));
    Pair.Server.FlushNet();
    Pair.Pump();

    const size_t SentBefore = Pair.Server.Sent.size();
    Pair.Client.FlushNet(); // acknowledges the second packet, reports the first missing
    Pair.Pump();
    // Only the bunch of the lost packet went out again, in one new packet.
    ASSERT_EQ(Pair.Server.Sent.size(), SentBefore);
    Pair.Server.FlushNet();
    ASSERT_EQ(Pair.Server.Sent.size(), SentBefore + 1);
    ASSERT_NE(Channel->OutRec, nullptr);
    // The second bunch is acknowledged but waits behind the first, which was re-sent.
    EXPECT_EQ(Channel->NumOutRec, 2);
    EXPECT_TRUE(Channel->OutRec->Next->ReceivedAck);
    EXPECT_FALSE(Channel->OutRec->ReceivedAck);
    EXPECT_NE(Channel->OutRec->PacketId, LostPacket);
    EXPECT_EQ(Channel->OutRec->ChSequence, Pair.Server.InitOutReliable + 1);
    Pair.Pump();
    Pair.Step();
    FRecordingChannel* Received = ClientActorChannel(Pair);
    ASSERT_NE(Received, nullptr);
    ASSERT_EQ(Received->Received.size(), 2u);
    EXPECT_EQ(Received->Received[0], MakePayload(1, 8));
    EXPECT_EQ(Received->Received[1], MakePayload(2, 8));
}

// The channel's unacknowledged list, oldest first: its sequence numbers, with
// the tail and the count checked against the walk.
std::vector<int32_t> UnackedSequences(const UChannel& Channel)
{
    std::vector<int32_t> Sequences;
    const FOutBunch* Last = nullptr;
    for (const FOutBunch* It = Channel.OutRec; It; It = It->Next)
    {
        Sequences.push_back(It->ChSequence);
        Last = It;
    }
    EXPECT_EQ(Channel.OutRecTail, Last) << "the tail is the list's last entry";
    EXPECT_EQ(Channel.NumOutRec, static_cast<int32_t>(Sequences.size()));
    return Sequences;
}

// Sends append at the tail: while the head is released, after the list
// emptied, and across a split bunch's pieces, the list stays in send order
// and every entry reaches the client once.
TEST(ChannelReliability, TheUnacknowledgedListKeepsSendOrderAsItDrainsAndRefills)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    const int32_t Base = Pair.Server.InitOutReliable;
    EXPECT_EQ(Channel->OutRecTail, nullptr);

    for (uint32_t Index = 1; Index <= 3; ++Index) SendReliable(*Channel, MakePayload(Index, 8));
    EXPECT_EQ(UnackedSequences(*Channel), (std::vector<int32_t>{Base + 1, Base + 2, Base + 3}));
    for (int Step = 0; Step < 10 && Channel->NumOutRec > 0; ++Step) Pair.Step();
    EXPECT_TRUE(UnackedSequences(*Channel).empty());
    EXPECT_EQ(Channel->OutRec, nullptr);

    // Emptied, the list starts again at its head.
    SendReliable(*Channel, MakePayload(4, 8));
    Pair.Server.FlushNet();
    Pair.Pump();
    // The next one waits in the unsent packet while the first is acknowledged.
    SendReliable(*Channel, MakePayload(5, 8));
    EXPECT_EQ(UnackedSequences(*Channel), (std::vector<int32_t>{Base + 4, Base + 5}));
    Pair.Client.FlushNet();
    Pair.Pump();
    EXPECT_EQ(UnackedSequences(*Channel), (std::vector<int32_t>{Base + 5})) << "the head was released";
    // A split bunch's three pieces go behind what is left, and the next send behind them.
    SendReliable(*Channel, MakePayload(6, 2 * 1000));
    SendReliable(*Channel, MakePayload(7, 8));
    EXPECT_EQ(UnackedSequences(*Channel),
              (std::vector<int32_t>{Base + 5, Base + 6, Base + 7, Base + 8, Base + 9}));

    for (int Step = 0; Step < 10 && Channel->NumOutRec > 0; ++Step) Pair.Step();
    EXPECT_TRUE(UnackedSequences(*Channel).empty());
    FRecordingChannel* Received = ClientActorChannel(Pair);
    ASSERT_NE(Received, nullptr);
    ASSERT_EQ(Received->Received.size(), 7u);
    for (uint32_t Index = 1; Index <= 7; ++Index)
        EXPECT_EQ(Received->Received[Index - 1], MakePayload(Index, Index == 6 ? 2 * 1000 : 8)) << Index;
}

// Acknowledgements pass over a channel only while nothing they do can change
// it (open and acknowledged, no reliable bunch waiting): a reliable bunch sent
// later is still released by its acknowledgement, and a new channel in a freed
// slot gets its opening acknowledged.
TEST(ChannelReliability, AcknowledgementsPassOverOnlyChannelsTheyCannotChange)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    const auto PassedOver = [&Pair] { return Pair.Server.AckQuietChannels.Get(ActorIndex) != 0; };

    SendReliable(*Channel, MakePayload(1, 8)); // the reliable open
    EXPECT_FALSE(PassedOver());
    for (int Step = 0; Step < 10 && Channel->NumOutRec > 0; ++Step) Pair.Step();
    ASSERT_TRUE(Channel->OpenAcked);
    EXPECT_TRUE(PassedOver()) << "open, acknowledged, nothing waiting";

    {
        FOutBunch Update(*Channel, false);
        const uint8_t Byte = 2;
        Update.Serialize(&Byte, 1);
        Channel->SendBunch(Update, false);
    }
    Pair.Step();
    Pair.Step();
    EXPECT_TRUE(PassedOver()) << "unreliable updates leave nothing for an acknowledgement";

    SendReliable(*Channel, MakePayload(3, 8));
    EXPECT_FALSE(PassedOver()) << "a kept reliable bunch waits for its acknowledgement";
    for (int Step = 0; Step < 10 && Channel->NumOutRec > 0; ++Step) Pair.Step();
    EXPECT_EQ(Channel->NumOutRec, 0) << "its acknowledgement released it";
    EXPECT_TRUE(PassedOver());
    FRecordingChannel* Received = ClientActorChannel(Pair);
    ASSERT_NE(Received, nullptr);
    EXPECT_EQ(Received->Received.size(), 3u);

    // The slot changes hands; the new channel's reliable open is acknowledged
    // (the acknowledgements here are the server's own, no client involved).
    Pair.Server.DetachChannel(*Channel);
    EXPECT_FALSE(PassedOver());
    UChannel* Next =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    SendReliable(*Next, MakePayload(4, 8));
    Pair.Server.FlushNet();
    Pair.Server.AcknowledgeEverythingSent();
    EXPECT_EQ(Next->NumOutRec, 0);
    EXPECT_TRUE(Next->OpenAcked);
    EXPECT_TRUE(PassedOver());
}

TEST(ChannelReliability, SplitBunchJoinsAndItsOpenIsAckedOnlyWithEveryPiece)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    const int64_t MaxBits = Pair.Server.GetMaxSingleBunchSizeBits();
    ASSERT_EQ(MaxBits, 7476);
    // Three pieces: 934 + 934 + the rest.
    const std::vector<uint8_t> Big = MakePayload(7, 2 * (MaxBits / 8) + 100);
    const FPacketIdRange Range = SendReliable(*Channel, Big);
    EXPECT_EQ(Channel->NumOutRec, 3);
    EXPECT_EQ(Channel->OpenPacketId, Range);
    EXPECT_LT(Range.First, Range.Last);
    ASSERT_TRUE(Channel->OutRec->bPartial && Channel->OutRec->bPartialInitial && Channel->OutRec->bOpen);
    EXPECT_TRUE(Channel->OutRec->Next->Next->bPartialFinal);
    EXPECT_FALSE(Channel->OutRec->Next->Next->bOpen);
    Pair.Server.FlushNet();
    Pair.Pump();

    FRecordingChannel* Received = ClientActorChannel(Pair);
    ASSERT_NE(Received, nullptr);
    ASSERT_EQ(Received->Received.size(), 1u);
    EXPECT_EQ(Received->Received[0], Big);
    EXPECT_FALSE(Channel->OpenAcked);
    Pair.Step();
    Pair.Step();
    EXPECT_TRUE(Channel->OpenAcked);
    EXPECT_EQ(Channel->NumOutRec, 0);
}

TEST(ChannelReliability, SplittingATooLargeBunchAndTheReliableLimits)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);

    {
        // One bit over the limit: two pieces, the first whole bytes.
        FOutBunch Bunch(*Channel, false);
        Bunch.bReliable = true;
        std::vector<uint8_t> Bytes(7476 / 8 + 1, 0xA5);
        Bunch.SerializeBits(Bytes.data(), 7477);
        Channel->SendBunch(Bunch, false);
        ASSERT_EQ(Channel->NumOutRec, 2);
        EXPECT_EQ(Channel->OutRec->GetNumBits(), (7476 / 8) * 8);
        EXPECT_EQ(Channel->OutRec->Next->GetNumBits(), 7477 - (7476 / 8) * 8);
    }
    {
        // 65537 bytes are refused outright; 65536 bytes are sent.
        FOutBunch TooLarge(*Channel, false);
        std::vector<uint8_t> Bytes(65537, 1);
        TooLarge.Serialize(Bytes.data(), 65537);
        EXPECT_EQ(Channel->SendBunch(TooLarge, false), FPacketIdRange{});
        EXPECT_TRUE(TooLarge.IsError);
    }
    {
        FOutBunch Largest(*Channel, false);
        Largest.bReliable = false;
        std::vector<uint8_t> Bytes(65536, 2);
        Largest.Serialize(Bytes.data(), 65536);
        EXPECT_NE(Channel->SendBunch(Largest, false).First, -1);
    }
}

TEST(ChannelReliability, FullReliableListRefusesNewBunchesButNotTheClose)
{
    FLogCapture Capture;
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    for (int Index = 0; Index < 254; ++Index) SendReliable(*Channel, MakePayload(Index, 4));
    ASSERT_EQ(Channel->NumOutRec, 254);

    {
        // 254 + 2 pieces would reach 256: refused, and a close is requested.
        FOutBunch Split(*Channel, false);
        Split.bReliable = true;
        std::vector<uint8_t> Bytes(1000, 3);
        Split.Serialize(Bytes.data(), 1000);
        EXPECT_EQ(Channel->SendBunch(Split, false), FPacketIdRange{});
        EXPECT_EQ(Capture.CountOf("RELIABLE BUFFER OVERFLOW on ChIndex=3 (NumOutRec=254 + 2 >= 256)"), 1u);
        EXPECT_EQ(Capture.CountOf("UNetConnection.Close IGNORED"), 1u);
        EXPECT_EQ(Channel->NumOutRec, 254);
    }
    SendReliable(*Channel, MakePayload(500, 4));
    ASSERT_EQ(Channel->NumOutRec, 255);
    {
        FOutBunch Another(*Channel, false);
        EXPECT_TRUE(Another.IsError) << "a new bunch of a channel with 255 unacknowledged ones starts in error";
        FOutBunch CloseBunch(*Channel, true);
        EXPECT_FALSE(CloseBunch.IsError) << "a close bunch may still take the last place";
    }
    Channel->Close(EChannelCloseReason::Relevancy);
    EXPECT_EQ(Channel->NumOutRec, 256);
    EXPECT_TRUE(Channel->Closing);
    {
        FOutBunch AfterClose(*Channel, true);
        EXPECT_TRUE(AfterClose.IsError);
    }
    // Everything drains and the acknowledged close cleans the channel up.
    for (int Step = 0; Step < 20 && Pair.Server.Channels[ActorIndex]; ++Step) Pair.Step();
    EXPECT_EQ(Pair.Server.Channels[ActorIndex], nullptr);
    EXPECT_EQ(Pair.Client.Channels[ActorIndex], nullptr) << "the client cleaned up on the close bunch";
}

// A bunch the server wrote: one that a full reliable list refused waits (no
// bug); one in error for any other reason was written wrong, and a build
// with checks stops on it instead of dropping it quietly.
TEST(ChannelReliability, AServerBunchInErrorWaitsForRoomOrIsABug)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    {
        FOutBunch Fine(*Channel, false);
        EXPECT_TRUE(Channel->CanSendServerBunch(Fine));
    }
    for (int Index = 0; Index < 255; ++Index) SendReliable(*Channel, MakePayload(Index, 4));
    {
        FOutBunch Refused(*Channel, false);
        ASSERT_TRUE(Refused.IsError);
        EXPECT_FALSE(Channel->CanSendServerBunch(Refused)) << "it waits for acknowledgements";
    }
    for (int Step = 0; Step < 20 && Channel->NumOutRec > 0; ++Step) Pair.Step();
    ASSERT_EQ(Channel->NumOutRec, 0);

    FOutBunch Broken(*Channel, false);
    Broken.IsError = true; // as a write that did not fit leaves it
#if defined(VOREL_CHECKS)
    EXPECT_DEATH((void)Channel->CanSendServerBunch(Broken), "the server wrote a bunch in error on ChIndex=3");
#else
    EXPECT_FALSE(Channel->CanSendServerBunch(Broken));
#endif
}

TEST(ChannelReliability, TemporaryOpenMayNotSendReliablyAndIsCleanedUpWhenAcked)
{
    FConnectionPair Pair;
    Pair.OpenControl();
    UChannel* Channel =
        Pair.Server.CreateChannelByName(FName(EName::Actor), EChannelCreateFlags::OpenedLocally, ActorIndex);
    {
        FOutBunch Unreliable(*Channel, false);
        const uint8_t Byte = 1;
        Unreliable.Serialize(&Byte, 1);
        Channel->SendBunch(Unreliable, false);
    }
    EXPECT_TRUE(Channel->OpenTemporary);
    {
        FOutBunch Reliable(*Channel, false);
        Reliable.bReliable = true;
        EXPECT_THROW(Channel->SendBunch(Reliable, false), GravikNetException);
    }
    Pair.Server.FlushNet();
    Pair.Server.AcknowledgeEverythingSent();
    EXPECT_EQ(Pair.Server.Channels[ActorIndex], nullptr);
}

} // namespace
} // namespace vorel::test
