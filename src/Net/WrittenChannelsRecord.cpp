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
    Entries.push_back({PacketId, true});
    LastPacketId = PacketId;
}

void FWrittenChannelsRecord::PushChannelRecord(int32_t PacketId, int32_t ChannelIndex)
{
    PushPacketId(PacketId);
    Entries.push_back({ChannelIndex, false});
}

void FWrittenChannelsRecord::Reset()
{
    Entries.clear();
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
