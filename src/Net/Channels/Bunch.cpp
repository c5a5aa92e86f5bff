#include "Net/Channels/Bunch.h"

#include "Core/HexText.h"
#include "Net/Channels/Channel.h"
#include "Net/NetConnection.h"

#include <fmt/format.h>

namespace vorel
{

std::string FPacketIdRange::ToString() const
{
    return fmt::format("FPacketIdRange {{ First = {}, Last = {} }}", First, Last);
}

std::string ToString(EChannelCloseReason Reason)
{
    switch (Reason)
    {
    case EChannelCloseReason::Destroyed: return "Destroyed";
    case EChannelCloseReason::Dormancy: return "Dormancy";
    case EChannelCloseReason::LevelUnloaded: return "LevelUnloaded";
    case EChannelCloseReason::Relevancy: return "Relevancy";
    case EChannelCloseReason::TearOff: return "TearOff";
    }
    return std::to_string(static_cast<int32_t>(Reason));
}

namespace
{
std::string HeaderText(const FBunchHeader& H)
{
    return fmt::format("PacketId = {}, ChIndex = {}, ChType = {}, ChName = {}, ChSequence = {}, CloseReason = {}, "
                       "bOpen = {}, bClose = {}, bDormant = {}, bIsReplicationPaused = {}, bReliable = {}, "
                       "bPartial = {}, bPartialInitial = {}, bPartialFinal = {}, bHasPackageMapExports = {}, "
                       "bHasMustBeMappedGUIDs = {}",
                       H.PacketId, H.ChIndex, H.ChType, H.ChName.ToString(), H.ChSequence, ToString(H.CloseReason),
                       H.bOpen, H.bClose, H.bDormant, H.bIsReplicationPaused, H.bReliable, H.bPartial,
                       H.bPartialInitial, H.bPartialFinal, H.bHasPackageMapExports, H.bHasMustBeMappedGUIDs);
}
} // namespace

// ---- FInBunch -------------------------------------------------------------------------

FInBunch::FInBunch(UNetConnection& InConnection, const uint8_t* Data, int64_t CountBits)
    : FBitReader(std::vector<uint8_t>(Data, Data + (CountBits + 7) / 8), CountBits),
      PackageMap(InConnection.PackageMap.get()), Connection(&InConnection)
{
    EngineNetworkVersion = InConnection.EngineNetworkVersion;
    GameNetworkVersion = InConnection.GameNetworkVersion;
}

FInBunch::FInBunch(UNetConnection& InConnection)
    : PackageMap(InConnection.PackageMap.get()), Connection(&InConnection)
{
    EngineNetworkVersion = InConnection.EngineNetworkVersion;
    GameNetworkVersion = InConnection.GameNetworkVersion;
}

FInBunch::FInBunch(FInBunch& Other, bool bCopyData)
    : FBunchHeader(Other), PackageMap(Other.PackageMap), Next(Other.Next), Connection(Other.Connection)
{
    EngineNetworkVersion = Other.EngineNetworkVersion;
    GameNetworkVersion = Other.GameNetworkVersion;
    IsLoading = true;
    if (bCopyData) SetData(Other, Other.GetBitsLeft());
}

std::string FInBunch::ToString() const { return "FInBunch { " + HeaderText(*this) + " }"; }

// ---- FOutBunch ------------------------------------------------------------------------

FOutBunch::FOutBunch(UChannel& InChannel, bool bInClose)
    : FBitWriter(InChannel.Connection->GetMaxSingleBunchSizeBits(), /*bAllowResize=*/true, /*bUsePool=*/true),
      PackageMap(InChannel.Connection->PackageMap.get()), Channel(&InChannel)
{
    StartOnChannel(InChannel, bInClose);
}

void FOutBunch::StartOnChannel(UChannel& InChannel, bool bInClose)
{
    ChIndex = InChannel.ChIndex;
    ChType = InChannel.ChType;
    ChName = InChannel.ChName;
    bClose = bInClose;
    // A channel whose reliable list is full can never send this bunch; a close bunch
    // may still take the very last place.
    if (InChannel.NumOutRec + 1 >= UChannel::ReliableLimitFor(bInClose)) IsError = true;
}

void FOutBunch::ReuseFor(UChannel& InChannel, bool bInClose)
{
    Reuse(InChannel.Connection->GetMaxSingleBunchSizeBits());
    IsLoading = false;
    EngineNetworkVersion = 0;
    GameNetworkVersion = 0;
    static_cast<FBunchHeader&>(*this) = FBunchHeader();
    PackageMap = InChannel.Connection->PackageMap.get();
    Channel = &InChannel;
    Next = nullptr;
    ReceivedAck = false;
    SendTime = 0.0f;
    ExportNetGUIDs.clear();
    StartOnChannel(InChannel, bInClose);
}

FOutBunch::FOutBunch(UPackageMapClient* InPackageMap, int64_t MaxBits, bool bAllowResize)
    : FBitWriter(MaxBits, bAllowResize, /*bUsePool=*/true), PackageMap(InPackageMap)
{
}

FOutBunch::FOutBunch(const FOutBunch& Other)
    : FBitWriter(Other), FBunchHeader(Other), PackageMap(Other.PackageMap), Channel(Other.Channel), Next(Other.Next),
      ReceivedAck(Other.ReceivedAck), SendTime(Other.SendTime)
{
}

void FOutBunch::CopyFrom(const FOutBunch& Other)
{
    FBitWriter::operator=(static_cast<const FBitWriter&>(Other));
    static_cast<FBunchHeader&>(*this) = static_cast<const FBunchHeader&>(Other);
    PackageMap = Other.PackageMap;
    Channel = Other.Channel;
    Next = Other.Next;
    ReceivedAck = Other.ReceivedAck;
    SendTime = Other.SendTime;
    ExportNetGUIDs.clear();
}

std::string FOutBunch::ToString() const
{
    return "FOutBunch { " + HeaderText(*this) + fmt::format(", ReceivedAck = {}, NumBits = {} }}", ReceivedAck,
                                                             GetNumBits());
}

std::string HexOf(const uint8_t* Data, int64_t Count)
{
    return HexText(std::span<const uint8_t>(Data, static_cast<size_t>(std::max<int64_t>(Count, 0))));
}

std::string HexOf(const FOutBunch& Bunch) { return HexOf(Bunch.GetData(), Bunch.GetNumBytes()); }

} // namespace vorel
