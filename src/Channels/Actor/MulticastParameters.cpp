#include "Channels/Actor/MulticastParameters.h"

#include "Core/BitWriter.h"
#include "Net/PackageMapClient.h"

#include <array>
#include <vector>

namespace vorel
{

namespace
{

struct FKeptPayload
{
    const UObject* Object = nullptr;
    const FFieldNetCache* Field = nullptr;
    const FClassNetCache* Cache = nullptr;
    const FNetGUIDCache* GuidCache = nullptr;
    std::vector<uint8_t> Bytes;
    int64_t NumBits = 0;
    std::vector<FRepReferenceRecord::FEntry> References;
};

// A multicast sends one RPC or a few: the last few kept.
constexpr size_t MaxKept = 4;

struct FThreadMulticast
{
    int32_t Depth = 0;
    std::array<FKeptPayload, MaxKept> Kept;
    size_t NumKept = 0;
    size_t NextReplaced = 0;
    int64_t Taken = 0;

    FKeptPayload* Find(const UObject* Object, const FFieldNetCache& Field, const FClassNetCache& Cache,
                       const FNetGUIDCache* GuidCache)
    {
        for (size_t Index = 0; Index < NumKept; ++Index)
        {
            FKeptPayload& Each = Kept[Index];
            if (Each.Object == Object && Each.Field == &Field && Each.Cache == &Cache && Each.GuidCache == GuidCache)
                return &Each;
        }
        return nullptr;
    }
};

thread_local FThreadMulticast GThreadMulticast;

} // namespace

FMulticastParameters::FMulticastParameters()
{
    ++GThreadMulticast.Depth;
    GThreadMulticast.NumKept = 0;
}

FMulticastParameters::~FMulticastParameters()
{
    // The enclosing scope's values may not be this one's: nothing kept
    // here or there carries over.
    --GThreadMulticast.Depth;
    GThreadMulticast.NumKept = 0;
}

bool FMulticastParameters::IsOpen() { return GThreadMulticast.Depth > 0; }

int64_t FMulticastParameters::NumTaken() { return GThreadMulticast.Taken; }

bool FMulticastParameters::TakeKept(const UObject* Object, const FFieldNetCache& Field, const FClassNetCache& Cache,
                                    UPackageMapClient& PackageMap, FBitWriter& Payload)
{
    FThreadMulticast& Thread = GThreadMulticast;
    const FKeptPayload* Found = Thread.Find(Object, Field, Cache, PackageMap.GetGuidCache());
    if (Found == nullptr) return false;
    for (const FRepReferenceRecord::FEntry& Reference : Found->References)
        PackageMap.NoteReferenceWrittenAlike(Reference.Object, Reference.Guid);
    Payload.SerializeBits(Found->Bytes.data(), Found->NumBits);
    ++Thread.Taken;
    return true;
}

void FMulticastParameters::Keep(const UObject* Object, const FFieldNetCache& Field, const FClassNetCache& Cache,
                                const UPackageMapClient& PackageMap, const FBitWriter& Payload,
                                const FRepReferenceRecord& Record)
{
    FThreadMulticast& Thread = GThreadMulticast;
    if (!Record.bAlike || Payload.IsError) return;
    FKeptPayload* Slot = Thread.Find(Object, Field, Cache, PackageMap.GetGuidCache());
    if (Slot == nullptr)
    {
        Slot = &Thread.Kept[Thread.NumKept < MaxKept ? Thread.NumKept++ : Thread.NextReplaced++];
        if (Thread.NextReplaced == MaxKept) Thread.NextReplaced = 0;
    }
    Slot->Object = Object;
    Slot->Field = &Field;
    Slot->Cache = &Cache;
    Slot->GuidCache = PackageMap.GetGuidCache();
    Slot->Bytes.assign(Payload.GetData(), Payload.GetData() + Payload.GetNumBytes());
    Slot->NumBits = Payload.GetNumBits();
    Slot->References.assign(Record.Entries.begin(), Record.Entries.end());
}

} // namespace vorel
