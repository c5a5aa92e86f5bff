#pragma once

#include "Core/Object.h"
#include "Replication/ObjectSnapshot.h"
#include "Replication/RepCandidates.h"
#include "Replication/RepValue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vorel
{

class AActor;
class FRepLayout;
struct FCandidates;

// What every connection and thread shares of one replicated object in the
// skip-unchanged comparison: the object's values of the current frame for
// the commands any connection has asked about, and the frames they were
// evaluated and last changed in. Kept in the object's replication slot.
//
// Values and Tracked are written only under Lock. The lists, masks and
// frames are published with release stores after the values they describe,
// so a thread that sees EvaluatedFrame at its frame and its record among the
// seen ones reads Values without the lock. Published lists are never
// changed: a longer list replaces the shorter one, which stays alive with
// the state because a reader may still walk it.
class FObjectState final : public FObjectReplicationState
{
public:
    // How many of the last evaluations that changed something keep their
    // changes listed: a shadow in step at any frame since is compared in
    // those only. A channel far from the object is due every few passes, so
    // this reaches back over several of them.
    static constexpr int32_t ChangeHistoryDepth = 16;
    // How many changed commands one evaluation lists; one that changed more
    // sends the shadows in step before it to the full comparison. A moving
    // pawn changes a handful per pass. Fixed, so recording allocates nothing.
    static constexpr int32_t ChangeRecordCapacity = 8;

    // One evaluation that changed tracked values: its frame and the tracked
    // commands whose values it changed, ascending.
    struct FChangeRecord
    {
        int32_t Frame = -1;
        int32_t Num = 0;
        std::array<int32_t, ChangeRecordCapacity> Indices{};

        bool IsListed() const { return Num <= ChangeRecordCapacity; }
    };

    // How many snapshots a shadow held by reference may lag behind the
    // newest before its next comparison copies the values into the shadow
    // (and so stops holding the old snapshot alive). A pawn moving every pass
    // makes one snapshot a pass; a viewer far away is due a few times a
    // second, one that stays out of step for long falls back to its own copy.
    static constexpr uint32_t MaxSnapshotLag = 32;

    // Actor: the object when it is an actor (whose evaluations are also
    // kept in its driver's dense word, AActor::NetChangeFrames), else null.
    FObjectState(const FRepLayout& InLayout, const AActor* InActor,
                 std::unique_ptr<FObjectReplicationState> InPrevious);
    ~FObjectState() override;

    // The frames of an evaluation in one word (FNetworkObjectList keeps one
    // per actor): the frame evaluated in, high, and the last frame changed
    // in, low. All ones is the word of a state never evaluated.
    static uint64_t PackFrames(int32_t Evaluated, int32_t Changed)
    {
        return uint64_t(uint32_t(Evaluated)) << 32 | uint32_t(Changed);
    }
    static int32_t EvaluatedFrameOf(uint64_t Frames) { return int32_t(uint32_t(Frames >> 32)); }
    static int32_t ChangedFrameOf(uint64_t Frames) { return int32_t(uint32_t(Frames)); }

    // What every comparison reads first and no evaluation of a frame
    // writes, on a line of its own: every thread keeps it.
    uint64_t LayoutId;
    // Bit N: the record of ordinal N of the layout was merged into the
    // tracked set (records of higher ordinals are listed, see HasSeen).
    // Written only when a new record is merged, a few times in a state's life.
    std::atomic<uint64_t> SeenMask{0};
    const FRepLayout* Layout;
    // Unique in the process, never reused (snapshots name their state by it).
    const uint64_t Id;
    const AActor* const Actor;

    // What the first comparison of every frame writes (an evaluation), on
    // the next line: the other threads miss it once a frame.
    alignas(64) std::atomic<int32_t> EvaluatedFrame{-1};
    std::atomic<int32_t> ChangedFrame{-1};
    // The newest snapshot of the tracked values (null before the first
    // evaluation); published with release after its values.
    std::atomic<const FObjectSnapshot*> Current{nullptr};

    alignas(64) std::mutex Lock;
    std::vector<FRepValue> Values;
    std::vector<uint8_t> Tracked;
    // Per command: the frame its tracked value last changed or began to be
    // tracked (-1 untracked). Written and read like Values.
    std::vector<int32_t> ValueChangedFrame;
    // Per command: its position among the tracked indices (-1 untracked).
    // Positions never move, since the tracked list only grows at its end.
    std::vector<int32_t> TrackedPosition;
    // The snapshots' count (FObjectSnapshot::Generation of the newest).
    uint32_t SnapshotGeneration = 0;
    // False for an object only its owner's connection sees: a snapshot
    // copies every tracked value to spare the copies of many viewers, and
    // one viewer keeps its own copies of the few values that changed for less.
    bool bPublishesSnapshots = true;
    // The last evaluations that changed tracked values, a ring with the
    // newest at HistoryNewest; changes of evaluations at or before
    // HistoryHorizon have left it. A shadow in step at a frame at or after
    // HistoryHorizon differs at most in the commands listed after that frame.
    // Written and read like Values.
    std::array<FChangeRecord, ChangeHistoryDepth> History;
    int32_t HistoryNewest = ChangeHistoryDepth - 1;
    int32_t HistoryCount = 0;
    int32_t HistoryHorizon = -1;

    const std::vector<int32_t>& TrackedIndices() const { return *PublishedTracked.load(std::memory_order_acquire); }
    // Inline: every comparison asks, and the bit answers for all but a
    // layout's 65th and later records.
    bool HasSeen(const FCandidates& Candidates) const
    {
        if (Candidates.Ordinal < 64) return (SeenMask.load(std::memory_order_acquire) >> Candidates.Ordinal & 1) != 0;
        return HasSeenListed(Candidates);
    }

    // What an evaluation reads before its first value, asked for ahead of
    // it by a pass that sees the update coming: the frames, the lock with
    // the value arrays, the change ring's newest and the tracked list's word
    // (ForEvaluation), then what those point at (the list, the first values
    // and frames: ValuesForEvaluation, once the first lines are in).
    void PrefetchForEvaluation() const
    {
        __builtin_prefetch(&EvaluatedFrame);
        __builtin_prefetch(&Lock);
        __builtin_prefetch(&HistoryNewest);
        __builtin_prefetch(&PublishedTracked);
    }
    void PrefetchValuesForEvaluation() const
    {
        __builtin_prefetch(PublishedTracked.load(std::memory_order_acquire));
        __builtin_prefetch(Values.data());
        __builtin_prefetch(ValueChangedFrame.data());
    }

    // Under Lock: publish a longer list.
    void PublishTracked(std::vector<int32_t> Indices);
    void PublishSeen(const FCandidates& Candidates);
    // Under Lock, while evaluating: the record the evaluation lists its
    // changes in (the ring's oldest, still in the ring until committed), and
    // its commit once the evaluation changed Num commands (Num > 0).
    FChangeRecord& NextChangeRecord() { return History[size_t((HistoryNewest + 1) % ChangeHistoryDepth)]; }
    void CommitChangeRecord(int32_t Frame, int32_t Num);
    // Under Lock, at the end of an evaluation that changed values or grew
    // the tracked set: publishes a snapshot of the tracked values, covering
    // every record seen (and Adding, about to be). The one it replaces is
    // kept until the state's first evaluation of a later frame, since a
    // thread of this frame may still be about to take a reference to it.
    void PublishSnapshot(int32_t Frame, const FCandidates* Adding);
    // Under Lock, at the start of an evaluation of a new frame.
    void ReleaseRetiredSnapshots();
    // Under Lock, after EvaluatedFrame and ChangedFrame: the actor's dense
    // word takes them too (nothing for a state of another object).
    void PublishFrames() const;

private:
    bool HasSeenListed(const FCandidates& Candidates) const;

    std::vector<std::unique_ptr<const std::vector<int32_t>>> TrackedLists;
    std::vector<std::unique_ptr<const std::vector<const FCandidates*>>> SeenLists;
    std::atomic<const std::vector<int32_t>*> PublishedTracked{nullptr};
    std::atomic<const std::vector<const FCandidates*>*> PublishedSeen{nullptr};
    std::vector<const FObjectSnapshot*> RetiredSnapshots;
    // The state this one replaced (another layout): a thread of the same pass
    // may still read it.
    std::unique_ptr<FObjectReplicationState> Previous;
};

} // namespace vorel
