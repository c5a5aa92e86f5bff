#include "Replication/ObjectState.h"

#include "Replication/RepCandidates.h"
#include "Replication/RepLayout.h"
#include "World/Actor.h"

#include <algorithm>

namespace vorel
{
namespace
{
std::atomic<uint64_t> GObjectStateIds{0};
} // namespace

FObjectState::FObjectState(const FRepLayout& InLayout, const AActor* InActor,
                           std::unique_ptr<FObjectReplicationState> InPrevious)
    : LayoutId(InLayout.Id()), Layout(&InLayout), Id(GObjectStateIds.fetch_add(1, std::memory_order_relaxed) + 1),
      Actor(InActor), Values(InLayout.Cmds.size()), Tracked(InLayout.Cmds.size(), 0),
      ValueChangedFrame(InLayout.Cmds.size(), -1), TrackedPosition(InLayout.Cmds.size(), -1),
      Previous(std::move(InPrevious))
{
    TrackedLists.push_back(std::make_unique<const std::vector<int32_t>>());
    SeenLists.push_back(std::make_unique<const std::vector<const FCandidates*>>());
    PublishedTracked.store(TrackedLists.back().get(), std::memory_order_release);
    PublishedSeen.store(SeenLists.back().get(), std::memory_order_release);
}

FObjectState::~FObjectState()
{
    ReleaseRetiredSnapshots();
    FObjectSnapshot::Release(Current.load(std::memory_order_relaxed));
}

void FObjectState::PublishSnapshot(int32_t Frame, const FCandidates* Adding)
{
    FObjectSnapshot* Snapshot = FObjectSnapshot::Make(Id, LayoutId, Frame, ++SnapshotGeneration);
    const std::vector<int32_t>& Indices = TrackedIndices();
    Snapshot->Indices.assign(Indices.begin(), Indices.end());
    // A refilled snapshot keeps its values' buffers where it can.
    if (Snapshot->Values.size() < Indices.size()) Snapshot->Values.resize(Indices.size());
    for (size_t Position = 0; Position < Indices.size(); ++Position)
        Snapshot->Values[Position].AssignFrom(Values[size_t(Indices[Position])]);
    uint64_t Covered = SeenMask.load(std::memory_order_relaxed);
    if (Adding != nullptr && Adding->Ordinal < 64) Covered |= uint64_t(1) << Adding->Ordinal;
    Snapshot->SetCovered(Covered);
    if (const FObjectSnapshot* Replaced = Current.load(std::memory_order_relaxed)) RetiredSnapshots.push_back(Replaced);
    Current.store(Snapshot, std::memory_order_release);
}

void FObjectState::PublishFrames() const
{
    if (Actor == nullptr || Actor->NetChangeFrames == nullptr) return;
    Actor->NetChangeFrames->store(PackFrames(EvaluatedFrame.load(std::memory_order_relaxed),
                                             ChangedFrame.load(std::memory_order_relaxed)),
                                  std::memory_order_release);
}

void FObjectState::ReleaseRetiredSnapshots()
{
    for (const FObjectSnapshot* Snapshot : RetiredSnapshots) FObjectSnapshot::Release(Snapshot);
    RetiredSnapshots.clear();
}

bool FObjectState::HasSeenListed(const FCandidates& Candidates) const
{
    const std::vector<const FCandidates*>& Seen = *PublishedSeen.load(std::memory_order_acquire);
    return std::find(Seen.begin(), Seen.end(), &Candidates) != Seen.end();
}

void FObjectState::PublishTracked(std::vector<int32_t> Indices)
{
    TrackedLists.push_back(std::make_unique<const std::vector<int32_t>>(std::move(Indices)));
    PublishedTracked.store(TrackedLists.back().get(), std::memory_order_release);
}

void FObjectState::PublishSeen(const FCandidates& Candidates)
{
    if (Candidates.Ordinal < 64)
    {
        SeenMask.store(SeenMask.load(std::memory_order_relaxed) | uint64_t(1) << Candidates.Ordinal,
                       std::memory_order_release);
        return;
    }
    std::vector<const FCandidates*> Seen = *PublishedSeen.load(std::memory_order_relaxed);
    Seen.push_back(&Candidates);
    SeenLists.push_back(std::make_unique<const std::vector<const FCandidates*>>(std::move(Seen)));
    PublishedSeen.store(SeenLists.back().get(), std::memory_order_release);
}

void FObjectState::CommitChangeRecord(int32_t Frame, int32_t Num)
{
    HistoryNewest = (HistoryNewest + 1) % ChangeHistoryDepth;
    FChangeRecord& Record = History[size_t(HistoryNewest)];
    if (HistoryCount == ChangeHistoryDepth)
        HistoryHorizon = Record.Frame;
    else
        ++HistoryCount;
    Record.Frame = Frame;
    Record.Num = Num;
}

} // namespace vorel
