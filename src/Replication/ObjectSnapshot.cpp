#include "Replication/ObjectSnapshot.h"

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

void FObjectSnapshot::Release(const FObjectSnapshot* Snapshot)
{
    if (Snapshot == nullptr) return;
    // The acquire half makes every reader's last use happen before the reuse.
    if (Snapshot->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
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
