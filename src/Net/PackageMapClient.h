#pragma once

#include "Core/BitWriter.h"
#include "Core/Object.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Net/Channels/Bunch.h"
#include "Net/NetworkGuid.h"
#include "Net/PackageMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vorel
{

class FBitReader;
class FNetGUIDCache;

// What the package map needs of its connection. The connection implements
// it; the package map never owns it.
class IPackageMapConnection
{
public:
    virtual ~IPackageMapConnection() = default;
    // The largest bunch that fits one packet, in bits.
    virtual int64_t GetMaxSingleBunchSizeBits() const = 0;
};

// An export bunch is an FOutBunch with bHasPackageMapExports: a bit 0 (no
// replication-layout export), a 32-bit export count patched when the bunch is
// finished, then the exports. The channel sends it in front of the bunch that
// referred to the paths.

// The values an actor's new-actor header carries beside its references.
struct FNewActorTransform
{
    FVector Location;
    FRotator Rotation;
    FVector Scale{1.0f, 1.0f, 1.0f};
    FVector Velocity;
};

// One connection's package map: object references as network GUIDs, the
// export of each name-stable object's path the first time this client needs
// it, the must-be-mapped GUIDs of the next bunch, the reading of references
// a client sends and the new-actor header. Used by one thread at a time.
class UPackageMapClient : public UPackageMap
{
public:
    static constexpr uint8_t ExportFlagHasPath = 1;
    static constexpr uint8_t ExportFlagNoLoad = 2;
    static constexpr uint8_t ExportFlagHasChecksum = 4;
    static constexpr int32_t MaxReadDepth = 16;
    static constexpr int32_t MaxExportsPerBunch = 2048;
    static constexpr int64_t ExportBunchHeaderBits = 33;

    UPackageMapClient() = default;
    UPackageMapClient(IPackageMapConnection* InConnection, FNetGUIDCache* InGuidCache);
    ~UPackageMapClient() override;

    UPackageMapClient(const UPackageMapClient&) = delete;
    UPackageMapClient& operator=(const UPackageMapClient&) = delete;

    void SetConnection(IPackageMapConnection* InConnection) { Connection = InConnection; }
    void SetGuidCache(FNetGUIDCache* InGuidCache) { GuidCache = InGuidCache; }
    IPackageMapConnection* GetConnection() const { return Connection; }
    FNetGUIDCache* GetGuidCache() const { return GuidCache; }

    // Writes a reference to Obj (its packed GUID) and, the first time this
    // client needs the path of a name-stable object, queues its export.
    FNetworkGUID SerializeObject(FBitWriter& Writer, UObject* Obj);
    // Whether the bits SerializeObject wrote for a reference under Guid are
    // the same whatever the connection (a plain GUID, or none, outside an
    // export): every package map of the driver then writes them alike.
    static bool WritesAlike(FNetworkGUID Guid);
    // What SerializeObject does for this client besides writing, for a
    // reference that another connection's map wrote alike (WritesAlike): the
    // must-be-mapped mark and the export of the object's path the first time
    // this client needs it. Obj's GUID is Guid in the driver's cache.
    void NoteReferenceWrittenAlike(UObject* Obj, FNetworkGUID Guid);

    bool ShouldSendFullPath(const UObject* Obj, FNetworkGUID Guid) const;

    // Reads one reference a client sent. True when a path was read. Malformed
    // input (a truncated reference, a bad name, outers nested deeper than 16)
    // sets the reader's error flag and never throws.
    static bool ReadObjectReference(FBitReader& Reader, const UPackageMapClient* PackageMap, FNetworkGUID& OutGuid,
                                    std::string& OutPath, int32_t Depth);
    bool ReadObjectReference(FBitReader& Reader, FNetworkGUID& OutGuid, std::string& OutPath, int32_t Depth) const
    {
        return ReadObjectReference(Reader, this, OutGuid, OutPath, Depth);
    }

    // Reads a reference and resolves it through the GUID cache; null when a
    // path was read, the reader is in error or the GUID is unknown.
    static UObject* ReadObjectRef(FBitReader& Reader, const UPackageMapClient* PackageMap, FNetworkGUID& OutGuid,
                                  std::string& OutPath);
    UObject* ReadObjectRef(FBitReader& Reader, FNetworkGUID& OutGuid, std::string& OutPath) const
    {
        return ReadObjectRef(Reader, this, OutGuid, OutPath);
    }

    static std::string FullPathOf(const UObject* Obj);
    // An object's path: the asset registry's, else its own outer chain (the
    // registry never holds map actors, whose outer chain names them).
    static std::string ObjectPathOf(const UObject& Object);

    // The header at the start of an actor channel's open bunch. Returns the
    // actor's GUID for the channel to keep. A dynamic actor is followed by
    // its archetype, the default object of its class (none without a class),
    // and its transform.
    FNetworkGUID SerializeNewActor(FBitWriter& Writer, UObject* Actor, const FNewActorTransform& Transform);

    bool ExportNetGUID(FNetworkGUID Guid, UObject* Obj, std::string_view PathName, UObject* ObjOuter);
    void ExportNetGUIDHeader();
    static void PatchExportBunchHeaderCount(FOutBunch& Bunch, int32_t Count);
    void VerifyExportBunchHeader(const FOutBunch& Bunch, int32_t Count) const;
    // Moves the pending export bunches (finishing the current one) to the end
    // of Outgoing, which owns them from then on. Called before every bunch is
    // sent; returns how many were added.
    size_t AppendExportBunches(FOutgoingBunchList& Outgoing);

    const std::vector<FNetworkGUID>& GetMustBeMappedGuids() const { return MustBeMappedGuids; }
    void ClearMustBeMappedGuids() { MustBeMappedGuids.clear(); }
    bool HasExported(FNetworkGUID Guid) const { return ExportedGuids.contains(Guid.Value); }
    const FOutBunch* GetCurrentExportBunch() const { return CurrentExportBunch.get(); }
    int32_t GetExportNetGUIDCount() const { return ExportNetGUIDCount; }
    size_t NumPendingExportBunches() const { return ExportBunches.size(); }

    // Whether the calling thread is writing an export right now.
    static bool IsExporting();

private:
    void InternalWriteObject(FBitWriter& Writer, FNetworkGUID Guid, UObject* Obj, std::string_view PathName,
                             UObject* ObjOuter);
    void AddMustBeMapped(FNetworkGUID Guid);
    // The must-be-mapped mark of a reference about to be written, whose
    // object the client can load (bCanLoad) or not.
    void NoteMustBeMapped(FNetworkGUID Guid, bool bCanLoad);
    static void WriteNewActorTail(FBitWriter& Writer, const FNewActorTransform& Transform);
    int64_t MaxBunchBits() const;

    IPackageMapConnection* Connection = nullptr;
    FNetGUIDCache* GuidCache = nullptr;
    std::unique_ptr<FOutBunch> CurrentExportBunch;
    int32_t ExportNetGUIDCount = 0;
    std::vector<FNetworkGUID> CurrentExportNetGuids;
    std::vector<std::unique_ptr<FOutBunch>> ExportBunches;
    std::unordered_set<uint32_t> ExportedGuids;
    std::vector<FNetworkGUID> MustBeMappedGuids;
};

} // namespace vorel
