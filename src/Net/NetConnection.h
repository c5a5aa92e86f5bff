#pragma once

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Name.h"
#include "Core/TransparentStringHash.h"
#include "Core/Url.h"
#include "Core/Vector.h"
#include "Core/WeakObjectPtr.h"
#include "Net/ChannelIndexTable.h"
#include "Net/ChannelSchedule.h"
#include "Net/Channels/Bunch.h"
#include "Net/IpEndpoint.h"
#include "Net/NetConnectionStats.h"
#include "Net/NetPacketNotify.h"
#include "Net/PackageMapClient.h"
#include "Net/Packets/PacketHandler.h"
#include "Net/Packets/PacketTraits.h"
#include "Net/UniqueNetIdRepl.h"
#include "Net/WrittenChannelsRecord.h"

#include <boost/container/flat_map.hpp>
#include <boost/container/flat_set.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorel
{

class APlayerController;
class FConnectionDriver;
class RErederIzuravi;
class StatelessConnectHandlerComponent;
class UChannel;
class UObject;

enum class EConnectionState : int32_t
{
    Invalid = 0, // constructed, not initialised
    Closed = 1,
    Open = 3,
};

// Client login states.
inline constexpr int32_t LoginStateNone = 0;
inline constexpr int32_t LoginStateLoggingIn = 1;
inline constexpr int32_t LoginStateWelcomed = 2;
inline constexpr int32_t LoginStateCleanedUp = 4;

// What kind of data is appended to the send buffer.
enum class EWriteBitsDataType : int32_t
{
    None = 0, // the filler of a keep-alive
    Bunch = 1,
};

// Where a streamed level instance lies, as this client reported it.
struct FLearnedLevelInstance
{
    std::string Path;
    std::string InstanceName;
    FVector Location;

    bool operator==(const FLearnedLevelInstance&) const = default;
    std::string ToString() const;
};

// Sets and maps of level names that compare without regard to case.
using FCaseFoldNameSet = std::unordered_set<std::string, FCaseFoldHash, FCaseFoldEqual>;
template <typename TValue>
using TCaseFoldNameMap = std::unordered_map<std::string, TValue, FCaseFoldHash, FCaseFoldEqual>;

// One client's connection: its channels, reliable bookkeeping per channel, packet
// sequence state, the packet being built, the handler chain and the package map.
// Used on the world's tick thread only (a replication worker may send for it while
// the tick thread waits).
class UNetConnection : public IPackageMapConnection
{
public:
    static constexpr int32_t MaxChannelSize = 32767;
    // Reliable sequence numbers travel as their low 10 bits.
    static constexpr int32_t MaxChSequence = 1024;
    // Largest packet header with packet info: packed word, 8 history words, 17 bits of info.
    static constexpr int32_t MaxPacketHeaderBits = 305;
    static constexpr int32_t MaxPacketTrailerBits = 1;
    static constexpr int32_t MaxBunchHeaderBits = 256;
    static constexpr int32_t MaxPacketReliableSequenceHeaderBits =
        MaxPacketHeaderBits + MaxPacketTrailerBits + MaxBunchHeaderBits; // 562
    // Incoming packets acknowledged without a flush before the receive path flushes.
    static constexpr int32_t MaxDirtyAcks = 256;
    // A client may queue this many reliable bunches ahead of a missing one.
    static constexpr int32_t ReliableBufferSize = 256;

    UNetConnection();
    ~UNetConnection() override;
    UNetConnection(const UNetConnection&) = delete;
    UNetConnection& operator=(const UNetConnection&) = delete;

    // ---- Fields -------------------------------------------------------------------

    // The client's player controller; set by the world's login, cleared by
    // clean-up. Weak: the controller may be destroyed while the connection lives.
    TWeakObjectPtr<APlayerController> PlayerController;
    FConnectionDriver* Driver = nullptr;
    // The connection's package map over the driver's GUID cache; made by InitBase.
    std::unique_ptr<UPackageMapClient> PackageMap;
    std::unique_ptr<PacketHandler> Handler;
    StatelessConnectHandlerComponent* StatelessConnectComponent = nullptr;
    // 255.255.255.255:0 until the creator sets it.
    FIpEndpoint RemoteAddr = FIpEndpoint::V4(255, 255, 255, 255, 0);
    std::string Challenge;
    // The connection's own copy of the URL it was made with.
    FUrl URL;

    FBitWriter SendBuffer;

    // Slot per channel index (non-owning) and the owning list in creation order.
    // The per-index tables grow to the highest index in use.
    TChannelIndexTable<UChannel*> Channels{nullptr};
    std::vector<std::unique_ptr<UChannel>> OpenChannels;
    // An entry per channel of OpenChannels, in the same order: what the
    // replication pass knows of each without reading it.
    FChannelSchedule ChannelSchedule;
    // Per channel index, 1 while the channel there is open and acknowledged,
    // opened for reliable use and holds no unacknowledged reliable bunch: an
    // acknowledgement then changes nothing on it, so it is passed over without
    // reading the channel (most channels of a match, on every packet). Set when
    // an acknowledgement leaves a channel so; cleared when a reliable bunch is
    // kept for it and whenever its slot changes hands.
    TChannelIndexTable<uint8_t> AckQuietChannels{0};

    // The last reliable sequence sent and received per channel index.
    TChannelIndexTable<int32_t> OutReliable{0};
    TChannelIndexTable<int32_t> InReliable{0};
    int32_t InitOutReliable = 0;
    int32_t InitInReliable = 0;

    FNetPacketNotify PacketNotify;
    FWrittenChannelsRecord ChannelRecord;

    int32_t InPacketId = -1;
    int32_t OutPacketId = 0;
    int32_t OutAckPacketId = -1;
    int32_t LastNotifiedPacketId = 0;
    int32_t DirtyAckCount = 0;

    int32_t EngineNetworkVersion = 11;
    int32_t GameNetworkVersion = 0;

    int32_t MaxPacket = 0;
    int32_t PacketOverhead = 0;
    int32_t MaxPacketHandlerBits = 0;

    EConnectionState State = EConnectionState::Invalid;
    int32_t ClientLoginState = LoginStateNone;
    int32_t ExpectedClientLoginMsgType = 0;

    double LastReceiveTime = 0.0; // monotonic seconds
    double ConnectTime = 0.0;     // monotonic seconds
    float LastSendTime = 0.0f;    // driver time

    bool bFlushPending = false;
    bool bHasServerFrameTime = false;
    bool bCleanedUp = false;

    int32_t NumBunchBits = 0;
    int32_t NumAckBits = 0;

    // What this connection carried and refused (tests and the benchmark read it).
    FNetConnectionStats Stats;
    FRpcReceptionStats RpcStats;

    // The call sites whose reasonless close was reported on this connection: a
    // source position (file, line) names one, so noting a call site that a
    // flood of bad packets repeats builds no text.
    struct FCloseCallSite
    {
        const char* File = nullptr;
        uint32_t Line = 0;
    };
    boost::container::small_vector<FCloseCallSite, 4> LoggedCloseCallSites;

    // Kept by the actor channels and the replication: each replicated actor's channel
    // on this connection, and the actors whose channel was closed for dormancy. They
    // live across ticks, so they key actors by weak pointer: a destroyed actor's
    // entry no longer matches anything, not even a new actor in its memory.
    // Both are sorted arrays: the relevancy scan asks them about every actor of
    // the match, and a few hundred entries side by side answer that from the
    // cache where a node per entry (and a division per question) would not.
    struct FActorKeyOrder
    {
        bool operator()(const TWeakObjectPtr<UObject>& A, const TWeakObjectPtr<UObject>& B) const
        {
            const FObjectHandle Left = A.ObjectHandle();
            const FObjectHandle Right = B.ObjectHandle();
            return Left.Index != Right.Index ? Left.Index < Right.Index : Left.Serial < Right.Serial;
        }
    };
    boost::container::flat_map<TWeakObjectPtr<UObject>, UChannel*, FActorKeyOrder> ActorChannels;
    boost::container::flat_set<TWeakObjectPtr<UObject>, FActorKeyOrder> DormantActors;

    // Kept by the replication scheduling: where the viewer is, when the next scan
    // for newly relevant actors is due, and the relevancy epoch of the last scan.
    std::optional<FVector> ViewLocation;
    float NextRelevancyScanTime = 0.0f;
    int32_t LastRelevancyEpoch = -1;
    // A fixed, non-negative number per connection (its driver sets it when the
    // connection is added) that spreads idle connections' scans over the interval.
    uint32_t ScanJitterHash = 0;

    // What this client knows of streamed level instances; the map-props feature
    // fills and reads them, the connection only creates them empty.
    std::vector<FLearnedLevelInstance> LearnedLevelInstances;
    FCaseFoldNameSet VisibleLevelNames;
    TCaseFoldNameMap<FCaseFoldNameSet> LevelInstancesByFile;
    TCaseFoldNameMap<std::string> LatestLevelInstanceByFile;
    // The instance names held over every file of LevelInstancesByFile.
    size_t LevelInstanceNameCount = 0;
    // The level names the client may make the server keep are capped; the
    // first report past the cap was said.
    bool bLevelNameCapLogged = false;
    // Changes (to a value no connection of the process had) whenever the
    // level reports above may have changed, so that an answer derived from
    // them can be kept until then.
    uint64_t LevelVisibilityVersion = NextLevelVisibilityVersion();
    static uint64_t NextLevelVisibilityVersion()
    {
        static std::atomic<uint64_t> Next{0};
        return Next.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    // Join fields written by the world's control-message handling.
    std::string ClientResponse;
    std::string RequestURL;
    FUniqueNetIdRepl PlayerId;
    FName PlayerOnlinePlatformName;
    int32_t CurrentNetSpeed = 0;
    // Split-screen child connections (non-owning); only their count is read.
    std::vector<UNetConnection*> Children;

    // ---- Lifecycle ----------------------------------------------------------------

    // The URL's fields are copied into URL.
    void InitBase(FConnectionDriver& InDriver, EConnectionState InState, int32_t InMaxPacket,
                  int32_t InPacketOverhead, const FUrl& InUrl = FUrl());
    void InitHandler();
    // Seeds packet ids and reliable sequences; only the first call counts.
    void InitSequence(int32_t IncomingSequence, int32_t OutgoingSequence);
    void InitSendBuffer();

    const RErederIzuravi& WorldOptions() const;
    void Tick(float DeltaSeconds);
    virtual float GetTimeoutValue() const;
    // Packets sent whose delivery the peer has neither acknowledged nor
    // reported lost. The tick closes a connection that lets more than
    // NET_MAX_UNACKED_PACKETS build up, as it closes a silent one.
    int64_t GetUnacknowledgedPacketCount() const { return int64_t(OutPacketId) - 1 - LastNotifiedPacketId; }
    bool IsClientMsgTypeValid(uint8_t MessageType) const;
    void SendChallengeControlMessage();
    bool HasReceivedClientPacket() const;
    UChannel* CreateChannelByName(FName ChName, EChannelCreateFlags Flags, int32_t ChIndex = -1);
    int32_t GetFreeChannelIndex(FName ChName) const;
    // Replaces any entry of the same instance name (ignoring case).
    void LearnLevelInstance(std::string_view Path, std::string_view InstanceName, const FVector& Location);
    void AcknowledgeEverythingSent();

    // ---- Receiving ----------------------------------------------------------------

    // One datagram from this client: handler chain, termination bit, then the packet.
    // Errors raised while the packet is read are caught here: the rest of the
    // datagram is dropped with one rate-limited line. A read past the datagram
    // inside the handler chain is left to the caller (the driver drops the
    // datagram with its own line), as are the caller's own errors.
    void ReceivedRawPacket(FReceivedPacketView& Packet);
    void ReceivedPacket(FBitReader& Reader, bool bIsReinjectedPacket);
    bool ReadPacketInfo(FBitReader& Reader);
    void PacketNotifyUpdate(uint16_t AckedSequence, bool bDelivered);
    void ReceivedAck(int32_t AckPacketId);
    void ReceivedNak(int32_t NakPacketId);
    void FlushPacketOrderCache(bool bFlushWholeCache);

    // ---- Sending ------------------------------------------------------------------

    int64_t GetFreeSendBufferBits() const;
    int64_t GetMaxSingleBunchSizeBits() const override;
    void PrepareWriteBitsToSendBuffer(int64_t SizeInBits, int64_t ExtraSizeInBits);
    int32_t WriteBitsToSendBufferInternal(const uint8_t* Bits, int64_t SizeInBits, const uint8_t* ExtraBits,
                                          int64_t ExtraSizeInBits, EWriteBitsDataType DataType);
    void WritePacketHeader(FBitWriter& Writer);
    void WritePacketInfo(FBitWriter& Writer);
    int32_t SendRawBunch(FOutBunch& Bunch, bool bAllowMerge);
    void FlushNet(bool bIgnoreSimulation = false);
    // Hands one finished packet to the transport.
    virtual void LowLevelSend(std::span<const uint8_t> Data, int64_t CountBits, FOutPacketTraits& Traits) = 0;

    // ---- Closing ------------------------------------------------------------------

    // With a reason the close is carried out; without one (malformed client input)
    // it is reported once per call site and carried out only with NET_STRICT_CLOSE=1.
    void Close(std::optional<std::string_view> Reason = std::nullopt,
               std::source_location Site = std::source_location::current());
    void CleanUp();

    // Between these two (the replication pass, around its updates of the
    // connection's channels), a close the connection is asked for is noted
    // and carried out by EndDeferringCloses, on the tick thread once the
    // pass's updates are over, instead of at once. An update runs on
    // whichever thread of the pass takes the connection; a close sends the
    // control channel's close bunch and a packet, changes the connection's
    // state, and is the driver's to see through, which is the tick thread's
    // business. The first close asked for is the one carried out; the
    // connection counts as closing from then on, so later requests of the
    // pass do nothing, as they would once it was closed. A reasonless
    // request is still reported (or ignored) where it is made.
    void BeginDeferringCloses();
    void EndDeferringCloses();
    // A close was asked for while closes were deferred and is not carried out yet.
    bool HasDeferredClose() const { return DeferredClose.has_value(); }

    // The remote endpoint as text (empty when there is none).
    virtual std::string RemoteAddressText() const;
    std::string PlayerControllerName() const;

    // Frees channel objects cleaned up since the last call (they may be referenced up
    // the stack while a packet is processed, so they outlive their clean-up briefly).
    void ReleaseCleanedUpChannels();
    // Called by UChannel::ConditionalCleanUp: clears the slot, takes the channel out of
    // OpenChannels and keeps it until the next release point.
    void DetachChannel(UChannel& Channel);

    // The kept copy of a reliable bunch (a channel's OutRec entry), made from a spare
    // when there is one, and its return once acknowledged: reliable sending then
    // allocates no bunch objects in the steady state.
    FOutBunch* AcquireReliableCopy(const FOutBunch& Source);
    void RecycleReliableCopy(FOutBunch* Bunch);

private:
    void ReceivedPacketBody(FBitReader& Reader);
    // The bunch header as it travels, read (FBitReader) into Header or written
    // (FBitWriter) from it by this one description, DataBits the length of the
    // bunch's data. Reading also checks it against the connection (channel
    // index limit, channel name), makes the reliable sequence relative to the
    // last one seen and sets what follows from the fields; false then means
    // the connection is to close. Writing returns false when the header did
    // not fit the writer.
    template <typename TArchive>
    bool SerializeBunchHeader(TArchive& Ar, FBunchHeader& Header, uint32_t& DataBits);
    void ResetPacketBitCounts();
    double Now() const;
    void ReportDroppedPacket(const std::exception& Error);

    // The datagram after the handler chain, copied so that its reader may mask the
    // last byte; grows once and is reused.
    std::vector<uint8_t> ReceiveScratch;
    // The bits of the bunch being handled; grows once to a packet's size.
    std::vector<uint8_t> BunchScratch;
    // Errors already reported by the receive path, by the hash of their text.
    static constexpr size_t MaxLoggedReceiveErrors = 16;
    boost::container::small_vector<uint64_t, 4> LoggedReceiveErrors;

    std::vector<std::unique_ptr<UChannel>> ChannelsPendingRelease;

    // See BeginDeferringCloses. Written by the thread that updates the
    // connection in a pass, read by the tick thread after it.
    struct FDeferredClose
    {
        std::string Reason;
        std::source_location Site;
    };
    bool bDeferringCloses = false;
    std::optional<FDeferredClose> DeferredClose;

    // A bunch's header, and a refreshed packet header, are built aside and then
    // copied into the send buffer: these two writers, reused for every bunch
    // and packet, instead of a pooled writer each time.
    FBitWriter BunchHeaderScratch{MaxBunchHeaderBits};
    FBitWriter PacketHeaderScratch{MaxPacketHeaderBits};

    // Acknowledged reliable copies kept for reuse (linked through Next), at most
    // MaxSpareOutBunches, their bits given back to the writer pool.
    static constexpr int32_t MaxSpareOutBunches = 64;
    FOutBunch* SpareOutBunches = nullptr;
    int32_t NumSpareOutBunches = 0;
};

} // namespace vorel
