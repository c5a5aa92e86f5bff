#include "Net/NetworkObjectList.h"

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
    FreeSlots.push_back(Slot);
    return true;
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

} // namespace vorel
