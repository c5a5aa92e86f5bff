#include "Net/Channels/Channel.h"

#include "Core/BoolText.h"
#include "Core/ErederIzuravi.h"
#include "Core/Check.h"
#include "Core/Log.h"
#include "Net/ConnectionDriver.h"
#include "Net/NetConnection.h"
#include "Core/NetDebugLog.h"
#include "Core/Exceptions.h"
#include "Net/GravikNetException.h"
#include "Net/NetSettings.h"
#include "Net/PackageMapClient.h"

#include <fmt/format.h>

#include <limits>

namespace vorel
{

namespace
{
void FreeInList(FInBunch*& Head)
{
    while (Head)
    {
        FInBunch* Next = Head->Next;
        delete Head;
        Head = Next;
    }
}

void FreeOutList(FOutBunch*& Head)
{
    while (Head)
    {
        FOutBunch* Next = Head->Next;
        delete Head;
        Head = Next;
    }
}
} // namespace

FPartialBunchLimits FPartialBunchLimits::FromSettings(const RErederIzuravi& Settings)
{
    const auto Read = [&](const FOptionalIntSetting& Key, int32_t Default, int32_t Max) {
        const std::optional<int32_t> Value = Settings[Key];
        return Value && *Value > 0 && *Value <= Max ? *Value : Default;
    };
    FPartialBunchLimits Limits;
    Limits.Bytes = Read(NetSettings::MaxPartialBunchBytes, DefaultBytes, DefaultBytes);
    Limits.Parts = Read(NetSettings::MaxPartialBunches, DefaultParts, std::numeric_limits<int32_t>::max());
    return Limits;
}

std::string FPartialBunchLimits::ToString() const
{
    return fmt::format("FPartialBunchLimits {{ Bytes = {}, Parts = {} }}", Bytes, Parts);
}

std::string FChannelDefinition::ToString() const
{
    return fmt::format("FChannelDefinition {{ Name = {}, Class = {}, StaticChannelIndex = {}, TickOnCreate = {}, "
                       "ServerOpen = {}, ClientOpen = {}, InitialServer = {}, InitialClient = {} }}",
                       Name.ToString(), Class, StaticChannelIndex, TickOnCreate, ServerOpen, ClientOpen, InitialServer,
                       InitialClient);
}

UChannel::~UChannel() { FreeQueues(); }

void UChannel::FreeQueues()
{
    FreeInList(InRec);
    NumInRec = 0;
    FreeOutList(OutRec);
    OutRecTail = nullptr;
    NumOutRec = 0;
    delete InPartialBunch;
    InPartialBunch = nullptr;
    NumInPartialBunchParts = 0;
}

void UChannel::Init(UNetConnection& InConnection, int32_t InChIndex, EChannelCreateFlags Flags)
{
    Connection = &InConnection;
    ChIndex = InChIndex;
    OpenedLocally = (static_cast<uint32_t>(Flags) & static_cast<uint32_t>(EChannelCreateFlags::OpenedLocally)) != 0;
    OpenPacketId = FPacketIdRange{};
}

const RErederIzuravi& UChannel::WorldOptions() const
{
    if (Connection) return Connection->WorldOptions();
    return ZIvorevIzozuzo::Options();
}

void UChannel::RequestConnectionClose(std::source_location Site)
{
    if (Connection) Connection->Close(std::nullopt, Site);
}

bool UChannel::AdmitPartialBunchPart(int64_t Bits)
{
    const FPartialBunchLimits Limits = Connection->Driver ? Connection->Driver->PartialBunchLimits()
                                                          : FPartialBunchLimits{};
    const int64_t JoinedBytes = (InPartialBunch->Num + Bits + 7) / 8;
    const bool bTooManyBytes = JoinedBytes > Limits.Bytes;
    if (!bTooManyBytes && NumInPartialBunchParts < Limits.Parts)
    {
        ++NumInPartialBunchParts;
        return true;
    }
    const std::string Reason =
        bTooManyBytes ? fmt::format("a partial bunch on channel {} would pass {} bytes ({})", ChIndex, Limits.Bytes,
                                    NetSettings::MaxPartialBunchBytes.Key())
                      : fmt::format("a partial bunch on channel {} would pass {} parts ({})", ChIndex, Limits.Parts,
                                    NetSettings::MaxPartialBunches.Key());
    delete InPartialBunch;
    InPartialBunch = nullptr;
    NumInPartialBunchParts = 0;
    Connection->Close(Reason);
    return false;
}

bool UChannel::IsBunchTooLarge(const FInBunch* Bunch)
{
    return Bunch && (Bunch->Num + 7) / 8 > MaxBunchBytes;
}

bool UChannel::IsBunchTooLarge(const FOutBunch* Bunch)
{
    return Bunch && (Bunch->GetNumBits() + 7) / 8 > MaxBunchBytes;
}

// ---- Receiving ------------------------------------------------------------------------

void UChannel::ReceivedRawBunch(FInBunch& Bunch, bool& bOutSkipAck)
{
    bOutSkipAck = false;
    if (Bunch.bHasPackageMapExports)
        throw GravikNotImplementedException("UChannel.ReceivedRawBunch: package-map exports from a client");
    // A bunch whose handling raised still took its sequence number; what was
    // queued behind it follows on before anything new.
    ReleaseQueuedBunches();

    const int32_t Expected = Connection->InReliable.Get(ChIndex) + 1;
    if (Bunch.bReliable && Bunch.ChSequence != Expected)
    {
        // It arrived ahead of a missing one: queue it in sequence order.
        if (Bunch.ChSequence <= Connection->InReliable.Get(ChIndex)) throw GravikNetException("Invalid bunch");

        FInBunch** Link = &InRec;
        while (*Link)
        {
            if ((*Link)->ChSequence == Bunch.ChSequence) return; // already queued
            if ((*Link)->ChSequence > Bunch.ChSequence) break;
            Link = &(*Link)->Next;
        }
        ++Connection->Stats.OutOfOrderReliable;
        // The limit is checked before the bunch is queued: a client decides how
        // many it sends ahead, so a full queue refuses (the packet goes
        // unacknowledged and the client sends it again once the gap is filled).
        if (NumInRec + 1 >= UNetConnection::ReliableBufferSize)
        {
            Bunch.IsError = true;
            Log::FormatFromPeer("UChannel.ReceivedRawBunch: ChIndex={} too many reliable bunches queued up", ChIndex);
            return;
        }
        FInBunch* Copy = new FInBunch(Bunch, true);
        Copy->Next = *Link;
        *Link = Copy;
        ++NumInRec;
        Log::FormatFromPeer("UChannel.ReceivedRawBunch: ChIndex={} queued reliable bunch {} waiting for {} ({} queued)",
                            ChIndex, Bunch.ChSequence, Expected, NumInRec);
        return;
    }

    const bool bClosed = ReceivedNextBunch(Bunch, bOutSkipAck);
    // An in-order reliable bunch in error still took its sequence number, so the
    // bunches queued behind it follow on now: leaving them would block the
    // channel's queue for good.
    if (bClosed || Connection->State == EConnectionState::Closed) return;
    ReleaseQueuedBunches();
}

void UChannel::ReleaseQueuedBunches()
{
    // Release the queued bunches that now follow on. ReceivedNextBunch may clean the
    // channel up, but the object itself stays alive until the connection's next
    // release point, so walking on is safe.
    while (InRec && InRec->ChSequence == Connection->InReliable.Get(ChIndex) + 1)
    {
        FInBunch* Release = InRec;
        InRec = Release->Next;
        Release->Next = nullptr;
        --NumInRec;
        Log::FormatFromPeer("UChannel.ReceivedRawBunch: ChIndex={} releasing queued reliable bunch {}", ChIndex,
                    Release->ChSequence);
        bool bIgnoredSkipAck = false;
        bool bReleaseClosed = false;
        try
        {
            bReleaseClosed = ReceivedNextBunch(*Release, bIgnoredSkipAck);
        }
        catch (...)
        {
            delete Release;
            throw;
        }
        delete Release;
        if (bReleaseClosed) break;
    }
}

bool UChannel::ReceivedNextBunch(FInBunch& Bunch, bool& bOutSkipAck)
{
    bOutSkipAck = false;
    if (Bunch.bReliable)
    {
        if (Bunch.ChSequence != Connection->InReliable.Get(Bunch.ChIndex) + 1)
            throw GravikNetException("Reliables should be ordered properly at this point");
        Connection->InReliable[Bunch.ChIndex] = Bunch.ChSequence;
    }

    FInBunch* Handle = &Bunch;
    if (Bunch.bPartial)
    {
        Handle = nullptr;
        if (Bunch.bPartialInitial)
        {
            if (InPartialBunch && !InPartialBunch->bPartialFinal)
            {
                if (InPartialBunch->bReliable)
                {
                    // A new initial part while a reliable one is still being joined.
                    if (Bunch.bReliable)
                    {
                        Bunch.IsError = true;
                        return false;
                    }
                    bOutSkipAck = true;
                    return false;
                }
            }
            delete InPartialBunch;
            InPartialBunch = new FInBunch(Bunch, false);
            NumInPartialBunchParts = 0;
            if (!AdmitPartialBunchPart(Bunch.bHasPackageMapExports ? 0 : Bunch.GetBitsLeft())) return false;
            if (!Bunch.bHasPackageMapExports && Bunch.GetBitsLeft() > 0)
            {
                if (Bunch.GetBitsLeft() % 8 != 0)
                {
                    Bunch.IsError = true;
                    return false;
                }
                InPartialBunch->AppendDataFromChecked(Bunch.GetBufferPosChecked(), Bunch.GetData(), Bunch.GetBitsLeft());
            }
        }
        else
        {
            const bool bSequenceFollows =
                InPartialBunch && (Bunch.ChSequence == InPartialBunch->ChSequence + 1 ||
                                   (!InPartialBunch->bReliable && Bunch.ChSequence == InPartialBunch->ChSequence));
            const bool bBelongs = InPartialBunch && !InPartialBunch->bPartialFinal &&
                                  InPartialBunch->bReliable == Bunch.bReliable && bSequenceFollows;
            if (bBelongs)
            {
                if (!AdmitPartialBunchPart(Bunch.bHasPackageMapExports ? 0 : Bunch.GetBitsLeft())) return false;
                if (!Bunch.bHasPackageMapExports && Bunch.GetBitsLeft() > 0)
                    InPartialBunch->AppendDataFromChecked(Bunch.GetBufferPosChecked(), Bunch.GetData(),
                                                          Bunch.GetBitsLeft());
                if (!Bunch.bHasPackageMapExports && !Bunch.bPartialFinal && Bunch.GetBitsLeft() % 8 != 0)
                {
                    Bunch.IsError = true;
                    return false;
                }
                InPartialBunch->ChSequence = Bunch.ChSequence;
                if (Bunch.bPartialFinal)
                {
                    if (Bunch.bHasPackageMapExports)
                    {
                        Bunch.IsError = true;
                        return false;
                    }
                    InPartialBunch->bPartialFinal = true;
                    InPartialBunch->bClose = Bunch.bClose;
                    InPartialBunch->bDormant = Bunch.bDormant;
                    InPartialBunch->CloseReason = Bunch.CloseReason;
                    InPartialBunch->bIsReplicationPaused = Bunch.bIsReplicationPaused;
                    InPartialBunch->bHasMustBeMappedGUIDs = Bunch.bHasMustBeMappedGUIDs;
                    Handle = InPartialBunch;
                }
            }
            else
            {
                bOutSkipAck = true;
                if (InPartialBunch && InPartialBunch->bReliable)
                {
                    if (Bunch.bReliable) Bunch.IsError = true;
                    return false;
                }
                delete InPartialBunch;
                InPartialBunch = nullptr;
                NumInPartialBunchParts = 0;
                return false;
            }
        }
        if (IsBunchTooLarge(InPartialBunch))
        {
            Bunch.IsError = true;
            return false;
        }
    }

    if (!Handle) return false;

    bool bBothOpen = false;
    if (Connection->Driver)
    {
        if (const FChannelDefinition* Definition = Connection->Driver->FindChannelDefinition(ChName))
            bBothOpen = Definition->ServerOpen && Definition->ClientOpen;
    }

    if (Handle->bOpen)
    {
        if (!bBothOpen)
        {
            if (OpenedLocally)
                throw GravikNetException("Received channel open command for channel that was already opened locally.");
            if (OpenPacketId.First != -1 || OpenPacketId.Last != -1)
            {
                Bunch.IsError = true;
                return false;
            }
        }
        OpenPacketId = FPacketIdRange{Handle->PacketId, Bunch.PacketId};
        OpenAcked = true;
    }

    if (bBothOpen || OpenedLocally || OpenAcked)
    {
        if (OpenPacketId.First == -1 || OpenPacketId.Last == -1) throw GravikNetException("Should have open packet range.");
        return ReceivedSequencedBunch(*Handle);
    }

    // The channel is not open yet.
    if (Handle->bReliable)
        Bunch.IsError = true;
    else
        bOutSkipAck = true;
    return false;
}

bool UChannel::ReceivedSequencedBunch(FInBunch& Bunch)
{
    if (!Closing) ReceivedBunch(Bunch);
    if (Bunch.bClose)
    {
        Dormant = Bunch.bDormant || Bunch.CloseReason == EChannelCloseReason::Dormancy;
        ConditionalCleanUp(false, Bunch.CloseReason);
        return true;
    }
    return false;
}

// ---- Clean-up -------------------------------------------------------------------------

void UChannel::ConditionalCleanUp(bool bForDestroy, EChannelCloseReason Reason)
{
    if (CleanedUp || !Connection) return;
    if (UChannel* Slot = Connection->Channels.Get(ChIndex); Slot != this && Slot != nullptr) return;
    CleanedUp = true;
    UNetConnection& Owner = *Connection;
    // The class step runs while the channel is still listed, so that it can still reach
    // its connection; then the connection takes it out of its tables.
    CleanUp(bForDestroy, Reason);
    Owner.DetachChannel(*this);
}

void UChannel::CleanUp(bool /*bForDestroy*/, EChannelCloseReason Reason)
{
    if (ChIndex == 0 && !Closing && Connection)
    {
        Connection->Close("the client closed its control channel (" + ToString(Reason) + ")");
    }
}

// ---- Sending --------------------------------------------------------------------------

FPacketIdRange UChannel::SendBunch(FOutBunch& Bunch, bool bMerge)
{
    if (!Connection || !Connection->Driver) throw GravikNetException("");
    if (ChIndex == -1) return {};

    if (IsBunchTooLarge(&Bunch))
    {
        Bunch.IsError = true;
        return {};
    }

    const bool bMismatch = Connection->Channels.Get(ChIndex) != this;
    if (Closing || bMismatch || Bunch.IsError || Bunch.bHasPackageMapExports)
    {
        throw GravikNetException(fmt::format(
            "UChannel.SendBunch refused to send on ChIndex={}: Closing={}, ChannelMismatch={}, BunchIsError={}, "
            "bHasPackageMapExports={}, NumOutRec={}/{}, OldestUnackedSeq={}",
            ChIndex, BoolText(Closing), BoolText(bMismatch), BoolText(Bunch.IsError),
            BoolText(Bunch.bHasPackageMapExports), NumOutRec, UNetConnection::ReliableBufferSize,
            OutRec ? std::to_string(OutRec->ChSequence) : std::string("none")));
    }

    if (OpenedLocally && OpenPacketId.First == -1)
    {
        Bunch.bOpen = true;
        OpenTemporary = !Bunch.bReliable;
    }
    if (OpenTemporary && Bunch.bReliable)
        throw GravikNetException("Channel was opened temporarily, we are never allowed to send reliable packets on it");

    const int64_t MaxBits = Connection->GetMaxSingleBunchSizeBits();

    // Export bunches of the package map go in front of this bunch. The list stays on
    // the stack: a plain send (no exports, no split) allocates nothing.
    FOutgoingBunchList Outgoing;
    const size_t NumExports = Connection->PackageMap ? Connection->PackageMap->AppendExportBunches(Outgoing) : 0;
    if (NetDebugLog::VerboseEnabled())
    {
        std::string Line = fmt::format("SendBunch: ChIndex={} outgoingBunches(export)Count={}", ChIndex, NumExports);
        if (NumExports > 0)
        {
            Line += " hex=";
            for (size_t Index = 0; Index < NumExports; ++Index)
            {
                if (Index) Line += ",";
                Line += HexOf(*Outgoing[Index].Bunch);
            }
        }
        NetDebugLog::Write(Line);
    }

    AppendMustBeMappedGuids(Bunch);
    if (NumExports > 0 || Bunch.bHasMustBeMappedGUIDs) bMerge = false;

    if (Bunch.GetNumBits() > MaxBits)
    {
        // Split into whole-byte pieces; the last takes the rest.
        const int64_t PieceBits = (MaxBits / 8) * 8;
        const uint8_t* Data = Bunch.GetData();
        const int64_t TotalBits = Bunch.GetNumBits();
        for (int64_t Offset = 0; Offset < TotalBits; Offset += PieceBits)
        {
            const int64_t Bits = std::min(PieceBits, TotalBits - Offset);
            auto Piece = std::make_unique<FOutBunch>(*this, false);
            Piece->SerializeBits(Data + Offset / 8, Bits);
            Outgoing.push_back(FOutgoingBunch::Own(std::move(Piece)));
        }
        bMerge = false;
    }
    else
    {
        Outgoing.push_back(FOutgoingBunch::Borrow(Bunch));
    }

    const int32_t Count = static_cast<int32_t>(Outgoing.size());
    if (Bunch.bReliable && NumOutRec + Count >= ReliableLimitFor(Bunch.bClose))
    {
        Log::Format("UChannel.SendBunch: RELIABLE BUFFER OVERFLOW on ChIndex={} (NumOutRec={} + {} >= {}). Closing the "
                    "connection - something is queueing reliable bunches faster than they can be acked.",
                    ChIndex, NumOutRec, Count, UNetConnection::ReliableBufferSize);
        ++Connection->Stats.ReliableOverflows;
        RequestConnectionClose();
        return {};
    }

    FPacketIdRange Range;
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        FOutBunch& It = *Outgoing[Index].Bunch;
        It.bReliable = Bunch.bReliable;
        It.bOpen = Bunch.bOpen;
        It.bClose = Bunch.bClose;
        It.bDormant = Bunch.bDormant;
        It.CloseReason = Bunch.CloseReason;
        It.bIsReplicationPaused = Bunch.bIsReplicationPaused;
        It.ChIndex = Bunch.ChIndex;
        It.ChType = Bunch.ChType;
        It.ChName = Bunch.ChName;
        if (!It.bHasPackageMapExports) It.bHasMustBeMappedGUIDs |= Bunch.bHasMustBeMappedGUIDs;
        if (Count > 1)
        {
            It.bPartial = true;
            It.bPartialInitial = Index == 0;
            It.bPartialFinal = Index == Count - 1;
            It.bOpen &= Index == 0;
            It.bClose = Bunch.bClose && Index == Count - 1;
        }
        FOutBunch* Prepared = PrepBunch(&It, nullptr, bMerge);
        const int32_t PacketId = SendRawBunch(*Prepared, bMerge);
        if (Index == 0) Range.First = PacketId;
        Range.Last = PacketId;
    }

