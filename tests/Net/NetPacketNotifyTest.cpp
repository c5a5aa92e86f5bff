#include "Net/NetPacketNotify.h"

#include "Net/NetTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace vorel
{
namespace
{

using NetTest::Hex;

struct FReport
{
    uint16_t Seq;
    bool bDelivered;
    bool operator==(const FReport&) const = default;
};

// A notify whose next header must carry Gap bits of history: its InAckSeqAck
// is confirmed at 0 through a real acknowledgement round, then InAckSeq moves
// Gap ahead.
FNetPacketNotify NotifyWithHistoryGap(int32_t Gap)
{
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(0), SequenceNumber(0));
    FBitWriter Scratch(1024, true, false);
    Notify.WriteHeader(Scratch, false);
    Notify.CommitAndIncrementOutSeq(); // our packet 0 carried AckedSeq 0
    FNotificationHeader Ack;
    Ack.Seq = SequenceNumber(1);
    Ack.AckedSeq = SequenceNumber(0);
    Notify.Update(Ack, [](SequenceNumber, bool) {});
    EXPECT_EQ(Notify.GetInAckSeqAck().Get(), 0);
    Notify.AckSeq(SequenceNumber(static_cast<uint32_t>(Gap)), true);
    return Notify;
}

TEST(NetPacketNotify, HeaderGoldenBytes)
{
    {
        FNetPacketNotify Notify;
        Notify.Init(SequenceNumber(3), SequenceNumber(5));
        FBitWriter Writer(1024, true, false);
        ASSERT_TRUE(Notify.WriteHeader(Writer, false));
        EXPECT_EQ(Hex(Writer), "30 00 14 00 00 00 00 00");
    }
    {
        // Seq 16383, AckedSeq 16383 and a 300-bit gap: 8 history words.
        FNetPacketNotify Notify;
        Notify.Init(SequenceNumber(16383 - 300), SequenceNumber(16383));
        Notify.AckSeq(SequenceNumber(16383), true);
        FBitWriter Writer(1024, true, false);
        ASSERT_TRUE(Notify.WriteHeader(Writer, false));
        EXPECT_EQ(Writer.GetNumBits(), 32 + 8 * 32);
        EXPECT_EQ(Hex(Writer).substr(0, 17), "F7 FF FF FF 01 00");
    }
}

TEST(NetPacketNotify, HistoryWordCountFollowsTheUnconfirmedGap)
{
    const std::pair<int32_t, int32_t> Cases[] = {{0, 1}, {1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3},
                                                 {224, 7}, {225, 8}, {256, 8}, {300, 8}, {8191, 8}};
    for (const auto& [Gap, Words] : Cases)
    {
        FNetPacketNotify Notify = NotifyWithHistoryGap(Gap);
        EXPECT_EQ(Notify.GetCurrentSequenceHistoryLength(), Gap);
        FBitWriter Writer(1024, true, false);
        ASSERT_TRUE(Notify.WriteHeader(Writer, false));
        EXPECT_EQ(Writer.GetNumBits(), 32 + Words * 32) << "gap " << Gap;
        EXPECT_EQ(Writer.GetData()[0] & 0xF, Words - 1) << "gap " << Gap;
    }
}

TEST(NetPacketNotify, InAckSeqBehindConfirmedCarriesFullHistory)
{
    // The fallback of a mismatched acknowledgement record puts InAckSeqAck in
    // a place InAckSeq has not reached: the whole window must be sent.
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(0), SequenceNumber(0));
    Notify.CommitAndIncrementOutSeq();
    Notify.Init(SequenceNumber(0), SequenceNumber(5000)); // the record keeps the stale entry for 0
    Notify.CommitAndIncrementOutSeq();
    FNotificationHeader Header;
    Header.Seq = SequenceNumber(1);
    Header.AckedSeq = SequenceNumber(5000);
    Notify.Update(Header, [](SequenceNumber, bool) {});
    EXPECT_EQ(Notify.GetInAckSeqAck().Get(), 5000 - 256);
    EXPECT_EQ(Notify.GetCurrentSequenceHistoryLength(), 256);
    FBitWriter Writer(1024, true, false);
    Notify.WriteHeader(Writer, false);
    EXPECT_EQ(Writer.GetNumBits(), 32 + 8 * 32);
}

