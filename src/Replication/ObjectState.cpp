#include "Replication/ObjectState.h"

#include "Replication/RepLayout.h"

#include <algorithm>

namespace vorel
{

FObjectState::FObjectState(const FRepLayout& InLayout, std::unique_ptr<FObjectReplicationState> InPrevious)
    : Layout(&InLayout), LayoutId(InLayout.Id()), Values(InLayout.Cmds.size()), Tracked(InLayout.Cmds.size(), 0),
      ValueChangedFrame(InLayout.Cmds.size(), -1), Previous(std::move(InPrevious))
{
    TrackedLists.push_back(std::make_unique<const std::vector<int32_t>>());
    SeenLists.push_back(std::make_unique<const std::vector<const FCandidates*>>());
    PublishedTracked.store(TrackedLists.back().get(), std::memory_order_release);
    PublishedSeen.store(SeenLists.back().get(), std::memory_order_release);
}

bool FObjectState::HasSeen(const FCandidates* Candidates) const
{
    const std::vector<const FCandidates*>& Seen = *PublishedSeen.load(std::memory_order_acquire);
    return std::find(Seen.begin(), Seen.end(), Candidates) != Seen.end();
}

void FObjectState::PublishTracked(std::vector<int32_t> Indices)
{
    TrackedLists.push_back(std::make_unique<const std::vector<int32_t>>(std::move(Indices)));
    PublishedTracked.store(TrackedLists.back().get(), std::memory_order_release);
}

void FObjectState::PublishSeen(const FCandidates* Candidates)
{
    std::vector<const FCandidates*> Seen = *PublishedSeen.load(std::memory_order_relaxed);
    Seen.push_back(Candidates);
    SeenLists.push_back(std::make_unique<const std::vector<const FCandidates*>>(std::move(Seen)));
    PublishedSeen.store(SeenLists.back().get(), std::memory_order_release);
}

} // namespace vorel
