#include "Net/NetPacketNotify.h"

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/LittleEndian.h"
#include "Core/NetDebugLog.h"

#include <fmt/format.h>

#include <algorithm>

namespace vorel
{
namespace
{

constexpr int32_t PackedHeaderBits = 32;

} // namespace

void SequenceHistory::Write(FBitWriter& Writer, int32_t Count) const
{
    const int32_t N = std::min(Count, WordCount);
    for (int32_t I = 0; I < N; ++I) WriteLittleEndian(Writer, Words[static_cast<size_t>(I)]);
}

std::string SequenceHistory::ToString() const
{
    std::string Text = "SequenceHistory { Words = [";
    for (size_t I = 0; I < Words.size(); ++I) Text += fmt::format("{}{:08X}", I == 0 ? "" : ", ", Words[I]);
    return Text + "] }";
}

std::string FSentAckData::ToString() const
{
    return fmt::format("FSentAckData {{ OutSeq = {}, InAckSeq = {} }}", OutSeq.Get(), InAckSeq.Get());
}

std::string FNotificationHeader::ToString() const
{
    return fmt::format("FNotificationHeader {{ Seq = {}, AckedSeq = {}, HistoryWordCount = {}, History = {} }}",
                       Seq.Get(), AckedSeq.Get(), HistoryWordCount, History.ToString());
}

FNetPacketNotify::FNetPacketNotify() : AckRecord(64) {}

void FNetPacketNotify::Init(SequenceNumber InitialInSeq, SequenceNumber InitialOutSeq)
{
    InSeqHistory.Reset();
    InSeq = InitialInSeq;
    InAckSeq = InitialInSeq;
    InAckSeqAck = InitialInSeq;
    OutSeq = InitialOutSeq;
    OutAckSeq = InitialOutSeq - 1;
}

int32_t FNetPacketNotify::GetCurrentSequenceHistoryLength() const
{
    if (InAckSeq.GreaterEq(InAckSeqAck)) return SequenceNumber::Diff(InAckSeq, InAckSeqAck);
    // Behind what the peer confirmed: assume nothing is confirmed.
    return MaxSequenceHistoryLength;
}

bool FNetPacketNotify::WriteHeader(FBitWriter& Writer, bool bRefresh)
{
    const int32_t Length = GetCurrentSequenceHistoryLength();
    int32_t Count = (Length + SequenceHistory::BitsPerWord - 1) / SequenceHistory::BitsPerWord;
    Count = std::clamp(Count, 1, SequenceHistory::WordCount);

    if (bRefresh)
    {
        // The packet already holds data after its header, so the header may
        // keep or shrink its need but never grow in place.
        if (Count > WrittenHistoryWordCount) return false;
        Count = WrittenHistoryWordCount;
    }

    WrittenHistoryWordCount = Count;
    WrittenInAckSeq = InAckSeq;

    WriteLittleEndian(Writer, FPackedHeader::Pack(OutSeq, InAckSeq, Count));
    InSeqHistory.Write(Writer, Count);
    return true;
}

bool FNetPacketNotify::ReadHeader(FNotificationHeader& OutHeader, FBitReader& Reader) const
{
    // Check the room first: a short packet must fail as an unreadable header
    // rather than pick up stale bits past the end of the packet's data.
    if (Reader.GetBitsLeft() < PackedHeaderBits)
    {
        Reader.IsError = true;
        return false;
    }
    const uint32_t Packed = ReadLittleEndian<uint32_t>(Reader);
    OutHeader.Seq = FPackedHeader::GetSeq(Packed);
    OutHeader.AckedSeq = FPackedHeader::GetAckedSeq(Packed);
    OutHeader.HistoryWordCount = FPackedHeader::GetHistoryWordCount(Packed);
    OutHeader.History.Reset();

    if (NetDebugLog::VerboseEnabled())
    {
        NetDebugLog::Write(fmt::format(
            "FNetPacketNotify.ReadHeader: packedHeader={:08X} Seq={} AckedSeq={} HistoryWordCount={} "
            "posAfterHeader={} numBits={}",
            Packed, OutHeader.Seq.Get(), OutHeader.AckedSeq.Get(), OutHeader.HistoryWordCount,
            Reader.Pos, Reader.Num));
    }

    // A count of 9 to 16, which no writer produces, still reads only 8 words.
    const int32_t Words = std::min(OutHeader.HistoryWordCount, SequenceHistory::WordCount);
    if (Reader.GetBitsLeft() < static_cast<int64_t>(Words) * SequenceHistory::BitsPerWord)
    {
        Reader.IsError = true;
        return false;
    }
    for (int32_t I = 0; I < Words; ++I) OutHeader.History.SetWord(I, ReadLittleEndian<uint32_t>(Reader));
    return !Reader.IsError;
}

int32_t FNetPacketNotify::GetSequenceDelta(const FNotificationHeader& Header) const
{
    if (Header.Seq.Greater(InSeq) && Header.AckedSeq.GreaterEq(OutAckSeq) && OutSeq.Greater(Header.AckedSeq))
    {
        return SequenceNumber::Diff(Header.Seq, InSeq);
    }
    return 0;
}

SequenceNumber FNetPacketNotify::UpdateInAckSeqAck(int32_t AckCount, SequenceNumber AckedSeq)
{
    if (AckCount >= 1 && static_cast<size_t>(AckCount) <= AckRecordCount)
    {
        DropAckRecords(static_cast<size_t>(AckCount - 1));
        const FSentAckData Data = PopAckRecord();
        if (Data.OutSeq == AckedSeq) return Data.InAckSeq;
    }
    // The record does not match: assume the peer saw none of the window.
    return AckedSeq - MaxSequenceHistoryLength;
}

void FNetPacketNotify::AckSeq(SequenceNumber Seq, bool bIsAck)
{
    while (Seq.Greater(InAckSeq))
    {
        ++InAckSeq;
        InSeqHistory.AddDeliveryStatus(InAckSeq == Seq ? bIsAck : false);
    }
}

SequenceNumber FNetPacketNotify::CommitAndIncrementOutSeq()
{
    PushAckRecord(FSentAckData{OutSeq, WrittenInAckSeq});
    WrittenHistoryWordCount = 0;
    ++OutSeq;
    return OutSeq;
}

void FNetPacketNotify::PushAckRecord(const FSentAckData& Data)
{
    if (AckRecordCount == AckRecord.size())
    {
        // Unroll into a ring twice the size; happens only while the peer
        // lags further behind than ever before on this connection.
        std::vector<FSentAckData> Grown(AckRecord.size() * 2);
        for (size_t I = 0; I < AckRecordCount; ++I) Grown[I] = AckRecord[(AckRecordHead + I) % AckRecord.size()];
        AckRecord = std::move(Grown);
        AckRecordHead = 0;
    }
    AckRecord[(AckRecordHead + AckRecordCount) % AckRecord.size()] = Data;
    ++AckRecordCount;
}

FSentAckData FNetPacketNotify::PopAckRecord()
{
    const FSentAckData Data = AckRecord[AckRecordHead];
    AckRecordHead = (AckRecordHead + 1) % AckRecord.size();
    --AckRecordCount;
    return Data;
}

void FNetPacketNotify::DropAckRecords(size_t Count)
{
    AckRecordHead = (AckRecordHead + Count) % AckRecord.size();
    AckRecordCount -= Count;
}

} // namespace vorel
