#include "Net/NetConnection.h"

#include "Core/ErederIzuravi.h"
#include "Core/Object.h"
#include "Core/Log.h"
#include "Core/Exceptions.h"
#include "Core/NetDebugLog.h"
#include "Net/Channels/Channel.h"
#include "Net/Channels/Control/ControlChannel.h"
#include "Net/Channels/Control/ControlMessages.h"
#include "Net/ConnectionDriver.h"
#include "Net/GravikNetException.h"
#include "Net/NetSettings.h"
#include "Net/PackageMap.h"
#include "Net/PackageMapClient.h"
#include "Net/PacketSendBatch.h"
#include "Net/Packets/StatelessConnectHandlerComponent.h"
// The connection knows its player controller by type: an upward include of the net layer.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <type_traits>

namespace vorel
{

namespace
{
const FName& ControlName()
{
    static const FName Name(EName::Control);
    return Name;
}

// The connection's player controller as an object: the controller class is
// the world's, and the connection only needs its name and whether it is there.
UObject* LoggedInController(const TWeakObjectPtr<APlayerController>& PlayerController)
{
    return static_cast<UObject*>(FUObjectArray::Resolve(PlayerController.ObjectHandle()));
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The challenge text is fixed: the handshake already proved the address.
constexpr const char* FixedChallenge = "5EC7A11E";

// The value congruent to Wrapped modulo Max that lies in Reference - Max/2 .. Reference + Max/2 - 1.
int32_t MakeRelative(int32_t Wrapped, int32_t Reference, int32_t Max)
{
    const int32_t Half = Max / 2;
    int32_t Delta = (Wrapped - Reference) % Max;
    if (Delta < 0) Delta += Max;
    if (Delta >= Half) Delta -= Max;
    return Reference + Delta;
}

int32_t ChTypeForName(FName Name)
{
    const std::optional<EName> Hardcoded = Name.ToEName();
    if (!Hardcoded) return 0;
    switch (*Hardcoded)
    {
    case EName::Control: return ChTypeControl;
    case EName::Actor: return ChTypeActor;
    case EName::Voice: return ChTypeVoice;
    default: return 0;
    }
}
} // namespace

UNetConnection::UNetConnection()
    : SendBuffer(0, /*bAllowResize=*/false, /*bUsePool=*/true)
{
    LastReceiveTime = ConnectTime = SteadySeconds();
    PacketNotify.Init(SequenceNumber(static_cast<uint32_t>(InPacketId)), SequenceNumber(static_cast<uint32_t>(OutPacketId)));
}

UNetConnection::~UNetConnection()
{
    // Channels may reference each other's connection only; free them before the tables.
    ChannelsPendingRelease.clear();
    OpenChannels.clear();
    ChannelSchedule.Clear();
    while (SpareOutBunches)
    {
        FOutBunch* Next = SpareOutBunches->Next;
        delete SpareOutBunches;
        SpareOutBunches = Next;
    }
}

FOutBunch* UNetConnection::AcquireReliableCopy(const FOutBunch& Source)
{
    if (!SpareOutBunches) return new FOutBunch(Source);
    FOutBunch* Copy = SpareOutBunches;
    SpareOutBunches = Copy->Next;
    --NumSpareOutBunches;
    Copy->CopyFrom(Source);
    return Copy;
}

void UNetConnection::RecycleReliableCopy(FOutBunch* Bunch)
{
    if (!Bunch) return;
    if (NumSpareOutBunches >= MaxSpareOutBunches)
    {
        delete Bunch;
        return;
    }
    Bunch->Dispose(); // the bits go back to the pool until the bunch is reused
    Bunch->Next = SpareOutBunches;
    SpareOutBunches = Bunch;
    ++NumSpareOutBunches;
}

// ---- Lifecycle ------------------------------------------------------------------------

std::string FLearnedLevelInstance::ToString() const
{
    return fmt::format("FLearnedLevelInstance {{ Path = {}, InstanceName = {}, Location = {} }}", Path, InstanceName,
                       Location.ToString());
}

void UNetConnection::InitBase(FConnectionDriver& InDriver, EConnectionState InState, int32_t InMaxPacket,
                              int32_t InPacketOverhead, const FUrl& InUrl)
{
    Driver = &InDriver;
    LastReceiveTime = ConnectTime = Driver->MonotonicSeconds();
    LastSendTime = Driver->Time;
    State = InState;
    URL = InUrl;
    MaxPacket = InMaxPacket;
    PacketOverhead = InPacketOverhead;
    InitHandler();
    PackageMap = std::make_unique<UPackageMapClient>(this, &Driver->GuidCache);
}

void UNetConnection::InitHandler()
{
    if (Handler) return;
    if (!Driver) throw GravikNetException("Driver was null");
    FConnectionHandlerChain Chain = Driver->CreateConnectionHandlerChain(*this);
    Handler = std::move(Chain.Handler);
    StatelessConnectComponent = Chain.StatelessConnectComponent;
    MaxPacketHandlerBits = Chain.ReservedPacketBits;
}

void UNetConnection::InitSequence(int32_t IncomingSequence, int32_t OutgoingSequence)
{
    if (InPacketId != -1) return;
    InPacketId = IncomingSequence - 1;
    OutPacketId = OutgoingSequence;
    OutAckPacketId = LastNotifiedPacketId = OutgoingSequence - 1;
    InitInReliable = IncomingSequence & (MaxChSequence - 1);
    InitOutReliable = OutgoingSequence & (MaxChSequence - 1);
    InReliable.Reset(InitInReliable);
    OutReliable.Reset(InitOutReliable);
    PacketNotify.Init(SequenceNumber(static_cast<uint32_t>(InPacketId)), SequenceNumber(static_cast<uint32_t>(OutPacketId)));
    ChannelRecord.Reset();
}

void UNetConnection::InitSendBuffer()
{
    const int64_t Capacity = static_cast<int64_t>(MaxPacket) * 8 - MaxPacketHandlerBits;
    if (SendBuffer.GetMaxBits() == Capacity)
        SendBuffer.Reset();
    else
        SendBuffer = FBitWriter(Capacity, /*bAllowResize=*/false, /*bUsePool=*/true);
    ResetPacketBitCounts();
}

void UNetConnection::ResetPacketBitCounts()
{
    NumBunchBits = 0;
    NumAckBits = 0;
}

const RErederIzuravi& UNetConnection::WorldOptions() const
{
    if (Driver) return Driver->WorldOptions();
    return ZIvorevIzozuzo::Options();
}

double UNetConnection::Now() const { return Driver ? Driver->MonotonicSeconds() : SteadySeconds(); }

float UNetConnection::GetTimeoutValue() const
{
    // Read at every call, so settings replaced on a running world apply at once.
    const float Timeout = WorldOptions()[LoggedInController(PlayerController) ? NetSettings::ConnectionTimeout
                                                                              : NetSettings::InitialConnectTimeout];
    if (!(Timeout > 0.0f)) return std::numeric_limits<float>::infinity();
    return Timeout;
}

void UNetConnection::Tick(float DeltaSeconds)
{
    ReleaseCleanedUpChannels();
    if (State != EConnectionState::Closed)
    {
        const double Elapsed = Now() - LastReceiveTime;
        const float Timeout = GetTimeoutValue();
        if (Elapsed > Timeout)
        {
            Close(fmt::format("TIMED OUT - nothing received for {:.1f}s (threshold {:.0f}s, {})", Elapsed, Timeout,
                              (LoggedInController(PlayerController) ? NetSettings::ConnectionTimeout
                                                                    : NetSettings::InitialConnectTimeout).Key()));
            return;
        }
        const int64_t Unacknowledged = GetUnacknowledgedPacketCount();
        const int32_t MaxUnacknowledged = WorldOptions()[NetSettings::MaxUnacknowledgedPackets];
        if (Unacknowledged > MaxUnacknowledged)
        {
            Close(fmt::format("UNACKNOWLEDGED - {} packets sent and not one acknowledged or reported lost "
                              "(threshold {}, {})",
                              Unacknowledged, MaxUnacknowledged, NetSettings::MaxUnacknowledgedPackets.Key()));
            return;
        }
    }
    if (Driver && (bFlushPending || Driver->Time - LastSendTime > Driver->KeepAliveTime))
    {
        if (!Handler || Handler->GetState() == EHandlerState::Ready) FlushNet();
    }
    if (Handler) Handler->Tick(DeltaSeconds);
}

bool UNetConnection::IsClientMsgTypeValid(uint8_t MessageType) const
{
    if (ClientLoginState == LoginStateLoggingIn) return MessageType == ExpectedClientLoginMsgType;
    return MessageType != NMT_Hello::Type && MessageType != NMT_Login::Type;
}

void UNetConnection::SendChallengeControlMessage()
{
    if (State == EConnectionState::Invalid || State == EConnectionState::Closed || !Driver) return;
    Challenge = FixedChallenge;
    ExpectedClientLoginMsgType = NMT_Login::Type;
    NMT_Challenge::Send(*this, Challenge);
    FlushNet();
}

bool UNetConnection::HasReceivedClientPacket() const
{
    // A driver never has a server connection here, so only the client's first
    // reliable control bunch counts.
    return InReliable.Get(0) != InitInReliable;
}

UChannel* UNetConnection::CreateChannelByName(FName ChName, EChannelCreateFlags Flags, int32_t ChIndex)
{
    if (!Driver || !Driver->FindChannelDefinition(ChName)) throw GravikNetException("Unknown channel name was specified.");
    if (ChIndex == -1)
    {
        ChIndex = GetFreeChannelIndex(ChName);
        if (ChIndex == -1) throw GravikNetException("Exhausted channels");
    }
    if (ChIndex < 0 || ChIndex >= MaxChannelSize) throw GravikNetException("Channel index is too high.");
    if (Channels.Get(ChIndex)) throw GravikNetException("Trying to replace an existing channel.");
    std::unique_ptr<UChannel> Channel = Driver->GetOrCreateChannelByName(ChName);
    if (!Channel) throw GravikNetException("Failed to create channel.");
    Channel->Init(*this, ChIndex, Flags);
    UChannel* Raw = Channel.get();
    Channels[ChIndex] = Raw;
    AckQuietChannels[ChIndex] = 0;
    OpenChannels.push_back(std::move(Channel));
    ChannelSchedule.Add(*Raw);
    return Raw;
}

int32_t UNetConnection::GetFreeChannelIndex(FName ChName) const
{
    const FChannelDefinition* Definition = Driver ? Driver->FindChannelDefinition(ChName) : nullptr;
    if (!Definition) throw GravikNetException("Unknown channel name was specified.");
    const int32_t Start = Definition->StaticChannelIndex == -1 ? 1 : Definition->StaticChannelIndex;
    for (int32_t Index = Start; Index < MaxChannelSize; ++Index)
        if (!Channels.Get(Index)) return Index;
    return -1;
}

void UNetConnection::LearnLevelInstance(std::string_view Path, std::string_view InstanceName, const FVector& Location)
{
    std::erase_if(LearnedLevelInstances, [&](const FLearnedLevelInstance& Learned) {
        return FCaseFoldEqual{}(Learned.InstanceName, InstanceName);
    });
    LearnedLevelInstances.push_back(FLearnedLevelInstance{std::string(Path), std::string(InstanceName), Location});
}

void UNetConnection::AcknowledgeEverythingSent()
{
    while (LastNotifiedPacketId < OutPacketId - 1)
    {
        ++LastNotifiedPacketId;
        ReceivedAck(LastNotifiedPacketId);
    }
    LastReceiveTime = Now();
    ReleaseCleanedUpChannels();
}

void UNetConnection::DetachChannel(UChannel& Channel)
{
    if (Channels.Get(Channel.ChIndex) == &Channel)
    {
        Channels[Channel.ChIndex] = nullptr;
        AckQuietChannels[Channel.ChIndex] = 0;
    }
    auto It = std::find_if(OpenChannels.begin(), OpenChannels.end(),
                           [&](const std::unique_ptr<UChannel>& Open) { return Open.get() == &Channel; });
    if (It != OpenChannels.end())
    {
        ChannelSchedule.RemoveAt(static_cast<size_t>(It - OpenChannels.begin()));
        ChannelsPendingRelease.push_back(std::move(*It));
        OpenChannels.erase(It);
    }
}

void UNetConnection::ReleaseCleanedUpChannels() { ChannelsPendingRelease.clear(); }

// ---- Receiving ------------------------------------------------------------------------

void UNetConnection::ReceivedRawPacket(FReceivedPacketView& Packet)
{
    const FPeerLog::FSourceScope LogSource(std::hash<FIpEndpoint>{}(RemoteAddr));
    ++Stats.PacketsIn;
    Stats.BytesIn += Packet.CountBytes;
    // Error policy at this boundary (one datagram from the client):
    // - the handler chain reports a bad packet by failing (a reasonless close
    //   request); a read past the datagram raised inside it is left to the
    //   driver's per-datagram guard, which drops it with its own line;
    // - everything after the chain reads through ReceivedPacket, whose bit-reader
    //   errors and protocol errors are caught below: the rest of the datagram
    //   is dropped with one (rate-limited) line and the connection carries on;
    // - malformed fields the readers can tell set the reader's error flag and
    //   end in a reasonless close request (Close), never an exception.
    if (Handler)
    {
        if (!Handler->Incoming_Internal(Packet))
        {
            ++Stats.RefusedPackets;
            NetDebugLog::Flush();
            Close();
            return;
        }
        if (Packet.CountBytes == 0) return; // a handshake packet
    }
    if (Packet.CountBytes <= 0) return;
    const int32_t CountBytes = Packet.CountBytes;
    ReceiveScratch.assign(Packet.Data.begin(), Packet.Data.begin() + CountBytes);
    uint8_t* Data = ReceiveScratch.data();
    const uint8_t LastByte = Data[CountBytes - 1];
    if (NetDebugLog::VerboseEnabled())
        NetDebugLog::Write(fmt::format("ReceivedRawPacket post-handler: count={} NumBits={} lastByte={:02X} data={}",
                                       CountBytes, Packet.CountBits, LastByte, HexOf(Data, CountBytes)));
    if (LastByte == 0)
    {
        ++Stats.RefusedPackets; // no termination bit
        return;
    }

    int32_t BitSize = CountBytes * 8 - 1;
    for (uint8_t Probe = LastByte; !(Probe & 0x80); Probe <<= 1) --BitSize;

    FBitReader Reader(std::span<uint8_t>(Data, static_cast<size_t>(CountBytes)), BitSize);
    Reader.EngineNetworkVersion = EngineNetworkVersion;
    Reader.GameNetworkVersion = GameNetworkVersion;
    if (BitSize > 0)
    {
        try
        {
            ReceivedPacket(Reader, false);
        }
        catch (const GravikSerializationException& Error)
        {
            ++Stats.MalformedDrops;
            Log::FormatFromPeer("UNetConnection.ReceivedRawPacket: dropping a packet that could not be read - {}",
                                Error.what());
        }
        catch (const std::exception& Error)
        {
            ++Stats.MalformedDrops;
            ReportDroppedPacket(Error);
        }
    }
    // Channels cleaned up by this packet may be referenced up to here only.
    ReleaseCleanedUpChannels();
}

void UNetConnection::ReportDroppedPacket(const std::exception& Error)
{
    // A protocol violation the server does not take from a client (voice data, exports,
    // a channel index beyond the table, an open on a channel the server opened, ...).
    // Reported once per kind and connection (and within the peer-line budget); the
    // close request that follows is the usual one without a reason, carried out
    // only with NET_STRICT_CLOSE=1.
    const uint64_t Kind = std::hash<std::string_view>{}(Error.what());
    const bool bFirst = std::find(LoggedReceiveErrors.begin(), LoggedReceiveErrors.end(), Kind) == LoggedReceiveErrors.end();
    // The record is bounded: past it, kinds are only rate-limited.
    if (bFirst && LoggedReceiveErrors.size() < MaxLoggedReceiveErrors) LoggedReceiveErrors.push_back(Kind);
    if (bFirst && Log::WantsPeerLine())
    {
        const char* Kind = dynamic_cast<const GravikNotImplementedException*>(&Error) ? "not implemented"
                           : dynamic_cast<const GravikNetException*>(&Error)          ? "GravikNetException"
                                                                                      : "error";
        Log::Line(fmt::format("UNetConnection.ReceivedRawPacket: dropped a packet from {} - {}: {} (the rest of the "
                              "packet is ignored)",
                              RemoteAddressText(), Kind, Error.what()));
    }
    Close();
}

void UNetConnection::ReceivedPacket(FBitReader& Reader, bool /*bIsReinjectedPacket*/)
{
    const bool bVerbose = NetDebugLog::VerboseEnabled();
    if (bVerbose)
        NetDebugLog::Write(fmt::format("ReceivedPacket: IsError={} NumBits={} PosBits={}", Reader.IsError,
                                       Reader.Num, Reader.Pos));
    if (Reader.IsError)
    {
        ++Stats.RefusedPackets;
        NetDebugLog::Flush();
        return;
    }

    FNotificationHeader Header;
    const bool bHeaderOk = PacketNotify.ReadHeader(Header, Reader);
    if (bVerbose)
        NetDebugLog::Write(fmt::format("PacketNotify.ReadHeader: ok={} readerError={} posAfter={}", bHeaderOk,
                                       Reader.IsError, Reader.Pos));
    if (!bHeaderOk)
    {
        ++Stats.RefusedPackets;
        NetDebugLog::Flush();
        Close();
        return;
    }

    const int32_t Delta = PacketNotify.GetSequenceDelta(Header);
    if (bVerbose)
        NetDebugLog::Write(fmt::format(
            "GetSequenceDelta: delta={} header.Seq={} header.AckedSeq={} InSeq={} OutSeq={} OutAckSeq={} InAckSeq={}",
            Delta, Header.Seq.Get(), Header.AckedSeq.Get(), PacketNotify.GetInSeq().Get(),
            PacketNotify.GetOutSeq().Get(), PacketNotify.GetOutAckSeq().Get(), PacketNotify.GetInAckSeq().Get()));
    if (Delta < 1)
    {
        ++Stats.RefusedPackets;
        NetDebugLog::Flush();
        return;
    }

    // Only a packet that passed the chain and carries a header newer than the
    // last one counts as a sign of life: junk from the client's address (or
    // from anyone writing it) must not keep a dead connection open.
    LastReceiveTime = Now();
    InPacketId += Delta;
    PacketNotify.Update(Header, [this](SequenceNumber AckedSequence, bool bDelivered) {
        PacketNotifyUpdate(AckedSequence.Get(), bDelivered);
    });

    if (!ReadPacketInfo(Reader))
    {
        ++Stats.RefusedPackets;
        NetDebugLog::Flush();
        Close();
        return;
    }

    if (Reader.AtEnd())
        NetDebugLog::DropBuffer();
    else
        NetDebugLog::Flush();

    ReceivedPacketBody(Reader);
}

namespace
{

// One field of the bunch header in either direction: a reader sets it, a
// writer writes it.
void SerializeHeaderBit(FBitReader& Ar, bool& Bit)
{
    Bit = Ar.ReadBit();
}
void SerializeHeaderBit(FBitWriter& Ar, bool& Bit)
{
    Ar.WriteBit(Bit);
}
// A value of which only the bits below Max travel (the reliable sequence's
// low bits, the data length).
void SerializeHeaderWrapped(FBitReader& Ar, uint32_t& Value, uint32_t Max)
{
    Value = Ar.ReadInt(Max);
}
void SerializeHeaderWrapped(FBitWriter& Ar, uint32_t& Value, uint32_t Max)
{
    Ar.WriteIntWrapped(Value, Max);
}

} // namespace

template <typename TArchive>
bool UNetConnection::SerializeBunchHeader(TArchive& Ar, FBunchHeader& Header, uint32_t& DataBits)
{
    constexpr bool bReading = std::is_same_v<TArchive, FBitReader>;
    static_assert(bReading || std::is_same_v<TArchive, FBitWriter>, "a bunch header is read or written");

    bool bOpenOrClose = Header.bOpen || Header.bClose;
    SerializeHeaderBit(Ar, bOpenOrClose);
    if (bOpenOrClose)
    {
        SerializeHeaderBit(Ar, Header.bOpen);
        SerializeHeaderBit(Ar, Header.bClose);
    }
    else if constexpr (bReading)
    {
        Header.bOpen = false;
        Header.bClose = false;
    }
    if (Header.bClose)
    {
        uint32_t Reason = static_cast<uint32_t>(Header.CloseReason);
        Ar.SerializeInt(Reason, MaxCloseReasonOnWire);
        if constexpr (bReading) Header.CloseReason = static_cast<EChannelCloseReason>(Reason);
    }
    else if constexpr (bReading)
    {
        Header.CloseReason = EChannelCloseReason::Destroyed;
    }
    if constexpr (bReading) Header.bDormant = Header.CloseReason == EChannelCloseReason::Dormancy;
    SerializeHeaderBit(Ar, Header.bIsReplicationPaused);
    SerializeHeaderBit(Ar, Header.bReliable);

    uint32_t Index = static_cast<uint32_t>(Header.ChIndex);
    Ar.SerializeIntPacked(Index);
    if constexpr (bReading)
    {
        if (Index >= static_cast<uint32_t>(MaxChannelSize))
            throw GravikNetException("Bunch channel index exceeds channel limit");
        Header.ChIndex = static_cast<int32_t>(Index);
    }

    SerializeHeaderBit(Ar, Header.bHasPackageMapExports);
    SerializeHeaderBit(Ar, Header.bHasMustBeMappedGUIDs);
    SerializeHeaderBit(Ar, Header.bPartial);

    if (Header.bReliable)
    {
        // The header carries the low 10 bits; a reader takes the value nearest
        // the last one seen.
        uint32_t Wrapped = static_cast<uint32_t>(Header.ChSequence);
        SerializeHeaderWrapped(Ar, Wrapped, MaxChSequence);
        if constexpr (bReading)
            Header.ChSequence =
                MakeRelative(static_cast<int32_t>(Wrapped), InReliable.Get(Header.ChIndex), MaxChSequence);
    }
    else if constexpr (bReading)
    {
        Header.ChSequence = Header.bPartial ? InPacketId : 0;
    }
    if (Header.bPartial)
    {
        SerializeHeaderBit(Ar, Header.bPartialInitial);
        SerializeHeaderBit(Ar, Header.bPartialFinal);
    }
    else if constexpr (bReading)
    {
        Header.bPartialInitial = false;
        Header.bPartialFinal = false;
    }

    if (Header.bReliable || Header.bOpen)
    {
        FName Name = Header.ChName;
        const bool bNamed = UPackageMap::StaticSerializeName(Ar, Name);
        if constexpr (bReading)
        {
            if (!bNamed || Ar.IsError) return false;
            Header.ChName = Name;
        }
    }
    if constexpr (bReading)
    {
        Header.ChType = ChTypeForName(Header.ChName);
        // A bunch for an open channel names that channel or none.
        const UChannel* Channel = Channels.Get(Header.ChIndex);
        if (Channel && !Header.ChName.IsNone() && Header.ChName != Channel->ChName) return false;
    }

    SerializeHeaderWrapped(Ar, DataBits, static_cast<uint32_t>(MaxPacket) * 8);
    return !Ar.IsError;
}

void UNetConnection::ReceivedPacketBody(FBitReader& Reader)
{
    bool bSkipAck = false;
    // Channels the client may not open, or that the world refused, for this packet.
    boost::container::small_vector<int32_t, 4> RejectedChannels;

    while (!Reader.AtEnd() && State != EConnectionState::Closed)
    {
        FInBunch Bunch(*this);
        ++Stats.BunchesIn;
        Bunch.PacketId = InPacketId;
        uint32_t BunchDataBits = 0;
        if (!SerializeBunchHeader(Reader, Bunch, BunchDataBits))
        {
            Close();
            return;
        }
        UChannel* Channel = Channels.Get(Bunch.ChIndex);
        // The bunch views the connection's scratch copy of its bits: one bunch is
        // handled at a time, and a channel that keeps one (queued ahead of a gap,
        // joined from parts) makes its own copy.
        const auto BunchBytes = static_cast<size_t>((static_cast<int64_t>(BunchDataBits) + 7) / 8);
        if (BunchScratch.size() < BunchBytes) BunchScratch.resize(std::max<size_t>(BunchBytes, static_cast<size_t>(MaxPacket)));
        Bunch.SetData(Reader, BunchDataBits, std::span<uint8_t>(BunchScratch.data(), BunchBytes));

        if (Bunch.bHasPackageMapExports)
            throw GravikNotImplementedException("UNetConnection.ReceivedPacket: package-map exports from a client");

        const bool bForControlSlot = Bunch.ChIndex == 0 && Bunch.ChName == ControlName();
        if (!Channel && !bForControlSlot)
        {
            if (!Channels.Get(0))
            {
                Close();
                return;
            }
            if (!LoggedInController(PlayerController) && Driver && Driver->ContainsClientConnection(*this))
            {
                Close();
                return;
            }
        }

        if (Bunch.ChIndex == 0 && !Channel && Bunch.bClose && Bunch.ChName == ControlName())
        {
            Close();
            return;
        }

        if (Bunch.bReliable && Bunch.ChSequence <= InReliable.Get(Bunch.ChIndex)) continue; // seen before

        if (!Channel)
        {
            if (Bunch.bReliable || (Bunch.bOpen && (Bunch.bClose || Bunch.bPartial)))
            {
                if (std::find(RejectedChannels.begin(), RejectedChannels.end(), Bunch.ChIndex) != RejectedChannels.end())
                    continue;
                const FChannelDefinition* Definition = Driver ? Driver->FindChannelDefinition(Bunch.ChName) : nullptr;
                if (!Definition)
                {
                    Close();
                    return;
                }
                // A client opens only what the channel definitions let it, where they
                // put it: a channel with a fixed index exists once, at that index.
                // Without this a client could fill every free index with one.
                if (!Definition->ClientOpen ||
                    (Definition->StaticChannelIndex != -1 && Definition->StaticChannelIndex != Bunch.ChIndex))
                {
                    RejectedChannels.push_back(Bunch.ChIndex);
                    continue;
                }
                Channel = CreateChannelByName(Bunch.ChName, EChannelCreateFlags::OpenedRemotely, Bunch.ChIndex);
                if (!Driver->NotifyAcceptingChannel(*Channel))
                {
                    RejectedChannels.push_back(Bunch.ChIndex);
                    continue;
                }
            }
            else
            {
                bSkipAck = true;
                continue;
            }
        }

        bool bBunchSkipAck = false;
        Channel->ReceivedRawBunch(Bunch, bBunchSkipAck);
        bSkipAck |= bBunchSkipAck;

        if (Bunch.IsError)
        {
            Close();
            return;
        }
    }

    PacketNotify.AckSeq(SequenceNumber(static_cast<uint32_t>(InPacketId)), !bSkipAck);
    bFlushPending = true;
    ++DirtyAckCount;
    if (DirtyAckCount >= MaxDirtyAcks)
    {
        FlushNet();
        if (DirtyAckCount != 0) FlushNet();
    }
}

bool UNetConnection::ReadPacketInfo(FBitReader& Reader)
{
    bHasServerFrameTime = Reader.ReadBit();
    uint8_t RemoteInKBytesPerSecond = 0;
    Reader.Serialize(&RemoteInKBytesPerSecond, 1); // the client's rate byte; not used
    return !Reader.IsError;
}

void UNetConnection::PacketNotifyUpdate(uint16_t AckedSequence, bool bDelivered)
{
    ++LastNotifiedPacketId;
    if ((LastNotifiedPacketId & 16383) != AckedSequence)
    {
        Close();
        return;
    }
    if (bDelivered)
        ReceivedAck(LastNotifiedPacketId);
    else
        ReceivedNak(LastNotifiedPacketId);
}

void UNetConnection::ReceivedAck(int32_t AckPacketId)
{
    ++Stats.Acks;
    OutAckPacketId = AckPacketId;
    ChannelRecord.ConsumeChannelRecordsForPacket(AckPacketId, [this](int32_t PacketId, int32_t ChannelIndex) {
        if (ChannelIndex >= MaxChannelSize)
        {
            Log::Format("Received ack for channel {} but we only have {} channels", ChannelIndex, MaxChannelSize);
            return;
        }
        UChannel* Channel = Channels.Get(ChannelIndex);
        if (!Channel || AckQuietChannels.Get(ChannelIndex)) return;
        if (PacketId == Channel->OpenPacketId.Last) Channel->OpenAcked = true;
        for (FOutBunch* Out = Channel->OutRec; Out; Out = Out->Next)
        {
            if (Out->bOpen)
            {
                // Open only once the reliable opening bunch itself is acknowledged.
                Channel->OpenAcked = false;
                if (NetDebugLog::VerboseEnabled())
                    NetDebugLog::Write(fmt::format("Channel {} reset Ackd because open is reliable", ChannelIndex));
            }
            if (Out->PacketId == PacketId) Out->ReceivedAck = true;
        }
        Channel->ReceivedAcks();
        if (Channels.Get(ChannelIndex) == Channel && Channel->IsQuietOnAck()) AckQuietChannels[ChannelIndex] = 1;
    });
}

void UNetConnection::ReceivedNak(int32_t NakPacketId)
{
    ++Stats.Naks;
    ChannelRecord.ConsumeChannelRecordsForPacket(NakPacketId, [this](int32_t PacketId, int32_t ChannelIndex) {
        if (ChannelIndex < 0 || ChannelIndex >= MaxChannelSize) return;
        UChannel* Channel = Channels.Get(ChannelIndex);
        if (!Channel) return;
        Channel->ReceivedNak(PacketId);
        if (Channel->OpenPacketId.InRange(PacketId)) Channel->ReceivedAcks();
    });
}

void UNetConnection::FlushPacketOrderCache(bool /*bFlushWholeCache*/)
{
    // Nothing is cached: a packet newer than the last accepted one is processed at
    // once, an older one is ignored.
}

// ---- Sending --------------------------------------------------------------------------

int64_t UNetConnection::GetFreeSendBufferBits() const
{
    const int64_t Written = SendBuffer.GetNumBits();
    return SendBuffer.GetMaxBits() - Written - (Written > 0 ? MaxPacketTrailerBits : MaxPacketHeaderBits + MaxPacketTrailerBits);
}

int64_t UNetConnection::GetMaxSingleBunchSizeBits() const
{
    return static_cast<int64_t>(MaxPacket) * 8 - MaxPacketReliableSequenceHeaderBits - MaxPacketHandlerBits;
}

void UNetConnection::PrepareWriteBitsToSendBuffer(int64_t SizeInBits, int64_t ExtraSizeInBits)
{
    if (GetFreeSendBufferBits() < SizeInBits + ExtraSizeInBits) FlushNet();
    if (SendBuffer.GetNumBits() == 0)
    {
        WritePacketHeader(SendBuffer);
        WritePacketInfo(SendBuffer);
        if (SendBuffer.IsError)
            throw GravikNetException("UNetConnection.PrepareWriteBitsToSendBuffer: the packet header does not fit in "
                                     "the send buffer");
        // The header and info without the 14-bit sequence number.
        NumAckBits += static_cast<int32_t>(SendBuffer.GetNumBits()) - 14;
    }
}

int32_t UNetConnection::WriteBitsToSendBufferInternal(const uint8_t* Bits, int64_t SizeInBits, const uint8_t* ExtraBits,
                                                      int64_t ExtraSizeInBits, EWriteBitsDataType DataType)
{
    if (SizeInBits > 0)
    {
        if (!Bits) throw GravikNetException("bits should not be null if a size is set");
        SendBuffer.SerializeBits(Bits, SizeInBits);
    }
    if (ExtraSizeInBits > 0)
    {
        if (!ExtraBits) throw GravikNetException("extraBits should not be null if a size is set");
        SendBuffer.SerializeBits(ExtraBits, ExtraSizeInBits);
    }
    const int32_t PacketId = OutPacketId;
    if (DataType == EWriteBitsDataType::Bunch) NumBunchBits += static_cast<int32_t>(SizeInBits + ExtraSizeInBits);
    if (GetFreeSendBufferBits() == 0) FlushNet();
    return PacketId;
}

void UNetConnection::WritePacketHeader(FBitWriter& Writer)
{
    if (Writer.GetNumBits() == 0)
    {
        PacketNotify.WriteHeader(Writer, false);
        return;
    }
    // Refresh in place: the header keeps its size (the notify refuses to grow it), so
    // the new one is written aside and copied over the old one; the packet's data
    // does not move.
    FBitWriter& Header = PacketHeaderScratch;
    Header.Reset();
    Header.IsError = false;
    if (PacketNotify.WriteHeader(Header, true))
    {
        Writer.OverwriteBits(0, Header.GetData(), Header.GetNumBits());
        DirtyAckCount = 0;
    }
}

void UNetConnection::WritePacketInfo(FBitWriter& Writer)
{
    Writer.WriteBit(bHasServerFrameTime);
    if (bHasServerFrameTime)
    {
        // This server never has a server connection, so the frame-time byte is fixed.
        const uint8_t FrameTimeByte = 255;
        Writer.Serialize(&FrameTimeByte, 1);
    }
    const uint8_t RateByte = 0;
    Writer.Serialize(&RateByte, 1);
}

int32_t UNetConnection::SendRawBunch(FOutBunch& Bunch, bool /*bAllowMerge*/)
{
    if (!Driver || Bunch.ReceivedAck || Bunch.IsError)
        throw GravikNetException("UNetConnection.SendRawBunch: no driver, or the bunch is acknowledged or in error");
    bFlushPending = true;

    FBitWriter& Header = BunchHeaderScratch;
    Header.Reset();
    Header.IsError = false;
    uint32_t DataBits = static_cast<uint32_t>(Bunch.GetNumBits());
    // The header is the server's own data: one that does not fit is a bug in the
    // caller (a channel name too long for a header, say), never a packet to send.
    if (!SerializeBunchHeader(Header, Bunch, DataBits))
        throw GravikNetException(fmt::format("UNetConnection.SendRawBunch: the bunch header of ChIndex={} (ChName={}) "
                                             "does not fit in {} bits",
                                             Bunch.ChIndex, Bunch.ChName.ToString(), MaxBunchHeaderBits));

    if (NetDebugLog::VerboseEnabled())
        NetDebugLog::Write(fmt::format("SendRawBunch fields: bIsOpenOrClose={} bOpen={} bClose={} bReliable={} "
                                       "ChIndex={} ChSequence={} ChName={} bPartial={} headerBits={}",
                                       Bunch.bOpen || Bunch.bClose, Bunch.bOpen, Bunch.bClose, Bunch.bReliable,
                                       Bunch.ChIndex,
                                       Bunch.ChSequence, Bunch.ChName.ToString(), Bunch.bPartial, Header.GetNumBits()));

    // The header leaves the scratch writer before the send buffer may be
    // flushed: a flush can send another bunch of this connection (a strict
    // close sends the control channel's close bunch), which writes its own
    // header there.
    const int64_t HeaderBits = Header.GetNumBits();
    uint8_t HeaderBytes[MaxBunchHeaderBits / 8];
    std::memcpy(HeaderBytes, Header.GetData(), size_t(Header.GetNumBytes()));

    Bunch.SendTime = Driver->Time;
    PrepareWriteBitsToSendBuffer(HeaderBits, Bunch.GetNumBits());
    const int32_t PacketId = WriteBitsToSendBufferInternal(HeaderBytes, HeaderBits, Bunch.GetData(), Bunch.GetNumBits(),
                                                           EWriteBitsDataType::Bunch);
    Bunch.PacketId = PacketId;
    ChannelRecord.PushChannelRecord(PacketId, Bunch.ChIndex);
    ++Stats.BunchesOut;
    return PacketId;
}

void UNetConnection::FlushNet(bool /*bIgnoreSimulation*/)
{
    if (!Driver) throw GravikNetException("UNetConnection.FlushNet: no driver");
    bFlushPending = false;
    if (SendBuffer.GetNumBits() == 0 && DirtyAckCount == 0)
    {
        const bool bKeepAliveDue = Driver->Time - LastSendTime > Driver->KeepAliveTime;
        if (!bKeepAliveDue || State == EConnectionState::Closed) return;
    }

    std::exception_ptr SendError;
    if (HasReceivedClientPacket())
    {
        FOutPacketTraits Traits;
        Traits.bAllowCompression = true;
        if (SendBuffer.GetNumBits() == 0)
        {
            PrepareWriteBitsToSendBuffer(0, 0);
            WriteBitsToSendBufferInternal(nullptr, 0, nullptr, 0, EWriteBitsDataType::None);
            Traits.bIsKeepAlive = true;
        }
        SendBuffer.WriteBit(true); // termination bit
        WritePacketHeader(SendBuffer);
        // Every write into the send buffer was sized by GetFreeSendBufferBits; a
        // buffer in error is a bug here, and its packet must not go out.
        if (SendBuffer.IsError)
            throw GravikNetException("UNetConnection.FlushNet: the packet overran the send buffer");
        Traits.NumAckBits = NumAckBits;
        Traits.NumBunchBits = NumBunchBits;
        if (!Driver->IsDisposing())
        {
            ++Stats.PacketsOut;
            Stats.BytesOut += SendBuffer.GetNumBytes();
            // Inside a replication worker's share the chain codes the packet
            // with the share's others, once the share is done (see
            // FPacketSendBatch); everything below has happened by then.
            if (Handler && !Handler->bPassThrough && FPacketSendBatch::IsOpen() && !NetDebugLog::VerboseEnabled())
            {
                FPacketSendBatch::Keep(*this, SendBuffer.GetWrittenBytes(), SendBuffer.GetNumBits(), Traits);
            }
            else
            {
                // A send that throws has still used up the packet: it counts
                // as lost, the buffer starts afresh, and then the caller gets
                // the error. (Left half flushed, the buffer would carry this
                // packet and its termination bit into the next one.)
                try
                {
                    LowLevelSend(SendBuffer.GetWrittenBytes(), SendBuffer.GetNumBits(), Traits);
                }
                catch (...)
                {
                    SendError = std::current_exception();
                }
            }
        }
        PacketNotify.CommitAndIncrementOutSeq();
        ChannelRecord.PushPacketId(OutPacketId);
        ++OutPacketId;
        LastSendTime = Driver->Time;
    }
    else
    {
        // The client has not finished its side of the handshake: nothing may go out yet.
        Close();
    }
    InitSendBuffer();
    if (SendError) std::rethrow_exception(SendError);
}

// ---- Closing --------------------------------------------------------------------------

std::string UNetConnection::RemoteAddressText() const
{
    // The address no creator set is no address at all.
    if (RemoteAddr == FIpEndpoint::V4(255, 255, 255, 255, 0)) return {};
    return RemoteAddr.ToString();
}

std::string UNetConnection::PlayerControllerName() const
{
    const UObject* Controller = LoggedInController(PlayerController);
    if (!Controller) return "none";
    return Controller->Name.ToString();
}

void UNetConnection::Close(std::optional<std::string_view> Reason, std::source_location Site)
{
    // A close deferred by the pass counts as done for every later request.
    if (!Driver || State == EConnectionState::Closed || DeferredClose) return;

    std::string StrictReason;
    if (!Reason)
    {
        ++Stats.ReasonlessCloseRequests;
        const bool bStrict = WorldOptions()[NetSettings::StrictClose];
        const bool bFirst = std::none_of(LoggedCloseCallSites.begin(), LoggedCloseCallSites.end(),
                                         [&](const FCloseCallSite& Logged) {
                                             return Logged.Line == Site.line() &&
                                                    (Logged.File == Site.file_name() ||
                                                     std::strcmp(Logged.File, Site.file_name()) == 0);
                                         });
        if (bFirst) LoggedCloseCallSites.push_back(FCloseCallSite{Site.file_name(), Site.line()});
        const std::string CallSite = bStrict || bFirst ? Log::CallSite(Site) : std::string();
        if (bStrict || bFirst)
        {
            Log::FormatFromPeer("UNetConnection.Close {}: requested by {} for {} with no reason - a legacy close that was "
                        "always a no-op here. {}",
                        bStrict ? "ENFORCED" : "IGNORED", CallSite, RemoteAddressText(),
                        bStrict ? "" : "NET_STRICT_CLOSE=1 would disconnect. (Once per call site.)");
        }
        if (!bStrict) return;
        StrictReason = "legacy close at " + CallSite;
        Reason = StrictReason;
    }
    if (bDeferringCloses)
    {
        DeferredClose = FDeferredClose{std::string(*Reason), Site};
        return;
    }

    Log::FormatFromPeer("UNetConnection.Close: {} (PC={}, channels={}) - {}", RemoteAddressText(), PlayerControllerName(),
                OpenChannels.size(), *Reason);

    if (UChannel* Control = Channels.Get(0); Control && Control->ChName == ControlName())
        Control->Close(EChannelCloseReason::Destroyed);
    State = EConnectionState::Closed;
    if ((!Handler || Handler->GetState() == EHandlerState::Ready) && HasReceivedClientPacket()) FlushNet();
}

void UNetConnection::BeginDeferringCloses() { bDeferringCloses = true; }

void UNetConnection::EndDeferringCloses()
{
    bDeferringCloses = false;
    if (!DeferredClose) return;
    const FDeferredClose Pending = std::move(*DeferredClose);
    DeferredClose.reset();
    Close(Pending.Reason, Pending.Site);
}

void UNetConnection::CleanUp()
{
    if (bCleanedUp) return;
    bCleanedUp = true;
    if (State != EConnectionState::Closed) Close("cleaned up while still open");
    if (Driver) Driver->RemoveClientConnection(*this);

    std::vector<UChannel*> Snapshot;
    Snapshot.reserve(OpenChannels.size());
    for (const std::unique_ptr<UChannel>& Channel : OpenChannels) Snapshot.push_back(Channel.get());
    for (UChannel* Channel : Snapshot) Channel->ConditionalCleanUp(true, EChannelCloseReason::Destroyed);

    UObject* Controller = LoggedInController(PlayerController);
    PlayerController = nullptr;
    if (Controller)
    {
        if (Driver) Driver->Logout(*Controller, *this);
    }
    else
    {
        Log::FormatFromPeer("UNetConnection.CleanUp: {} left before joining (no PlayerController)", RemoteAddressText());
    }
    ActorChannels.clear();
    DormantActors.clear();
    ClientLoginState = LoginStateCleanedUp;
    ReleaseCleanedUpChannels();
}

} // namespace vorel
