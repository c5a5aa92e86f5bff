#pragma once

#include "Replication/RepValue.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vorel
{

// An object's tracked values as they were in one shared frame, kept for the
// shadows that are in step with that frame. A shadow in step holds a
// reference to the snapshot instead of its own copy of every value (see
// FRepShadow's by-reference mode): the viewers of a pawn that moves every
// pass move their shadows forward by swapping one pointer, not by writing a
// value per changed property into memory only they use.
//
// Immutable once published, except for the coverage bits, which only grow.
// Counted references: the object's state holds one while the snapshot is its
// newest (and until the pass after it was replaced), each shadow that refers
// to it one more; the last release frees it. A snapshot does not point back
// into the object or its state, so a shadow may outlive both.
//
// Inside a pass the count is not touched per shadow: every viewer thread
// would write the same line once per viewer of the object. A thread inside
// an FSnapshotReferenceBatch sums its own changes per snapshot and applies
// each sum once when the batch ends (see there).
class FObjectSnapshot
{
public:
    FObjectSnapshot(const FObjectSnapshot&) = delete;
    FObjectSnapshot& operator=(const FObjectSnapshot&) = delete;

    // A snapshot with one reference, to be filled and published. Freed
    // snapshots are kept per thread and refilled, so that a steady pass
    // allocates nothing: their value buffers have grown already.
    static FObjectSnapshot* Make(uint64_t InStateId, uint64_t InLayoutId, int32_t InFrame, uint32_t InGeneration);

    // The object state it was taken of (FObjectState::Id) and its layout.
    uint64_t StateId = 0;
    uint64_t LayoutId = 0;
    // The shared frame its values are of.
    int32_t Frame = -1;
    // Counts the state's snapshots: how far a shadow lags behind the newest.
    uint32_t Generation = 0;

    // The tracked commands in the order they were tracked (the state's
    // order, so a command keeps its position in every later snapshot), and
    // their values.
    std::vector<int32_t> Indices;
    std::vector<FRepValue> Values;

    // Bit N: every value the candidate record of ordinal N compares is here.
    bool Covers(int32_t Ordinal) const
    {
        return Ordinal < 64 && (Covered.load(std::memory_order_acquire) >> Ordinal & 1) != 0;
    }
    // Under the state's lock.
    void AddCovered(int32_t Ordinal) const
    {
        if (Ordinal < 64)
            Covered.store(Covered.load(std::memory_order_relaxed) | uint64_t(1) << Ordinal, std::memory_order_release);
    }
    void SetCovered(uint64_t Mask) { Covered.store(Mask, std::memory_order_release); }
    uint64_t CoveredMask() const { return Covered.load(std::memory_order_acquire); }

    // The value of a command by its position in Indices.
    const FRepValue& ValueAtPosition(int32_t Position) const { return Values[size_t(Position)]; }

    void AddRef() const;
    // Drops one reference; the last one frees the snapshot.
    static void Release(const FObjectSnapshot* Snapshot);

    // Snapshots in use in the process (memory accounting and its tests);
    // freed ones kept for reuse are not counted.
    static int64_t NumLive();

private:
    FObjectSnapshot() = default;
    friend struct FObjectSnapshotPool;
    friend struct FPendingSnapshotReferences;

    // Adds Delta to the count; the snapshot is freed when it reaches zero.
    static void ApplyReferences(const FObjectSnapshot* Snapshot, int32_t Delta);

    mutable std::atomic<uint64_t> Covered{0};
    // On a line of its own: any thread may write it (a pass thread applying
    // its sums, a shadow let go outside a pass), and the fields above are
    // read by every comparison.
    alignas(64) mutable std::atomic<int32_t> Refs{1};
};

// While one is open on a thread, that thread's AddRef and Release calls are
// summed per snapshot and applied when the outermost one closes (or sooner,
// when the thread has touched more snapshots than its table holds): a pass
// thread that moves the shadows of fourteen connections from one snapshot of
// a pawn to the next writes the two counts once each instead of fourteen
// times, on lines every other pass thread writes too.
//
// Safe because every snapshot a shadow starts to refer to inside a pass is
// one its state still holds (the newest, or one it replaced in this frame,
// which it keeps until its first evaluation of a later frame): a held-back
// increment can never come after the count reached zero, whatever order the
// threads apply their sums in. So a batch must close before the pass of the
// next frame begins; the pass threads open one around their share.
class FSnapshotReferenceBatch
{
public:
    FSnapshotReferenceBatch();
    ~FSnapshotReferenceBatch();
    FSnapshotReferenceBatch(const FSnapshotReferenceBatch&) = delete;
    FSnapshotReferenceBatch& operator=(const FSnapshotReferenceBatch&) = delete;
};

} // namespace vorel
