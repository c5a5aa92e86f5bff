#pragma once

#include "Net/SequenceNumber.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class FBitReader;
class FBitWriter;

// 256 delivery flags of the peer's packets in 8 words of 32 bits. Bit 0 of
// word 0 is the newest recorded sequence; bit k of the whole value is the
// flag of (newest - k). A set bit means received and accepted.
class SequenceHistory
{
public:
    static constexpr int32_t BitsPerWord = 32;
    static constexpr int32_t WordCount = 8;
    static constexpr int32_t Size = BitsPerWord * WordCount; // 256

    void Reset() { Words.fill(0); }

    // Shifts the 256-bit value left by one and puts Flag into bit 0; the top
    // bit of the last word falls off.
    void AddDeliveryStatus(bool bDelivered)
    {
        uint32_t Carry = bDelivered ? 1u : 0u;
        for (uint32_t& Word : Words)
        {
            const uint32_t Next = Word >> 31;
            Word = (Word << 1) | Carry;
            Carry = Next;
        }
    }

    bool IsDelivered(int32_t Index) const
    {
        return ((Words[static_cast<size_t>(Index / BitsPerWord)] >> (Index % BitsPerWord)) & 1u) != 0;
    }

    // Writes the first min(Count, 8) words, each as 32 bits, lowest byte first.
    void Write(FBitWriter& Writer, int32_t Count) const;

    uint32_t Word(int32_t Index) const { return Words[static_cast<size_t>(Index)]; }
    void SetWord(int32_t Index, uint32_t Value) { Words[static_cast<size_t>(Index)] = Value; }

    bool operator==(const SequenceHistory& Other) const = default;
    std::string ToString() const;

private:
    std::array<uint32_t, WordCount> Words{};
};

// The packed 32-bit header word: bits 31..18 Seq, 17..4 AckedSeq, 3..0 the
// history word count minus one.
struct FPackedHeader
{
    static constexpr int32_t HistoryWordCountBits = 4;
    static constexpr int32_t SeqShift = 18;
    static constexpr int32_t AckedSeqShift = 4;
    static constexpr uint32_t HistoryWordCountMask = (1u << HistoryWordCountBits) - 1;

    static constexpr uint32_t Pack(SequenceNumber Seq, SequenceNumber AckedSeq, int32_t HistoryWordCount)
    {
        return (static_cast<uint32_t>(Seq.Get()) << SeqShift) | (static_cast<uint32_t>(AckedSeq.Get()) << AckedSeqShift) |
               (static_cast<uint32_t>(HistoryWordCount - 1) & HistoryWordCountMask);
    }
    static constexpr SequenceNumber GetSeq(uint32_t Packed) { return SequenceNumber(Packed >> SeqShift); }
    static constexpr SequenceNumber GetAckedSeq(uint32_t Packed)
    {
        return SequenceNumber((Packed >> AckedSeqShift) & SequenceNumber::SeqNumberMask);
    }
    static constexpr int32_t GetHistoryWordCount(uint32_t Packed)
    {
        return static_cast<int32_t>(Packed & HistoryWordCountMask) + 1;
    }
};

// What one sent packet acknowledged.
struct FSentAckData
{
    SequenceNumber OutSeq;
    SequenceNumber InAckSeq;

    bool operator==(const FSentAckData& Other) const = default;
    std::string ToString() const;
};

// One header as read from the wire.
struct FNotificationHeader
{
    SequenceNumber Seq;
    SequenceNumber AckedSeq;
    int32_t HistoryWordCount = 0; // 1..16 as read; only the first 8 words are kept
    SequenceHistory History;

    bool operator==(const FNotificationHeader& Other) const = default;
    std::string ToString() const;
};

// The sequence state of both directions of one connection: decides whether
// an incoming packet is new, reports which of our sent packets the peer got
// or lost, and writes the header (with the history the peer has not yet
// confirmed seeing) into outgoing packets. There is no retransmission here;
// the channels resend from the delivered/lost reports.
class FNetPacketNotify
{
public:
    static constexpr int32_t MaxSequenceHistoryLength = SequenceHistory::Size;

    FNetPacketNotify();

    void Init(SequenceNumber InitialInSeq, SequenceNumber InitialOutSeq);

