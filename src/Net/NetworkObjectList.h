#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vorel
{

class AActor;

// The actors of one driver that replicate: a set by identity whose walk order
// is the order of insertion, where a new actor takes the place of the one
// removed last (so the order of a long match stays stable without
// compaction). An actor leaves the set when it is destroyed or torn off,
// before its memory can go, so the pointers here never dangle.
class FNetworkObjectList
{
public:
    // True when the actor was not in the set yet.
    bool Add(AActor* Actor);
    // True when the actor was in the set.
    bool Remove(AActor* Actor);
    bool Contains(const AActor* Actor) const { return Slots.contains(Actor); }
    size_t Num() const { return Slots.size(); }
    // Moves on every actor added, and only then: the walk order of the actors
    // still in the set changes only when one is added, so a list a caller
    // filtered from a walk stays in order until this moves.
    uint64_t Additions() const { return AddCount; }

    // Replaces Out with the set's actors in walk order.
    void Snapshot(std::vector<AActor*>& Out) const;

    template <typename FVisit>
    void ForEach(FVisit&& Visit) const
    {
        for (AActor* Actor : Ordered)
            if (Actor != nullptr) Visit(*Actor);
    }

private:
    // Walk order; a removed actor leaves a hole that the next insertion fills.
    std::vector<AActor*> Ordered;
    std::vector<int32_t> FreeSlots;
    std::unordered_map<const AActor*, int32_t> Slots;
    uint64_t AddCount = 0;
};

} // namespace vorel
