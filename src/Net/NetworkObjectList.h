#pragma once

#include "Core/WeakObjectPtr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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
//
// Each place of the set also holds one word for the replication engine,
// dense and apart from the actors (ChangeFramesOf): the frames in which the
// actor's shared values were last evaluated and last changed. Every
// connection that is due to update the actor asks it, and a few hundred of
// them share a cache line where the actors' own lines are thousands. A place
// keeps its word while the set lasts and a new actor in the place starts
// from Unknown, so the words are as many as the most actors the set held at
// once.
class FNetworkObjectList
{
public:
    using FChangeFrames = std::atomic<uint64_t>;
    // The word of a place whose actor has not been evaluated yet.
    static constexpr uint64_t Unknown = ~uint64_t{0};

    FNetworkObjectList();
    ~FNetworkObjectList();
    FNetworkObjectList(const FNetworkObjectList&) = delete;
    FNetworkObjectList& operator=(const FNetworkObjectList&) = delete;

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

    // The word of the actor's place, or null when it is not in the set. It
    // stays where it is for the life of the set (words are made in chunks
    // that never move), so the replication engine may keep a pointer to it
    // while the actor is in the set.
    FChangeFrames* ChangeFramesOf(const AActor* Actor);
    // How many words the set has made.
    size_t NumChangeFrames() const { return FrameChunks.size() * ChangeFramesPerChunk; }

    // Replaces Out with the set's actors in walk order.
    void Snapshot(std::vector<AActor*>& Out) const;
    // The same, with each actor's key at its place in Keys.
    void Snapshot(std::vector<AActor*>& Out, std::vector<TWeakObjectPtr<UObject>>& Keys) const;

    // The replication layer's word on an actor of the set: its key, kept
    // beside it for the snapshot, and whether it moves or was woken.
    void Describe(const AActor* Actor, const TWeakObjectPtr<UObject>& Key, bool bMoverOrWoken);

    // The actors that replicate their movement or were woken, in walk order:
    // of a match's thousand actors a few dozen. The set learns of them when
    // the replication layer describes them and whenever either flag goes on
    // (Watch); Visit says whether the actor still wants the walk, and the
    // set forgets those that do not.
    template <typename FVisit>
    void ForEachMoverOrWoken(FVisit&& Visit)
    {
        bool bAnyQuiet = false;
        for (size_t Index = 0; Index < Watched.size(); ++Index)
        {
            int32_t& Slot = Watched[Index];
            if (!Visit(*Ordered[static_cast<size_t>(Slot)]))
            {
                Slot = -1;
                bAnyQuiet = true;
            }
        }
        if (bAnyQuiet) std::erase(Watched, -1);
    }
    // An actor of the set whose movement flag or wake went on.
    void Watch(const AActor* Actor);

    template <typename FVisit>
    void ForEach(FVisit&& Visit) const
    {
        for (AActor* Actor : Ordered)
            if (Actor != nullptr) Visit(*Actor);
    }

    // 8 KiB of words a chunk: a match's actors in a few chunks.
    static constexpr size_t ChangeFramesPerChunk = 1024;

private:
    FChangeFrames& ChangeFramesAt(size_t Slot)
    {
        return FrameChunks[Slot / ChangeFramesPerChunk][Slot % ChangeFramesPerChunk];
    }

    void WatchSlot(int32_t Slot);

    // Walk order; a removed actor leaves a hole that the next insertion fills.
    std::vector<AActor*> Ordered;
    // The keys of Ordered's actors, place by place, as described.
    std::vector<TWeakObjectPtr<UObject>> OrderedKeys;
    // The places of ForEachMoverOrWoken's actors, ascending: walk order.
    std::vector<int32_t> Watched;
    std::vector<int32_t> FreeSlots;
    std::unordered_map<const AActor*, int32_t> Slots;
    // The words of the places of Ordered, a chunk at a time.
    std::vector<std::unique_ptr<FChangeFrames[]>> FrameChunks;
    uint64_t AddCount = 0;
};

} // namespace vorel