TEST(NetPacketNotify, RefreshKeepsTheHeaderSizeOrRefuses)
{
    FNetPacketNotify Notify = NotifyWithHistoryGap(40); // 2 words
    FBitWriter First(1024, true, false);
    ASSERT_TRUE(Notify.WriteHeader(First, false));
    EXPECT_EQ(Notify.GetWrittenHistoryWordCount(), 2);

    // The history grew to 3 words while the packet filled: refused, nothing written.
    Notify.AckSeq(SequenceNumber(70), true);
    FBitWriter Refused(1024, true, false);
    EXPECT_FALSE(Notify.WriteHeader(Refused, true));
    EXPECT_EQ(Refused.GetNumBits(), 0);
    EXPECT_EQ(Notify.GetWrittenHistoryWordCount(), 2);

    // A smaller need is written with the count of the packet's start.
    FNetPacketNotify Small = NotifyWithHistoryGap(40);
    FBitWriter Start(1024, true, false);
    Small.WriteHeader(Start, false);
    FNetPacketNotify Shrunk = NotifyWithHistoryGap(10);
    FBitWriter Ignored(1024, true, false);
    Shrunk.WriteHeader(Ignored, false); // 1 word
    EXPECT_EQ(Shrunk.GetWrittenHistoryWordCount(), 1);
    FBitWriter Again(1024, true, false);
    EXPECT_TRUE(Small.WriteHeader(Again, true));
    EXPECT_EQ(Again.GetNumBits(), 32 + 2 * 32);
    EXPECT_EQ(Hex(Again), Hex(Start));
}

TEST(NetPacketNotify, ReadHeaderRoundTripsAndReadsAtMostEightWords)
{
    FNetPacketNotify Sender = NotifyWithHistoryGap(100);
    FBitWriter Writer(1024, true, false);
    Sender.WriteHeader(Writer, false);
    NetTest::FReaderOf In(Writer);
    FNotificationHeader Header;
    FNetPacketNotify Receiver;
    ASSERT_TRUE(Receiver.ReadHeader(Header, In.Reader));
    EXPECT_EQ(Header.Seq, Sender.GetOutSeq());
    EXPECT_EQ(Header.AckedSeq.Get(), 100);
    EXPECT_EQ(Header.HistoryWordCount, 4);
    for (int32_t I = 0; I < 4; ++I) EXPECT_EQ(Header.History.Word(I), Sender.GetInSeqHistory().Word(I));

    // A count field of 15 means 16 words; only 8 are read.
    std::vector<uint8_t> Data = NetTest::Bytes("3F 00 14 00");
    for (int32_t I = 0; I < 16; ++I)
        for (int32_t B = 0; B < 4; ++B) Data.push_back(static_cast<uint8_t>(I + 1));
    NetTest::FReaderOf Long(Data, static_cast<int64_t>(Data.size()) * 8);
    ASSERT_TRUE(Receiver.ReadHeader(Header, Long.Reader));
    EXPECT_EQ(Header.HistoryWordCount, 16);
    EXPECT_EQ(Long.Reader.Pos, 32 + 8 * 32);
    EXPECT_EQ(Header.History.Word(7), 0x08080808u);
}

TEST(NetPacketNotify, TruncatedHeaderSetsTheReaderError)
{
    const std::pair<const char*, int64_t> Cases[] = {
        {"30 00 14", 24},             // not even the packed word
        {"30 00 14 00 00 00 00", 56}, // one history word announced, three bytes there
        {"31 00 14 00 00 00 00 00", 64}, // two words announced, one there
        {"30 00 14 00 00 00 00 00", 63}, // the buffer holds it, the packet's bits do not
    };
    for (const auto& [Text, Bits] : Cases)
    {
        NetTest::FReaderOf In(NetTest::Bytes(Text), Bits);
        FNetPacketNotify Notify;
        FNotificationHeader Header;
        EXPECT_FALSE(Notify.ReadHeader(Header, In.Reader)) << Text;
        EXPECT_TRUE(In.Reader.IsError) << Text;
    }
}