    // Writes the packed header and its history words at the writer's position.
    // With bRefresh the header of a packet that already holds data is being
    // rewritten in place: it keeps the word count written first and is
    // refused (false, nothing written) if the history now needs more words.
    bool WriteHeader(FBitWriter& Writer, bool bRefresh);

    // Reads one header. A header that does not fit in the reader's bits sets
    // the reader's error flag; the result is false whenever the reader ends
    // in error.
    bool ReadHeader(FNotificationHeader& OutHeader, FBitReader& Reader) const;

    // How far the header's Seq is ahead of InSeq, or 0 for a packet to ignore
    // (not newer, acknowledging less than before, or acknowledging a packet
    // that was never sent).
    int32_t GetSequenceDelta(const FNotificationHeader& Header) const;

    // Reports each of our sent packets that the header acknowledges or implies
    // lost, once each, in ascending order: Handler(SequenceNumber, bool bDelivered).
    template <typename FHandler>
    void ProcessReceivedAcks(const FNotificationHeader& Header, FHandler&& Handler)
    {
        if (!Header.AckedSeq.Greater(OutAckSeq)) return;

        int32_t AckCount = SequenceNumber::Diff(Header.AckedSeq, OutAckSeq);
        InAckSeqAck = UpdateInAckSeqAck(AckCount, Header.AckedSeq);

        SequenceNumber Current = OutAckSeq + 1;
        // Anything older than the 256-bit window is lost whatever befell it.
        while (AckCount > MaxSequenceHistoryLength)
        {
            --AckCount;
            Handler(Current, false);
            ++Current;
        }
        while (AckCount > 0)
        {
            --AckCount;
            Handler(Current, Header.History.IsDelivered(AckCount));
            ++Current;
        }
        OutAckSeq = Header.AckedSeq;
    }

    // What the connection does per accepted header: the acknowledgements,
    // then InSeq moves to the header's Seq. Returns the sequence delta.
    template <typename FHandler>
    int32_t Update(const FNotificationHeader& Header, FHandler&& Handler)
    {
        const int32_t Delta = GetSequenceDelta(Header);
        if (Delta > 0)
        {
            ProcessReceivedAcks(Header, Handler);
            InSeq = Header.Seq;
        }
        return Delta;
    }

    // Records delivery flags up to Seq: skipped numbers as not received, Seq
    // itself with bIsAck.
    void AckSeq(SequenceNumber Seq, bool bIsAck);

    // After a packet went out: remembers what its header acknowledged and
    // advances OutSeq. Returns the new OutSeq.
    SequenceNumber CommitAndIncrementOutSeq();

    // History bits the next header must carry (0..8191, or 256 when InAckSeq
    // is behind InAckSeqAck).
    int32_t GetCurrentSequenceHistoryLength() const;

    SequenceNumber UpdateInAckSeqAck(int32_t AckCount, SequenceNumber AckedSeq);

    SequenceNumber GetInSeq() const { return InSeq; }
    SequenceNumber GetInAckSeq() const { return InAckSeq; }
    SequenceNumber GetInAckSeqAck() const { return InAckSeqAck; }
    SequenceNumber GetOutSeq() const { return OutSeq; }
    SequenceNumber GetOutAckSeq() const { return OutAckSeq; }
    int32_t GetWrittenHistoryWordCount() const { return WrittenHistoryWordCount; }
    SequenceNumber GetWrittenInAckSeq() const { return WrittenInAckSeq; }
    const SequenceHistory& GetInSeqHistory() const { return InSeqHistory; }
    size_t GetAckRecordCount() const { return AckRecordCount; }

private:
    // AckRecord is a first-in first-out queue with one entry per packet in
    // flight; kept as a ring that only grows, so steady-state sending never
    // allocates.
    void PushAckRecord(const FSentAckData& Data);
    FSentAckData PopAckRecord();
    void DropAckRecords(size_t Count);

    std::vector<FSentAckData> AckRecord;
    size_t AckRecordHead = 0;
    size_t AckRecordCount = 0;

    int32_t WrittenHistoryWordCount = 0;
    SequenceNumber WrittenInAckSeq;
    SequenceHistory InSeqHistory;
    SequenceNumber InSeq;
    SequenceNumber InAckSeq;
    SequenceNumber InAckSeqAck;
    SequenceNumber OutSeq;
    SequenceNumber OutAckSeq;
};

} // namespace vorel
