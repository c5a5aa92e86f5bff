#include "Net/WrittenChannelsRecord.h"

#include "Core/Log.h"

namespace vorel
{

std::string FChannelRecordEntry::ToString() const
{
    return fmt::format("FChannelRecordEntry {{ Value = {}, IsSequence = {} }}", Value, IsSequence);
}

void FWrittenChannelsRecord::PushPacketId(int32_t PacketId)
{
    if (PacketId == LastPacketId) return;
    Push({PacketId, true});
    LastPacketId = PacketId;
}

void FWrittenChannelsRecord::PushChannelRecord(int32_t PacketId, int32_t ChannelIndex)
{
    PushPacketId(PacketId);
    Push({ChannelIndex, false});
}

void FWrittenChannelsRecord::Push(FChannelRecordEntry Entry)
{
    if (Count == Ring.size())
    {
        // Unroll into a ring twice the size (a power of two, so that positions wrap
        // with a mask).
        std::vector<FChannelRecordEntry> Grown(Ring.empty() ? InitialCapacity : Ring.size() * 2);
        for (size_t Index = 0; Index < Count; ++Index) Grown[Index] = Ring[(Head + Index) & (Ring.size() - 1)];
        Ring = std::move(Grown);
        Head = 0;
    }
    Ring[(Head + Count) & (Ring.size() - 1)] = Entry;
    ++Count;
}

void FWrittenChannelsRecord::Reset()
{
    Head = 0;
    Count = 0;
    LastPacketId = -1;
}

void FWrittenChannelsRecord::LogEmpty(int32_t PacketId)
{
    Log::FormatFromPeer("FWrittenChannelsRecord: no record to consume for PacketId={} (queue empty)", PacketId);
}

void FWrittenChannelsRecord::LogDesync(int32_t PacketId, const FChannelRecordEntry& Entry)
{
    Log::FormatFromPeer("FWrittenChannelsRecord: record desync - expected packet entry for PacketId={}, got IsSequence={} "
                "Value={}",
                PacketId, Entry.IsSequence ? "True" : "False", Entry.Value);
}

} // namespace vorel