    if (Bunch.bOpen) OpenPacketId = Range;
    return Range;
}

bool UChannel::CanSendServerBunch(const FOutBunch& Bunch) const
{
    if (!Bunch.IsError) return true;
    const bool bReliableListFull = NumOutRec + 1 >= ReliableLimitFor(Bunch.bClose);
    if (bReliableListFull) return false;
    VOREL_CHECK(false, fmt::format("the server wrote a bunch in error on ChIndex={} ({}), {} bits", ChIndex,
                                   ChName.ToString(), Bunch.GetNumBits()));
    Log::OncePerCallSite(fmt::format("UChannel: dropped a bunch the server wrote in error on ChIndex={} ({}), {} bits",
                                     ChIndex, ChName.ToString(), Bunch.GetNumBits()));
    return false;
}

int32_t UChannel::ReliableLimitFor(bool bClose)
{
    // A close bunch may take the list one further, so that a full channel can still close.
    return UNetConnection::ReliableBufferSize + (bClose ? 1 : 0);
}

FOutBunch* UChannel::PrepBunch(FOutBunch* Bunch, FOutBunch* /*OutBunch*/, bool /*bMerge*/)
{
    if (!Bunch->bReliable) return Bunch;
    Bunch->Next = nullptr;
    Bunch->ChSequence = ++Connection->OutReliable[ChIndex];
    ++NumOutRec;
    Connection->AckQuietChannels[ChIndex] = 0;
    FOutBunch* Copy = Connection->AcquireReliableCopy(*Bunch);
    (OutRecTail ? OutRecTail->Next : OutRec) = Copy;
    OutRecTail = Copy;
    return Copy;
}