TEST(NetPacketNotify, SequenceDeltaIgnoresOldAndImplausibleHeaders)
{
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(100), SequenceNumber(50)); // OutAckSeq 49
    struct FCase
    {
        uint16_t Seq;
        uint16_t AckedSeq;
        int32_t Delta;
    };
    const FCase Cases[] = {
        {101, 49, 1},   {110, 49, 10},       {100, 49, 0},  // Seq equal to InSeq
        {99, 49, 0},    {100 - 8192 + 16384, 49, 0},         // up to 8192 behind
        {101, 48, 0},                                         // acknowledges less than before
        {101, 50, 0},   {101, 60, 0},                         // acknowledges a packet never sent
        {8291, 49, 8191},
    };
    for (const FCase& Case : Cases)
    {
        FNotificationHeader Header;
        Header.Seq = SequenceNumber(Case.Seq);
        Header.AckedSeq = SequenceNumber(Case.AckedSeq);
        EXPECT_EQ(Notify.GetSequenceDelta(Header), Case.Delta) << Case.Seq << "/" << Case.AckedSeq;
    }
}

TEST(NetPacketNotify, AckCountOf300ReportsOldestLostThenByHistory)
{
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(0), SequenceNumber(1)); // OutAckSeq 0
    for (int32_t I = 0; I < 300; ++I) Notify.CommitAndIncrementOutSeq();

    FNotificationHeader Header;
    Header.Seq = SequenceNumber(1);
    Header.AckedSeq = SequenceNumber(300);
    Header.HistoryWordCount = 8;
    for (int32_t Word = 0; Word < 8; ++Word) Header.History.SetWord(Word, 0x92492492u >> (Word % 3)); // irregular

    std::vector<FReport> Reports;
    EXPECT_EQ(Notify.Update(Header, [&](SequenceNumber Seq, bool bDelivered) {
        Reports.push_back({Seq.Get(), bDelivered});
    }), 1);
    ASSERT_EQ(Reports.size(), 300u);
    for (int32_t I = 0; I < 44; ++I) EXPECT_EQ(Reports[I], (FReport{static_cast<uint16_t>(I + 1), false}));
    for (int32_t I = 44; I < 300; ++I)
    {
        const int32_t Bit = 299 - I; // newest (300) last, on bit 0
        EXPECT_EQ(Reports[I], (FReport{static_cast<uint16_t>(I + 1), Header.History.IsDelivered(Bit)})) << I;
    }
    EXPECT_EQ(Notify.GetOutAckSeq().Get(), 300);
    EXPECT_EQ(Notify.GetInSeq().Get(), 1);
}

TEST(NetPacketNotify, AckSeqRecordsSkippedAsMissing)
{
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(10), SequenceNumber(0));
    Notify.AckSeq(SequenceNumber(11), true);
    Notify.AckSeq(SequenceNumber(14), true); // 12 and 13 never came
    EXPECT_EQ(Notify.GetInAckSeq().Get(), 14);
    EXPECT_EQ(Notify.GetInSeqHistory().Word(0), 0b1001u);
    Notify.AckSeq(SequenceNumber(15), false); // received but not taken
    EXPECT_EQ(Notify.GetInSeqHistory().Word(0), 0b10010u);
    Notify.AckSeq(SequenceNumber(14), true); // not ahead: nothing
    EXPECT_EQ(Notify.GetInSeqHistory().Word(0), 0b10010u);
}

TEST(NetPacketNotify, HistoryShiftCarriesAcrossWords)
{
    SequenceHistory History;
    History.AddDeliveryStatus(true);
    for (int32_t I = 0; I < 32; ++I) History.AddDeliveryStatus(false);
    EXPECT_EQ(History.Word(0), 0u);
    EXPECT_EQ(History.Word(1), 1u);
    EXPECT_TRUE(History.IsDelivered(32));
    for (int32_t I = 0; I < 256 - 33; ++I) History.AddDeliveryStatus(false);
    EXPECT_TRUE(History.IsDelivered(255));
    History.AddDeliveryStatus(false); // falls off the top
    EXPECT_EQ(History, SequenceHistory());
}

