#include "Replication/ObjectSnapshot.h"

#include <array>
#include <memory>

namespace vorel
{
namespace
{
std::atomic<int64_t> GObjectSnapshotsLive{0};
} // namespace

// The calling thread's freed snapshots. A snapshot is freed by whichever
// thread drops its last reference and refilled by whichever thread
// evaluates an object next; both are the pass's threads, so the pools stay
// near the number of snapshots a pass frees. Bounded: beyond it a freed
// snapshot is deleted.
struct FObjectSnapshotPool
{
    static constexpr size_t MaxKept = 512;
    std::vector<std::unique_ptr<FObjectSnapshot>> Kept;

    // Null once the thread's pool is gone (a shadow freed while the thread
    // ends, or by a static object after main): such a snapshot is deleted.
    static FObjectSnapshotPool* Current()
    {
        if (bGone) return nullptr;
        thread_local FObjectSnapshotPool Pool;
        return &Pool;
    }
    // Room for all it keeps, so that keeping one never allocates.
    FObjectSnapshotPool() { Kept.reserve(MaxKept); }
    ~FObjectSnapshotPool() { bGone = true; }

    static inline constinit thread_local bool bGone = false;
};

FObjectSnapshot* FObjectSnapshot::Make(uint64_t InStateId, uint64_t InLayoutId, int32_t InFrame, uint32_t InGeneration)
{
    FObjectSnapshotPool* Pool = FObjectSnapshotPool::Current();
    FObjectSnapshot* Snapshot = nullptr;
    if (Pool != nullptr && !Pool->Kept.empty())
    {
        Snapshot = Pool->Kept.back().release();
        Pool->Kept.pop_back();
    }
    else
    {
        Snapshot = new FObjectSnapshot();
    }
    Snapshot->StateId = InStateId;
    Snapshot->LayoutId = InLayoutId;
    Snapshot->Frame = InFrame;
    Snapshot->Generation = InGeneration;
    Snapshot->Refs.store(1, std::memory_order_relaxed);
    Snapshot->Covered.store(0, std::memory_order_relaxed);
    GObjectSnapshotsLive.fetch_add(1, std::memory_order_relaxed);
    return Snapshot;
}

// The reference changes a thread holds back inside its batches: an open
// table keyed by the snapshot's address, with the slots in use listed so
// that applying them reads only those. Made on the thread's first batch and
// kept, so a steady pass allocates nothing.
struct FPendingSnapshotReferences
{
    static constexpr size_t Size = 4096;
    // Applied early once this many snapshots are pending, so probes stay short.
    static constexpr size_t MaxPending = Size / 2;
    struct FEntry
    {
        const FObjectSnapshot* Snapshot = nullptr;
        int32_t Delta = 0;
    };
    std::array<FEntry, Size> Entries{};
    std::array<uint16_t, MaxPending> Used{};
    size_t NumUsed = 0;
    int32_t Depth = 0;

    static inline constinit thread_local FPendingSnapshotReferences* Open = nullptr;
    static FPendingSnapshotReferences& ForThread()
    {
        thread_local std::unique_ptr<FPendingSnapshotReferences> Table = std::make_unique<FPendingSnapshotReferences>();
        return *Table;
    }

    void Add(const FObjectSnapshot* Snapshot, int32_t Delta)
    {
        size_t Slot = size_t((reinterpret_cast<uintptr_t>(Snapshot) >> 6) * 0x9E3779B97F4A7C15ull >> 52) & (Size - 1);
        for (;; Slot = (Slot + 1) & (Size - 1))
        {
            FEntry& Entry = Entries[Slot];
            if (Entry.Snapshot == Snapshot)
            {
                Entry.Delta += Delta;
                return;
            }
            if (Entry.Snapshot != nullptr) continue;
            if (NumUsed == MaxPending)
            {
                ApplyAll();
                Add(Snapshot, Delta);
                return;
            }
            Entry.Snapshot = Snapshot;
            Entry.Delta = Delta;
            Used[NumUsed++] = uint16_t(Slot);
            return;
        }
    }

    void ApplyAll()
    {
        // Increments first: a snapshot this thread moved shadows to may be
        // one it also let others go from.
        for (size_t Position = 0; Position < NumUsed; ++Position)
        {
            FEntry& Entry = Entries[Used[Position]];
            if (Entry.Delta > 0) FObjectSnapshot::ApplyReferences(Entry.Snapshot, Entry.Delta);
        }
        for (size_t Position = 0; Position < NumUsed; ++Position)
        {
            FEntry& Entry = Entries[Used[Position]];
            if (Entry.Delta < 0) FObjectSnapshot::ApplyReferences(Entry.Snapshot, Entry.Delta);
            Entry = {};
        }
        NumUsed = 0;
    }
};

FSnapshotReferenceBatch::FSnapshotReferenceBatch()
{
    FPendingSnapshotReferences& Table = FPendingSnapshotReferences::ForThread();
    ++Table.Depth;
    FPendingSnapshotReferences::Open = &Table;
}

FSnapshotReferenceBatch::~FSnapshotReferenceBatch()
{
    FPendingSnapshotReferences& Table = *FPendingSnapshotReferences::Open;
    if (--Table.Depth > 0) return;
    FPendingSnapshotReferences::Open = nullptr;
    Table.ApplyAll();
}

void FObjectSnapshot::AddRef() const
{
    if (FPendingSnapshotReferences* Pending = FPendingSnapshotReferences::Open)
        Pending->Add(this, 1);
    else
        Refs.fetch_add(1, std::memory_order_relaxed);
}

void FObjectSnapshot::Release(const FObjectSnapshot* Snapshot)
{
    if (Snapshot == nullptr) return;
    if (FPendingSnapshotReferences* Pending = FPendingSnapshotReferences::Open)
        Pending->Add(Snapshot, -1);
    else
        ApplyReferences(Snapshot, -1);
}

void FObjectSnapshot::ApplyReferences(const FObjectSnapshot* Snapshot, int32_t Delta)
{
    if (Delta == 0) return;
    // The acquire half makes every reader's last use happen before the reuse.
    if (Snapshot->Refs.fetch_add(Delta, std::memory_order_acq_rel) + Delta != 0) return;
    GObjectSnapshotsLive.fetch_sub(1, std::memory_order_relaxed);
    auto* Freed = const_cast<FObjectSnapshot*>(Snapshot);
    FObjectSnapshotPool* Pool = FObjectSnapshotPool::Current();
    if (Pool != nullptr && Pool->Kept.size() < FObjectSnapshotPool::MaxKept)
        Pool->Kept.emplace_back(Freed);
    else
        delete Freed;
}

int64_t FObjectSnapshot::NumLive() { return GObjectSnapshotsLive.load(std::memory_order_relaxed); }

} // namespace vorel
