#include "Net/NetGuidCache.h"

#include "Core/ErederIzuravi.h"
#include "Net/NamingOrder.h"
#include "Net/NetSettings.h"
#include "Net/ObjectNet.h"

#include <fmt/format.h>

namespace vorel
{

std::string FNetGuidCacheObject::ToString() const
{
    const UObject* Obj = Object.Get();
    return fmt::format("FNetGuidCacheObject {{ Object = {}, OuterGUID = {}, PathName = {}, bNoLoad = {} }}",
                       Obj ? ObjectNet::NameOf(Obj).ToString() : std::string("null"), OuterGUID.Value,
                       PathName.ToString(), bNoLoad);
}

FNetGUIDCache::FNetGUIDCache() : FNetGUIDCache(ZIvorevIzozuzo::Options()) {}

FNetGUIDCache::FNetGUIDCache(const RErederIzuravi& Settings)
    : bShouldAsyncLoad(Settings[NetSettings::AsyncLoad])
{
}

FNetworkGUID FNetGUIDCache::FindLive(const UObject* Obj) const
{
    FNetworkGUID Found;
    NetGUIDLookup.Visit(Obj, [&](const FObjectKey& Key) {
        if (Key.Weak.Get() == Obj) Found = Key.Guid;
    });
    return Found;
}

FNetworkGUID FNetGUIDCache::GetOrAssignNetGUID(UObject* Obj)
{
    if (!Obj || !SupportsObject(Obj)) return FNetworkGUID();

    if (const FNetworkGUID Found = FindLive(Obj); Found.IsValid()) return Found;

    // A job of a parallel pass names objects in its connection's turn, so
    // the numbers come out as the tick thread alone would give them. Before
    // the lock: an earlier job may need it to name its own.
    FNamingOrder::WaitForTurn();
    std::lock_guard Guard(Lock);
    // Another thread may have assigned it while this one waited.
    if (const FNetworkGUID Found = FindLive(Obj); Found.IsValid()) return Found;
    return AssignNewNetGUID_Server(Obj);
}

FNetworkGUID FNetGUIDCache::GetNetGUID(const UObject* Obj) const
{
    if (!Obj) return FNetworkGUID();
    return FindLive(Obj);
}

UObject* FNetGUIDCache::GetObjectFromNetGUID(FNetworkGUID Guid) const
{
    UObject* Obj = nullptr;
    ObjectLookup.Visit(Guid, [&](const FNetGuidCacheObject& Entry) { Obj = Entry.Object.Get(); });
    return Obj;
}

bool FNetGUIDCache::SupportsObject(const UObject* Obj) const
{
    if (!Obj) return true;
    if (GetNetGUID(Obj).IsValid()) return true;
    if (ObjectNet::IsFullNameStableForNetworking(Obj)) return true;
    return ObjectNet::IsSupportedForNetworking(Obj);
}

bool FNetGUIDCache::CanClientLoadObject(const UObject* Obj, FNetworkGUID Guid) const
{
    if (!Guid.IsValid() || Guid.IsDynamic()) return false;
    if (!Obj) return !IsGUIDNoLoad(Guid);
    return true;
}

bool FNetGUIDCache::IsGUIDNoLoad(FNetworkGUID Guid) const
{
    bool bNoLoad = false;
    ObjectLookup.Visit(Guid, [&](const FNetGuidCacheObject& Entry) { bNoLoad = Entry.bNoLoad; });
    return bNoLoad;
}

FNetworkGUID FNetGUIDCache::AssignNewNetGUID_Server(UObject* Obj)
{
    std::lock_guard Guard(Lock); // re-entrant: the caller may already hold it
    const bool bIsStatic = ObjectNet::IsFullNameStableForNetworking(Obj);
    uint32_t& Counter = Counters[bIsStatic ? 1 : 0];
    ++Counter;
    const FNetworkGUID Guid = FNetworkGUID::Make(Counter, bIsStatic);
    RegisterNetGUID_Server(Guid, Obj);
    return Guid;
}

void FNetGUIDCache::RegisterNetGUID_Server(FNetworkGUID Guid, UObject* Obj)
{
    std::lock_guard Guard(Lock);
    FNetGuidCacheObject Entry;
    Entry.Object = TWeakObjectPtr<UObject>(Obj);
    // Assigns GUIDs along the outer chain as needed, outermost registered first.
    Entry.OuterGUID = GetOrAssignNetGUID(ObjectNet::OuterOf(Obj));
    Entry.PathName = ObjectNet::NameOf(Obj);
    Entry.bNoLoad = !CanClientLoadObject(Obj, Guid);

    ObjectLookup.Set(Guid, std::move(Entry));
    NetGUIDLookup.Set(Obj, FObjectKey{TWeakObjectPtr<UObject>(Obj), Guid});
}

void FNetGUIDCache::SweepDestroyedStep()
{
    if (!bSweeping)
    {
        if (!bSweepWanted.load(std::memory_order_relaxed)) return;
        bSweepWanted.store(false, std::memory_order_relaxed);
        // A note that comes during this round asks for the next one.
        bSweeping = true;
        NextSweepShard = 0;
    }
    {
        std::lock_guard Guard(Lock);
        ObjectLookup.EraseIfInShard(NextSweepShard, [](const FNetworkGUID&, const FNetGuidCacheObject& Entry) {
            return Entry.Object.IsStale();
        });
        // A key is the address of an object that may be gone (a new object at the
        // same address replaces the pair when it gets its own GUID).
        NetGUIDLookup.EraseIfInShard(NextSweepShard,
                                     [](const UObject*, const FObjectKey& Key) { return Key.Weak.IsStale(); });
    }
    static_assert(decltype(ObjectLookup)::NumShards == decltype(NetGUIDLookup)::NumShards);
    if (++NextSweepShard == decltype(ObjectLookup)::NumShards) bSweeping = false;
}

std::optional<FNetGuidCacheObject> FNetGUIDCache::FindEntry(FNetworkGUID Guid) const
{
    return ObjectLookup.Find(Guid);
}

void FNetGUIDCache::UpdateExportedPath(FNetworkGUID Guid, const FName& PathName, FNetworkGUID OuterGUID)
{
    std::lock_guard Guard(Lock);
    ObjectLookup.Modify(Guid, [&](FNetGuidCacheObject& Entry) {
        Entry.PathName = PathName;
        Entry.OuterGUID = OuterGUID;
    });
}

} // namespace vorel
