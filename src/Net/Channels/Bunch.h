#pragma once

#include "Core/BitReader.h"
#include "Core/BitWriter.h"
#include "Core/Name.h"
#include "Net/NetworkGuid.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel
{

class UChannel;
class UNetConnection;
class UPackageMapClient;

// The first and last packet ids that carried a bunch (a split bunch spans several
// packets); -1 in both when nothing was sent.
struct FPacketIdRange
{
    int32_t First = -1;
    int32_t Last = -1;

    bool IsSet() const { return First != -1 && Last != -1; }
    bool InRange(int32_t PacketId) const { return First <= PacketId && PacketId <= Last; }

    bool operator==(const FPacketIdRange&) const = default;
    std::string ToString() const;
};

// Why a channel was closed; travels in the bunch header as an integer below 15.
enum class EChannelCloseReason : int32_t
{
    Destroyed = 0,
    Dormancy = 1,
    LevelUnloaded = 2,
    Relevancy = 3,
    TearOff = 4,
};
inline constexpr uint32_t MaxCloseReasonOnWire = 15;
std::string ToString(EChannelCloseReason Reason);

// How a channel came to exist. Only the "opened locally" bit is ever read.
enum class EChannelCreateFlags : uint32_t
{
    None = 0,
    OpenedRemotely = 1,
    OpenedLocally = 2,
};

// The bunch header fields that a received and a sent bunch share.
struct FBunchHeader
{
    int32_t PacketId = 0;
    int32_t ChIndex = 0;
    int32_t ChType = 0;
    FName ChName;
    int32_t ChSequence = 0;
    EChannelCloseReason CloseReason = EChannelCloseReason::Destroyed;
    bool bOpen = false;
    bool bClose = false;
    bool bDormant = false;
    bool bIsReplicationPaused = false;
    bool bReliable = false;
    bool bPartial = false;
    bool bPartialInitial = false;
    bool bPartialFinal = false;
    bool bHasPackageMapExports = false;
    bool bHasMustBeMappedGUIDs = false;
};

// One received bunch: a reader over its data bits with the header beside it.
class FInBunch : public FBitReader, public FBunchHeader
{
public:
    // A reader over Data (CountBits bits) stamped with the connection's package map
    // and network versions.
    FInBunch(UNetConnection& InConnection, const uint8_t* Data, int64_t CountBits);

    // Copies the header; with bCopyData the copy takes the unread rest of Other
    // (Other's read position moves to its end), otherwise its data is empty.
    FInBunch(FInBunch& Other, bool bCopyData);

    FInBunch(const FInBunch&) = delete;
    FInBunch& operator=(const FInBunch&) = delete;

    // An empty bunch of the connection (the receive path reads its header, then
    // gives it its data bits).
    explicit FInBunch(UNetConnection& InConnection);

    // The connection's package map (null before it has one).
    UPackageMapClient* PackageMap = nullptr;
    // Next in a channel's queue of bunches that arrived ahead of a missing one.
    FInBunch* Next = nullptr;
    UNetConnection* Connection = nullptr;

    std::string ToString() const;
};

// One bunch being sent: a growable pooled writer with the header beside it.
class FOutBunch : public FBitWriter, public FBunchHeader
{
public:
    // A bunch of Channel, sized for one packet. Starts in error when the channel
    // already holds 255 unacknowledged reliable bunches (256 for a close bunch),
    // so that it can never be sent.
    FOutBunch(UChannel& InChannel, bool bInClose);

    // An export bunch of the package map: no channel, every header field clear. The
    // package map fills its exports without growth, so that a full bunch shows as
    // an error instead of outgrowing a packet.
    FOutBunch(UPackageMapClient* InPackageMap, int64_t MaxBits, bool bAllowResize = true);

    // A full copy of the written bits and the header; ExportNetGUIDs starts empty.
    explicit FOutBunch(const FOutBunch& Other);
    FOutBunch& operator=(const FOutBunch&) = delete;

    // Makes this (spare) bunch what the copy constructor would make of Other,
    // reusing the object: its bits come from the thread's writer pool.
    void CopyFrom(const FOutBunch& Other);
    // Makes this bunch what FOutBunch(Channel, bClose) would make, reusing
    // the object and its buffer.
    void ReuseFor(UChannel& InChannel, bool bInClose);

    UPackageMapClient* PackageMap = nullptr;
    UChannel* Channel = nullptr;
    // Next in a channel's list of unacknowledged reliable bunches.
    FOutBunch* Next = nullptr;
    // The packet that carried the bunch was acknowledged.
    bool ReceivedAck = false;
    // Driver time when the bunch was last written into a packet.
    float SendTime = 0.0f;
    // The GUIDs exported in an export bunch.
    std::vector<FNetworkGUID> ExportNetGUIDs;

    std::string ToString() const;

private:
    // The header fields and error state a bunch of the channel starts with.
    void StartOnChannel(UChannel& InChannel, bool bInClose);
};

// The bunches of one send: export bunches, then the bunch or its pieces. The
// pieces and export bunches are owned by the list and disposed with it; the
// caller's own bunch is only pointed to.
struct FOutgoingBunch
{
    FOutBunch* Bunch = nullptr;
    std::unique_ptr<FOutBunch> Owned;

    static FOutgoingBunch Borrow(FOutBunch& Bunch) { return FOutgoingBunch{&Bunch, nullptr}; }
    static FOutgoingBunch Own(std::unique_ptr<FOutBunch> Bunch)
    {
        FOutBunch* Raw = Bunch.get();
        return FOutgoingBunch{Raw, std::move(Bunch)};
    }
};
using FOutgoingBunchList = boost::container::small_vector<FOutgoingBunch, 4>;

// Bytes, and the written bits of a bunch, as upper-case hexadecimal (diagnostics).
std::string HexOf(const uint8_t* Data, int64_t Count);
std::string HexOf(const FOutBunch& Bunch);

// A received or sent bunch whose bits, in whole bytes, exceed 64 KiB.
inline constexpr int64_t MaxBunchBytes = 65536;

} // namespace vorel