int32_t UChannel::SendRawBunch(FOutBunch& Bunch, bool bMerge)
{
    Bunch.ReceivedAck = false;
    const int32_t PacketId = Connection->SendRawBunch(Bunch, bMerge);
    if (OpenPacketId.First == -1 && OpenedLocally) OpenPacketId = FPacketIdRange{PacketId, PacketId};
    if (Bunch.bClose) Closing = true;
    return PacketId;
}

void UChannel::AppendMustBeMappedGuids(FOutBunch& Bunch)
{
    UPackageMapClient* PackageMap = Connection->PackageMap.get();
    if (!PackageMap) return;
    const std::vector<FNetworkGUID>& Guids = PackageMap->GetMustBeMappedGuids();
    if (Guids.empty()) return;

    // The client must have loaded these before it reads the bunch, so they go in
    // front of its content: a 16-bit count, then each GUID packed.
    const FBitWriter Content(Bunch);
    Bunch.Reset();
    const uint16_t Count = static_cast<uint16_t>(Guids.size());
    const uint8_t CountBytes[2] = {static_cast<uint8_t>(Count), static_cast<uint8_t>(Count >> 8)};
    Bunch.Serialize(CountBytes, 2);
    for (const FNetworkGUID& Guid : Guids) Bunch.WriteIntPacked(Guid.Value);
    Bunch.SerializeBits(Content.GetData(), Content.GetNumBits());
    Bunch.bHasMustBeMappedGUIDs = true;

    // Diagnostics only: the bookkeeping of GUIDs already reported stays behind
    // the replication log's switch, so that a quiet server builds no text here.
    std::string NewOnes;
    if (NetDebugLog::RepEnabled())
    {
        for (const FNetworkGUID& Guid : Guids)
        {
            std::string Text = std::to_string(Guid.Value);
            if (LoggedMustBeMappedGuids.insert(Text).second) NewOnes += (NewOnes.empty() ? "" : ",") + Text;
        }
    }
    if (!NewOnes.empty())
    {
        std::string All;
        for (const FNetworkGUID& Guid : Guids)
        {
            if (!All.empty()) All += ',';
            All += std::to_string(Guid.Value);
        }
        Log::Format("UChannel.AppendMustBeMappedGuids: ChIndex={} count={} guids=[{}] (first time on this channel: {})",
                    ChIndex, Guids.size(), All, NewOnes);
    }
    PackageMap->ClearMustBeMappedGuids();
}

