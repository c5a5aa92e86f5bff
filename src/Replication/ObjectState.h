#pragma once

#include "Core/Object.h"
#include "Replication/RepValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vorel
{

class FRepLayout;
struct FCandidates;

// What every connection and thread shares of one replicated object in the
// skip-unchanged comparison: the object's values of the current frame for
// the commands any connection has asked about, and the frames they were
// evaluated and last changed in. Kept in the object's replication slot.
//
// Values and Tracked are written only under Lock. The lists and frames are
// published with release stores after the values they describe, so a thread
// that sees EvaluatedFrame at its frame and its record in SeenCandidates
// reads Values without the lock. Published lists are never changed: a longer
// list replaces the shorter one, which stays alive with the state because a
// reader may still walk it.
class FObjectState final : public FObjectReplicationState
{
public:
    FObjectState(const FRepLayout& InLayout, std::unique_ptr<FObjectReplicationState> InPrevious);

    const FRepLayout* Layout;
    uint64_t LayoutId;
    std::mutex Lock;
    std::vector<FRepValue> Values;
    std::vector<uint8_t> Tracked;
    // Per command: the frame its tracked value last changed or began to be
    // tracked (-1 untracked). Written and read like Values.
    std::vector<int32_t> ValueChangedFrame;
    // The tracked commands whose values changed when the state was last
    // re-evaluated (at EvaluatedFrame), ascending, and the frame of the
    // evaluation before that one: a shadow in step at or after that frame
    // differs at most in these. Written and read like Values.
    std::vector<int32_t> ChangedIndices;
    int32_t PreviousEvaluatedFrame = -1;
    std::atomic<int32_t> EvaluatedFrame{-1};
    std::atomic<int32_t> ChangedFrame{-1};

    const std::vector<int32_t>& TrackedIndices() const { return *PublishedTracked.load(std::memory_order_acquire); }
    bool HasSeen(const FCandidates* Candidates) const;

    // Under Lock: publish a longer list.
    void PublishTracked(std::vector<int32_t> Indices);
    void PublishSeen(const FCandidates* Candidates);

private:
    std::vector<std::unique_ptr<const std::vector<int32_t>>> TrackedLists;
    std::vector<std::unique_ptr<const std::vector<const FCandidates*>>> SeenLists;
    std::atomic<const std::vector<int32_t>*> PublishedTracked{nullptr};
    std::atomic<const std::vector<const FCandidates*>*> PublishedSeen{nullptr};
    // The state this one replaced (another layout): a thread of the same pass
    // may still read it.
    std::unique_ptr<FObjectReplicationState> Previous;
};

} // namespace vorel
