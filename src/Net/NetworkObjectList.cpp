#include "Net/NetworkObjectList.h"

#include <algorithm>

namespace vorel
{

FNetworkObjectList::FNetworkObjectList() = default;
FNetworkObjectList::~FNetworkObjectList() = default;

bool FNetworkObjectList::Add(AActor* Actor)
{
    if (Actor == nullptr || Slots.contains(Actor)) return false;
    int32_t Slot;
    if (!FreeSlots.empty())
    {
        Slot = FreeSlots.back();
        FreeSlots.pop_back();
        Ordered[static_cast<size_t>(Slot)] = Actor;
    }
    else
    {
        Slot = static_cast<int32_t>(Ordered.size());
        Ordered.push_back(Actor);
        OrderedKeys.emplace_back();
        if (Ordered.size() > NumChangeFrames())
            FrameChunks.push_back(std::make_unique<FChangeFrames[]>(ChangeFramesPerChunk));
    }
    // Nothing of the place's last actor holds for this one.
    ChangeFramesAt(static_cast<size_t>(Slot)).store(Unknown, std::memory_order_relaxed);
    Slots.emplace(Actor, Slot);
    ++AddCount;
    return true;
}

bool FNetworkObjectList::Remove(AActor* Actor)
{
    const auto Found = Slots.find(Actor);
    if (Found == Slots.end()) return false;
    const int32_t Slot = Found->second;
    Slots.erase(Found);
    Ordered[static_cast<size_t>(Slot)] = nullptr;
    OrderedKeys[static_cast<size_t>(Slot)] = nullptr;
    FreeSlots.push_back(Slot);
    if (const auto At = std::lower_bound(Watched.begin(), Watched.end(), Slot); At != Watched.end() && *At == Slot)
        Watched.erase(At);
    return true;
}

void FNetworkObjectList::Describe(const AActor* Actor, const TWeakObjectPtr<UObject>& Key, bool bMoverOrWoken)
{
    const auto Found = Slots.find(Actor);
    if (Found == Slots.end()) return;
    OrderedKeys[static_cast<size_t>(Found->second)] = Key;
    if (bMoverOrWoken) WatchSlot(Found->second);
}

void FNetworkObjectList::Watch(const AActor* Actor)
{
    if (const auto Found = Slots.find(Actor); Found != Slots.end()) WatchSlot(Found->second);
}

void FNetworkObjectList::WatchSlot(int32_t Slot)
{
    const auto At = std::lower_bound(Watched.begin(), Watched.end(), Slot);
    if (At == Watched.end() || *At != Slot) Watched.insert(At, Slot);
}

FNetworkObjectList::FChangeFrames* FNetworkObjectList::ChangeFramesOf(const AActor* Actor)
{
    const auto Found = Slots.find(Actor);
    return Found != Slots.end() ? &ChangeFramesAt(static_cast<size_t>(Found->second)) : nullptr;
}

void FNetworkObjectList::Snapshot(std::vector<AActor*>& Out) const
{
    Out.clear();
    Out.reserve(Slots.size());
    for (AActor* Actor : Ordered)
        if (Actor != nullptr) Out.push_back(Actor);
}

void FNetworkObjectList::Snapshot(std::vector<AActor*>& Out, std::vector<TWeakObjectPtr<UObject>>& Keys) const
{
    Out.clear();
    Keys.clear();
    Out.reserve(Slots.size());
    Keys.reserve(Slots.size());
    for (size_t Slot = 0; Slot < Ordered.size(); ++Slot)
        if (Ordered[Slot] != nullptr)
        {
            Out.push_back(Ordered[Slot]);
            Keys.push_back(OrderedKeys[Slot]);
        }
}

} // namespace vorel
