#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

namespace vorel
{

// One entry of the record: a packet id that starts a packet's entries, or the index
// of a channel that wrote into that packet.
struct FChannelRecordEntry
{
    int32_t Value = 0;
    bool IsSequence = false;

    bool operator==(const FChannelRecordEntry&) const = default;
    std::string ToString() const;
};

// Which channels wrote into which sent packet, so that a packet's acknowledgement or
// loss reaches exactly those channels. Reports arrive in packet order, so each report
// consumes the head of the queue. The queue is a ring that doubles when full and is
// never shrunk, so the steady state of sending and acknowledging allocates nothing.
class FWrittenChannelsRecord
{
public:
    void PushPacketId(int32_t PacketId);
    void PushChannelRecord(int32_t PacketId, int32_t ChannelIndex);

    // Calls Action(PacketId, ChannelIndex) for each channel recorded for PacketId, a run
    // of equal indices reported once.
    template <typename FAction>
    void ConsumeChannelRecordsForPacket(int32_t PacketId, FAction&& Action);

    void Reset();
    bool IsEmpty() const { return Count == 0; }
    size_t Num() const { return Count; }
    int32_t GetLastPacketId() const { return LastPacketId; }

private:
    // Entries the ring holds before its first growth: a few packets' worth.
    static constexpr size_t InitialCapacity = 64;

    static void LogEmpty(int32_t PacketId);
    static void LogDesync(int32_t PacketId, const FChannelRecordEntry& Entry);

    void Push(FChannelRecordEntry Entry);
    const FChannelRecordEntry& Front() const { return Ring[Head]; }
    void PopFront()
    {
        Head = (Head + 1) & (Ring.size() - 1);
        --Count;
    }

    std::vector<FChannelRecordEntry> Ring;
    size_t Head = 0;
    size_t Count = 0;
    int32_t LastPacketId = -1;
};

template <typename FAction>
void FWrittenChannelsRecord::ConsumeChannelRecordsForPacket(int32_t PacketId, FAction&& Action)
{
    if (Count == 0)
    {
        LogEmpty(PacketId);
        return;
    }
    const FChannelRecordEntry First = Front();
    PopFront();
    if (!First.IsSequence || First.Value != PacketId)
    {
        LogDesync(PacketId, First);
        return;
    }
    int32_t Previous = -1;
    bool bAny = false;
    while (Count != 0 && !Front().IsSequence)
    {
        const int32_t ChannelIndex = Front().Value;
        PopFront();
        if (bAny && ChannelIndex == Previous) continue;
        bAny = true;
        Previous = ChannelIndex;
        Action(PacketId, ChannelIndex);
    }
}

} // namespace vorel
