#include "Channels/Actor/ActorChannel.h"

#include "Channels/Actor/ActorChannelWriters.h"
#include "Net/NetConnection.h"

#include <algorithm>

namespace vorel
{

namespace
{
using namespace ActorChannelWriters;

void CreativeBlockWriteUInt16(FBitWriter& Writer, uint16_t Value)
{
    const uint8_t Bytes[2] = {uint8_t(Value), uint8_t(Value >> 8)};
    Writer.Serialize(static_cast<const void*>(Bytes), 2);
}

void CreativeBlockWriteUInt64(FBitWriter& Writer, uint64_t Value)
{
    uint8_t Bytes[8];
    for (int Index = 0; Index < 8; ++Index) Bytes[Index] = uint8_t(Value >> (8 * Index));
    Writer.Serialize(static_cast<const void*>(Bytes), 8);
}

void CreativeBlockWriteInt(FBitWriter& Writer, uint32_t Value, uint32_t Max)
{
    Writer.SerializeInt(Value, Max);
}
} // namespace

void UActorChannel::WriteOptionIdsPayload(FRepWriter& Writer, std::span<const uint64_t> Ids, UObject* Device)
{
    FBitWriter& Bits = Writer.Bits;
    Bits.WriteBit(false);
    // The option id array: its count, then each id after its position from 1.
    Bits.WriteIntPacked(3);
    CreativeBlockWriteUInt16(Bits, uint16_t(Ids.size()));
    for (size_t Index = 0; Index < Ids.size(); ++Index)
    {
        Bits.WriteIntPacked(uint32_t(Index + 1));
        CreativeBlockWriteUInt64(Bits, Ids[Index]);
    }
    Bits.WriteIntPacked(0);
    Bits.WriteIntPacked(4);
    CreativeBlockWriteInt(Bits, 1, 4);
    Bits.WriteIntPacked(5);
    Writer.WriteObject(Device);
    Bits.WriteIntPacked(0);
}

void UActorChannel::WriteMessageChannelsPayload(FBitWriter& Writer, std::span<const int32_t> TagNetIndices)
{
    Writer.WriteBit(false);
    Writer.WriteIntPacked(3);
    Writer.WriteBit(TagNetIndices.empty());
    if (!TagNetIndices.empty())
    {
        const size_t Count = std::min<size_t>(TagNetIndices.size(), 127);
        CreativeBlockWriteInt(Writer, uint32_t(Count), 128);
        for (size_t Index = 0; Index < Count; ++Index)
            CreativeBlockWriteInt(Writer, uint32_t(TagNetIndices[Index]), 16384);
    }
    Writer.WriteIntPacked(0);
}

bool UActorChannel::SendOptionIds(UObject& Component, AActor& Device, std::span<const uint64_t> Ids)
{
    if (Connection == nullptr || Closing) return false;
    UPackageMapClient* PackageMap = PackageMapOf(Connection);
    FPayload Payload(PackageMap, 256);
    WriteOptionIdsPayload(Payload.Writer, Ids, &Device);
    FOutBunch Bunch(*this, false);
    Bunch.bReliable = true;
    FRepWriter BunchWriter(Bunch, PackageMap);
    WriteContentBlockHeader(&Component, BunchWriter, true);
    Bunch.WriteIntPacked(Payload.NumBits());
    AppendBits(Bunch, Payload.Bits);
    if (Bunch.IsError) return false;
    return SendBunch(Bunch, false).First != -1;
}

} // namespace vorel
