#pragma once

#include "Core/BitWriter.h"
#include "Core/Object.h"
#include "Core/Class.h"
#include "Core/Log.h"
#include "Core/NetDebugLog.h"
#include "Net/Channels/Bunch.h"
#include "Replication/RepChangeList.h"
#include "Replication/RepWriter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vorel
{

class AActor;
class FClassNetCache;
class UNetConnection;
class UPackageMapClient;

// The pieces every sender of the actor channel shares: a payload writer
// with its package map, the raw value forms, the change lists comparisons
// fill and the class names log lines print. For the channel's files and the
// component-block rows of the features.
struct FNetCacheActorFacts;

namespace ActorChannelWriters
{

// A growable payload whose buffer is rented from the calling thread's pool,
// writing references through the connection's package map.
struct FPayload
{
    FBitWriter Bits;
    FRepWriter Writer;

    FPayload(UPackageMapClient* PackageMap, int64_t InitialBits) : Bits(InitialBits, true, true), Writer(Bits, PackageMap)
    {
    }
    FPayload(const FPayload&) = delete;
    FPayload& operator=(const FPayload&) = delete;

    uint32_t NumBits() const { return uint32_t(Bits.GetNumBits()); }
    std::string Hex() const { return HexOf(Bits.GetData(), Bits.GetNumBytes()); }
};

UPackageMapClient* PackageMapOf(const UNetConnection* Connection);

// A change list for one comparison and the send after it, from the calling
// thread's spares: a pass compares tens of thousands of objects, and one
// list per thread (its slots and value buffers grown once) serves them all.
// Leases nest (the actor's changes wait while its component blocks compare
// theirs): each holds a list of its own until it ends.
class FChangeListLease
{
public:
    FChangeListLease();
    ~FChangeListLease();
    FChangeListLease(const FChangeListLease&) = delete;
    FChangeListLease& operator=(const FChangeListLease&) = delete;

    FRepChangeList& operator*() const { return *List; }
    FRepChangeList* operator->() const { return List.get(); }

private:
    std::unique_ptr<FRepChangeList> List;
};

// The replication log is wanted and someone reads it: the payload's hex and
// the name lists are only built then (a silenced log costs one load). What is
// sent while a client's datagram is handled (a confirmation, a flush) is that
// client's doing, so those lines stay within its budget of log lines.
inline bool RepLogOn() { return !Log::IsSilenced() && NetDebugLog::RepEnabled() && Log::WantsAnswerLine(); }

// 4 raw little-endian bytes.
inline void WriteUInt32(FBitWriter& Writer, uint32_t Value)
{
    uint8_t Bytes[4] = {uint8_t(Value), uint8_t(Value >> 8), uint8_t(Value >> 16), uint8_t(Value >> 24)};
    Writer.Serialize(static_cast<const void*>(Bytes), 4);
}
inline void WriteInt32(FBitWriter& Writer, int32_t Value) { WriteUInt32(Writer, uint32_t(Value)); }
inline void WriteFloat(FBitWriter& Writer, float Value) { WriteUInt32(Writer, std::bit_cast<uint32_t>(Value)); }

// Appends the written bits of Source.
inline void AppendBits(FBitWriter& Writer, const FBitWriter& Source)
{
    Writer.SerializeBits(static_cast<const void*>(Source.GetData()), Source.GetNumBits());
}

// The field frame: index below the chain's count + 1, packed bit count, bits.
void WriteFieldFrame(FBitWriter& Writer, uint32_t FieldIndex, const FClassNetCache& Cache, const FBitWriter& Field);

// The server class of an object ("APlayerState"), or "" when it has none.
std::string_view ServerClassName(const UObject* Object);

// What the net field chains need to know of the channel's actor.
FNetCacheActorFacts NetCacheFactsOf(const AActor& Actor);

} // namespace ActorChannelWriters
} // namespace vorel