void UChannel::Close(EChannelCloseReason Reason)
{
    if (!Connection || Closing || Connection->Channels.Get(ChIndex) != this) return;
    FOutBunch CloseBunch(*this, true);
    CloseBunch.bReliable = true;
    CloseBunch.CloseReason = Reason;
    if (!CloseBunch.IsError)
    {
        if (NetDebugLog::RepEnabled())
            Log::Format("UChannel.Close: ChIndex={} reason={}", ChIndex, ToString(Reason));
        SendBunch(CloseBunch, false);
    }
    // A closing channel updates nothing again: no pass needs to look at it.
    if (Closing)
        if (FChannelScheduleEntry* Entry = Connection->ChannelSchedule.Find(*this))
            *Entry = FChannelScheduleEntry{this, {}, 0, FChannelScheduleEntry::Never};
}

// ---- Acknowledgements -----------------------------------------------------------------

void UChannel::ReceivedAcks()
{
    bool bCleanup = false;
    EChannelCloseReason Reason = EChannelCloseReason::Destroyed;
    const bool bVerbose = NetDebugLog::VerboseEnabled();

    while (OutRec && OutRec->ReceivedAck)
    {
        if (OutRec->bOpen)
        {
            bool bComplete = true;
            if (OutRec->bPartial)
            {
                for (FOutBunch* It = OutRec; It; It = It->Next)
                {
                    if (bVerbose)
                        NetDebugLog::Write(fmt::format("Channel {} open partials {} ackd {} final {}", ChIndex,
                                                        It->PacketId, BoolText(It->ReceivedAck),
                                                        BoolText(It->bPartialFinal)));
                    if (!It->ReceivedAck)
                    {
                        bComplete = false;
                        break;
                    }
                    if (It->bPartialFinal) break;
                }
            }
            if (!bComplete)
            {
                if (NumOutRec > 128)
                    Log::FormatFromPeer("UChannel.ReceivedAcks: ChIndex={} reliable queue is not draining - the channel-open "
                                "bunch (Seq {}, PacketId {}) is still unacked while NumOutRec={}/{}.",
                                ChIndex, OutRec->ChSequence, OutRec->PacketId, NumOutRec,
                                UNetConnection::ReliableBufferSize);
                break;
            }
            if (bVerbose)
                NetDebugLog::Write(fmt::format("Channel {} is fully ackd. PacketID: {}", ChIndex, OutRec->PacketId));
            OpenAcked = true;
        }

        if (OutRec->bClose)
        {
            bCleanup = true;
            Reason = OutRec->CloseReason;
        }
        FOutBunch* Released = OutRec;
        OutRec = Released->Next;
        if (!OutRec) OutRecTail = nullptr;
        --NumOutRec;
        if (!LoggedFirstRelease)
        {
            LoggedFirstRelease = true;
            if (NetDebugLog::RepEnabled())
                Log::Format("UChannel.ReceivedAcks: ChIndex={} released its first acked reliable bunch (Seq {}, "
                            "PacketId {}); NumOutRec now {}.",
                            ChIndex, Released->ChSequence, Released->PacketId, NumOutRec);
        }
        Connection->RecycleReliableCopy(Released);
    }

    if (bCleanup || (OpenTemporary && OpenAcked))
    {
        if (bVerbose)
            NetDebugLog::Write(fmt::format("UChannel.ReceivedAcks: cleaning up after close acked. ChIndex={} "
                                            "CloseReason={}",
                                            ChIndex, ToString(Reason)));
        ConditionalCleanUp(false, Reason);
    }
}

void UChannel::ReceivedNak(int32_t PacketId)
{
    for (FOutBunch* It = OutRec; It; It = It->Next)
    {
        if (It->PacketId == PacketId && !It->ReceivedAck)
        {
            if (NetDebugLog::VerboseEnabled())
                NetDebugLog::Write(
                    fmt::format("UChannel.ReceivedNak: ChIndex={} resending ChSequence={}", ChIndex, It->ChSequence));
            ++Connection->Stats.Resends;
            Connection->SendRawBunch(*It, false);
        }
    }
}

} // namespace vorel
