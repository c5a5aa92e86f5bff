#pragma once

#include "Core/Name.h"
#include "Core/Object.h"
#include "Core/WeakObjectPtr.h"
#include "Net/ConcurrentMap.h"
#include "Net/NetworkGuid.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vorel
{

class RErederIzuravi;

// What the cache keeps per assigned GUID: the object and what an export of
// its path needs (its outer's GUID and its name).
struct FNetGuidCacheObject
{
    // Weak: a GUID outlives its object until the sweep of destroyed objects
    // takes its entry, and a destroyed object must resolve to nothing rather
    // than to freed memory.
    TWeakObjectPtr<UObject> Object;
    FNetworkGUID OuterGUID;
    FName PathName;
    bool bNoLoad = false;

    bool operator==(const FNetGuidCacheObject& Other) const = default;
    std::string ToString() const;
};

// The driver's map between objects and network GUIDs, shared by all its
// connections and by the replication workers. Lookups go through concurrent
// maps without the cache lock; assignment and registration run under one
// re-entrant lock (registering an object assigns its outers while holding
// it), with a second lookup inside so that an object gets one GUID even when
// two threads ask at the same moment. A job of a parallel replication pass
// assigns only in its turn (FNamingOrder), so the numbers do not depend on
// how the threads interleave.
class FNetGUIDCache
{
public:
    // NET_ASYNC_LOAD is a process setting that never changes once read, so
    // the cache reads it once from the settings it is made with.
    FNetGUIDCache();
    explicit FNetGUIDCache(const RErederIzuravi& Settings);

    FNetGUIDCache(const FNetGUIDCache&) = delete;
    FNetGUIDCache& operator=(const FNetGUIDCache&) = delete;

    FNetworkGUID GetOrAssignNetGUID(UObject* Obj);
    // The GUID already assigned to Obj, or 0; never assigns.
    FNetworkGUID GetNetGUID(const UObject* Obj) const;
    // The live object of the GUID's entry, or null.
    UObject* GetObjectFromNetGUID(FNetworkGUID Guid) const;

    bool SupportsObject(const UObject* Obj) const;
    bool CanClientLoadObject(const UObject* Obj, FNetworkGUID Guid) const;
    bool IsGUIDNoLoad(FNetworkGUID Guid) const;
    bool ShouldAsyncLoad() const { return bShouldAsyncLoad; }

    FNetworkGUID AssignNewNetGUID_Server(UObject* Obj);
    void RegisterNetGUID_Server(FNetworkGUID Guid, UObject* Obj);

    // A copy of the entry of Guid, if any.
    std::optional<FNetGuidCacheObject> FindEntry(FNetworkGUID Guid) const;

    // Under the lock: the export of Guid wrote PathName under OuterGUID.
    void UpdateExportedPath(FNetworkGUID Guid, const FName& PathName, FNetworkGUID OuterGUID);

    std::recursive_mutex& GetLock() const { return Lock; }
    size_t NumEntries() const { return ObjectLookup.Size(); }

    // Entries of destroyed objects. A GUID is never handed out again, and what a
    // connection keeps of a destroyed object's GUID (a closing channel, bunches
    // waiting for their acknowledgement) is the number itself, so the entry only
    // answers "no object" from then on: it goes, or every visit of a player to a
    // long-running world would leave its controller, pawn, player state and their
    // components behind here. Objects die without telling the cache, so the owner
    // notes that some did (a network actor left, a connection was cleaned up) and
    // calls SweepDestroyedStep once per tick: each call walks one shard of both
    // maps, so the work per tick stays a small, fixed share of the cache, and a
    // full round over every shard follows each note.
    void NoteObjectsDestroyed() { bSweepWanted.store(true, std::memory_order_relaxed); }
    void SweepDestroyedStep();

private:
    struct FObjectKey
    {
        TWeakObjectPtr<UObject> Weak; // tells a live object from a new one at a reused address
        FNetworkGUID Guid;
    };
    struct FPointerHash
    {
        size_t operator()(const UObject* Obj) const noexcept { return reinterpret_cast<size_t>(Obj) >> 4; }
    };

    // The live GUID of Obj, or 0.
    FNetworkGUID FindLive(const UObject* Obj) const;

    TConcurrentMap<FNetworkGUID, FNetGuidCacheObject> ObjectLookup;
    TConcurrentMap<const UObject*, FObjectKey, FPointerHash> NetGUIDLookup;
    mutable std::recursive_mutex Lock;
    std::array<uint32_t, 2> Counters{}; // [0] dynamic, [1] static
    std::atomic<bool> bSweepWanted{false};
    bool bSweeping = false;
    size_t NextSweepShard = 0;
    bool bShouldAsyncLoad = true;
};

} // namespace vorel
