#pragma once

#include <cstdint>
#include <deque>
#include <string>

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
// consumes the head of the queue.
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
    bool IsEmpty() const { return Entries.empty(); }
    size_t Num() const { return Entries.size(); }
    int32_t GetLastPacketId() const { return LastPacketId; }

private:
    static void LogEmpty(int32_t PacketId);
    static void LogDesync(int32_t PacketId, const FChannelRecordEntry& Entry);

    std::deque<FChannelRecordEntry> Entries;
    int32_t LastPacketId = -1;
};

template <typename FAction>
void FWrittenChannelsRecord::ConsumeChannelRecordsForPacket(int32_t PacketId, FAction&& Action)
{
    if (Entries.empty())
    {
        LogEmpty(PacketId);
        return;
    }
    const FChannelRecordEntry Head = Entries.front();
    Entries.pop_front();
    if (!Head.IsSequence || Head.Value != PacketId)
    {
        LogDesync(PacketId, Head);
        return;
    }
    int32_t Previous = -1;
    bool bAny = false;
    while (!Entries.empty() && !Entries.front().IsSequence)
    {
        const int32_t ChannelIndex = Entries.front().Value;
        Entries.pop_front();
        if (bAny && ChannelIndex == Previous) continue;
        bAny = true;
        Previous = ChannelIndex;
        Action(PacketId, ChannelIndex);
    }
}

} // namespace vorel