TEST(NetPacketNotify, MismatchedRecordFallsBackToFullWindow)
{
    FNetPacketNotify Notify;
    Notify.Init(SequenceNumber(0), SequenceNumber(0));
    EXPECT_EQ(Notify.UpdateInAckSeqAck(1, SequenceNumber(7)).Get(), 16384 + 7 - 256);
    Notify.CommitAndIncrementOutSeq();
    EXPECT_EQ(Notify.UpdateInAckSeqAck(1, SequenceNumber(3)).Get(), 16384 + 3 - 256); // entry 0 consumed
    EXPECT_EQ(Notify.GetAckRecordCount(), 0u);
}

// Two endpoints exchange packets over a seeded lossy, duplicating and
// reordering link; every packet each side sent is reported exactly once, in
// order, and delivered exactly when the other side accepted it.
TEST(NetPacketNotify, LossyExchangeReportsEveryPacketTruthfully)
{
    struct FEnd
    {
        FNetPacketNotify Notify;
        std::vector<bool> Accepted = std::vector<bool>(20000, false); // by the peer, indexed by send count
        std::vector<FReport> Reports;
        int32_t Sent = 0;
    };
    FEnd Ends[2];
    for (FEnd& End : Ends) End.Notify.Init(SequenceNumber(16383), SequenceNumber(0));

    std::mt19937 Random(1234);
    struct FInFlight
    {
        std::vector<uint8_t> Data;
        int64_t Bits;
        int32_t SendIndex;
        int32_t DeliverAt;
    };
    std::vector<FInFlight> Links[2];
    for (int32_t Tick = 0; Tick < 5000; ++Tick)
    {
        for (int32_t Side = 0; Side < 2; ++Side)
        {
            FEnd& End = Ends[Side];
            FBitWriter Writer(1024, true, false);
            ASSERT_TRUE(End.Notify.WriteHeader(Writer, false));
            const int32_t Index = End.Sent++;
            End.Notify.CommitAndIncrementOutSeq();
            const std::vector<uint8_t> Data(Writer.GetData(), Writer.GetData() + (Writer.GetNumBits() + 7) / 8);
            const int32_t Roll = static_cast<int32_t>(Random() % 100);
            if (Roll < 20) continue; // lost
            Links[Side].push_back({Data, Writer.GetNumBits(), Index, Tick + static_cast<int32_t>(Random() % 3)});
            if (Roll < 25) Links[Side].push_back({Data, Writer.GetNumBits(), Index, Tick + 3}); // duplicated
        }
        for (int32_t Side = 0; Side < 2; ++Side)
        {
            FEnd& Receiver = Ends[1 - Side];
            FEnd& Sender = Ends[Side];
            std::vector<FInFlight> Later;
            for (FInFlight& Packet : Links[Side])
            {
                if (Packet.DeliverAt > Tick)
                {
                    Later.push_back(std::move(Packet));
                    continue;
                }
                NetTest::FReaderOf In(Packet.Data, Packet.Bits);
                FNotificationHeader Header;
                ASSERT_TRUE(Receiver.Notify.ReadHeader(Header, In.Reader));
                const int32_t Delta = Receiver.Notify.Update(Header, [&](SequenceNumber Seq, bool bDelivered) {
                    Receiver.Reports.push_back({Seq.Get(), bDelivered});
                });
                if (Delta > 0)
                {
                    Receiver.Notify.AckSeq(Header.Seq, true);
                    Sender.Accepted[static_cast<size_t>(Packet.SendIndex)] = true;
                }
            }
            Links[Side] = std::move(Later);
        }
    }
    for (const FEnd& End : Ends)
    {
        ASSERT_GT(End.Reports.size(), 4000u);
        for (size_t I = 0; I < End.Reports.size(); ++I)
        {
            EXPECT_EQ(End.Reports[I].Seq, static_cast<uint16_t>(I % 16384)) << I;
            EXPECT_EQ(End.Reports[I].bDelivered, End.Accepted[I]) << I;
        }
    }
}

} // namespace
} // namespace vorel
