#pragma once

#include "Net/Channels/Bunch.h"

#include <cstdint>
#include <source_location>
#include <string>
#include <unordered_set>

namespace vorel
{

class RErederIzuravi;
class UNetConnection;
class UObject;

// Channel kinds, copied into every bunch of the channel (not on the wire).
inline constexpr int32_t ChTypeControl = 1;
inline constexpr int32_t ChTypeActor = 2;
inline constexpr int32_t ChTypeVoice = 4;

// One row of the driver's channel table: which channels exist, where they sit and
// who may open them.
struct FChannelDefinition
{
    FName Name;
    // Every row names the same channel class; channels are made by name instead.
    std::string Class = "UChannel";
    int32_t StaticChannelIndex = -1;
    bool TickOnCreate = false;
    bool ServerOpen = false;
    bool ClientOpen = false;
    bool InitialServer = false;
    bool InitialClient = false;

    bool operator==(const FChannelDefinition&) const = default;
    std::string ToString() const;
};

// How much of one bunch a channel joins from a client's partial bunches. A
// client decides how many parts it sends before the final one, so past either
// limit the channel closes the connection (with its reason) rather than hold
// whatever arrives. The defaults fit the largest bunch a channel accepts
// (MaxBunchBytes) in parts of 256 bytes or more; a client splits a bunch into
// parts as large as its packets allow, several times that.
struct FPartialBunchLimits
{
    static constexpr int32_t DefaultBytes = static_cast<int32_t>(MaxBunchBytes);
    static constexpr int32_t DefaultParts = 256;

    // NET_MAX_PARTIAL_BUNCH_BYTES and NET_MAX_PARTIAL_BUNCHES: a setting above
    // MaxBunchBytes, at most 0 or unparsable gives its default.
    static FPartialBunchLimits FromSettings(const RErederIzuravi& Settings);

    int32_t Bytes = DefaultBytes;
    int32_t Parts = DefaultParts;

    bool operator==(const FPartialBunchLimits&) const = default;
    std::string ToString() const;
};

// The base of every channel: reliable ordering and partial-bunch joining on the
// receiving side, open/close bookkeeping, splitting, reliable numbering and
// re-sending on the sending side. A channel belongs to one connection and is used
// by one thread at a time.
class UChannel
{
public:
    UChannel() = default;
    virtual ~UChannel();
    UChannel(const UChannel&) = delete;
    UChannel& operator=(const UChannel&) = delete;

    UNetConnection* Connection = nullptr;
    int32_t ChIndex = 0;
    int32_t ChType = 0;
    FName ChName;

    // Reliable bunches that arrived ahead of a missing one, ascending ChSequence.
    FInBunch* InRec = nullptr;
    // Reliable bunches sent and not yet acknowledged, oldest first, and the
    // newest of them (null exactly when the list is empty): a send appends
    // there instead of walking a list that grows while acknowledgements lag.
    FOutBunch* OutRec = nullptr;
    FOutBunch* OutRecTail = nullptr;
    // The two lists' lengths side by side: with the tail the three pointers
    // and two counts take the bytes the two lists took before.
    int32_t NumInRec = 0;
    int32_t NumOutRec = 0;
    // Where partial bunches are joined into a whole one, and how many parts it has.
    FInBunch* InPartialBunch = nullptr;
    int32_t NumInPartialBunchParts = 0;

    FPacketIdRange OpenPacketId;
    bool OpenAcked = false;
    bool Closing = false;
    bool Dormant = false;
    bool OpenTemporary = false;
    bool OpenedLocally = false;
    bool CleanedUp = false;
    bool LoggedFirstRelease = false;
    // Where the channel's entry was put in its connection's schedule
    // (Net/ChannelSchedule.h); the entry is there or, once channels before it
    // closed, nearer the front. -1 before the connection lists the channel.
    int32_t ScheduleSlot = -1;
    std::unordered_set<std::string> LoggedMustBeMappedGuids;

    void Init(UNetConnection& InConnection, int32_t InChIndex, EChannelCreateFlags Flags);

    // The settings of the connection's world, or the process settings.
    const RErederIzuravi& WorldOptions() const;

    // The class's handling of an in-order, whole bunch.
    virtual void ReceivedBunch(FInBunch& Bunch) = 0;
    virtual FPacketIdRange SendBunch(FOutBunch& Bunch, bool bMerge);
    // A packet that carried some of this channel's bunches was lost.
    virtual void ReceivedNak(int32_t PacketId);

    // Receiving, after the connection read the header and found or made the channel.
    void ReceivedRawBunch(FInBunch& Bunch, bool& bOutSkipAck);
    bool ReceivedNextBunch(FInBunch& Bunch, bool& bOutSkipAck);
    bool ReceivedSequencedBunch(FInBunch& Bunch);

    // Sending.
    FOutBunch* PrepBunch(FOutBunch* Bunch, FOutBunch* OutBunch, bool bMerge);
    int32_t SendRawBunch(FOutBunch& Bunch, bool bMerge);
    void AppendMustBeMappedGuids(FOutBunch& Bunch);
    void Close(EChannelCloseReason Reason);

    // The connection set ReceivedAck on the bunches of an acknowledged packet.
    void ReceivedAcks();
    // Nothing an acknowledgement does can change this channel: its opening is
    // acknowledged, it was not opened for unreliable bunches only, and no
    // reliable bunch waits. Only a kept reliable bunch ends that.
    bool IsQuietOnAck() const { return OutRec == nullptr && OpenAcked && !OpenTemporary; }

    // Runs the class's clean-up once and frees the channel's slot. The connection
    // releases the object at its next safe point.
    void ConditionalCleanUp(bool bForDestroy, EChannelCloseReason Reason);
    // The class's clean-up step; the base closes the connection when the client
    // closed its control channel.
    virtual void CleanUp(bool bForDestroy, EChannelCloseReason Reason);

    // The replicated actor of an actor channel (null for other channels).
    virtual UObject* ChannelActor() const { return nullptr; }

    // Whether a bunch this server wrote for the channel may be sent. A bunch
    // that a full reliable list refused when it was made waits: its values
    // are not sent, so its caller must not count them as sent. Any other
    // bunch in error was written wrong, which only a bug does: a build with
    // checks stops there, another reports it once and drops it, uncommitted.
    bool CanSendServerBunch(const FOutBunch& Bunch) const;

    static bool IsBunchTooLarge(const FInBunch* Bunch);
    static bool IsBunchTooLarge(const FOutBunch* Bunch);
    // NumOutRec plus a send's bunch count may not reach this (one more for a close).
    static int32_t ReliableLimitFor(bool bClose);

protected:
    // Asks the connection to close without a reason (reported once per call site).
    void RequestConnectionClose(std::source_location Site = std::source_location::current());

private:
    void FreeQueues();
    // Whether InPartialBunch may take one more part of Bits bits; past the
    // limits it is dropped and the connection closed, with the reason.
    bool AdmitPartialBunchPart(int64_t Bits);
    // Hands on the queued reliable bunches that follow the last one received.
    void ReleaseQueuedBunches();
};

} // namespace vorel
