#include "Replication/RepShadow.h"

#include "Replication/ObjectSnapshot.h"
#include "Replication/RepCandidates.h"
#include "Replication/RepLayout.h"

#include <algorithm>

namespace vorel
{

FRepShadow::~FRepShadow() { FObjectSnapshot::Release(Ref); }

void FRepShadow::Refer(const FObjectSnapshot& Snapshot, const FCandidates& Candidates)
{
    Changed();
    Repoint(Snapshot, Candidates);
}

void FRepShadow::Repoint(const FObjectSnapshot& Snapshot, const FCandidates& Candidates)
{
    // A snapshot held for another record may hold values this one does not
    // compare: those are copied out first.
    if (Ref != nullptr && RefCandidates != &Candidates) Materialize();
    const bool bHeldOwnCopies = Ref == nullptr;
    if (Ref != &Snapshot)
    {
        Snapshot.AddRef();
        FObjectSnapshot::Release(Ref);
        Ref = &Snapshot;
    }
    RefCandidates = &Candidates;
    if (bHeldOwnCopies) DropReferredSlots();
}

namespace
{
// Per command of a layout: 1 where the snapshot being looked at holds a
// value that a shadow referring to it takes from it. Cleared after each use.
std::vector<uint8_t>& ReferredMarks(size_t Commands)
{
    thread_local std::vector<uint8_t> Marks;
    if (Marks.size() < Commands) Marks.resize(Commands, 0);
    return Marks;
}
} // namespace

void FRepShadow::DropReferredSlots()
{
    // While the snapshot is held, the slots of the values it holds for the
    // record are stale (Materialize writes them again before anything reads
    // them): most of a seeded shadow, and a viewer in step keeps only its
    // per-connection values. Letting them go is what makes a shadow held by
    // reference cheap in memory, not only in the lines a pass touches.
    const FObjectSnapshot& Snapshot = *Ref;
    const FCandidates& Candidates = *RefCandidates;
    std::vector<uint8_t>& Marks = ReferredMarks(Layout->Cmds.size());
    size_t Referred = 0;
    for (size_t Position = 0; Position < Snapshot.Indices.size(); ++Position)
    {
        const int32_t Index = Snapshot.Indices[Position];
        // The values Materialize would copy back: the others stay the shadow's.
        if (!Candidates.IsSelected(Index) || Snapshot.Values[Position].IsMissing()) continue;
        Marks[size_t(Index)] = 1;
        ++Referred;
    }
    size_t Kept = 0;
    if (Referred > 0)
        for (const FSlot& Slot : Slots) Kept += Marks[size_t(Slot.Index)] == 0;
    if (Referred > 0 && Kept < Slots.size())
    {
        // A fresh vector, so that the memory goes (erasing keeps the capacity).
        std::vector<FSlot> Own;
        Own.reserve(Kept);
        for (FSlot& Slot : Slots)
            if (Marks[size_t(Slot.Index)] == 0) Own.push_back(std::move(Slot));
        Slots.swap(Own);
    }
    for (const int32_t Index : Snapshot.Indices) Marks[size_t(Index)] = 0;
}

void FRepShadow::Materialize()
{
    const FObjectSnapshot* Snapshot = Ref;
    if (Snapshot == nullptr) return;
    const FCandidates& Candidates = *RefCandidates;
    Ref = nullptr;
    RefCandidates = nullptr;
    // A shadow holds a snapshot only while bound to its layout. The values
    // to copy, ascending by command: a snapshot's are in tracked order.
    thread_local std::vector<std::pair<int32_t, const FRepValue*>> Copies;
    Copies.clear();
    for (size_t Position = 0; Position < Snapshot->Indices.size(); ++Position)
    {
        const int32_t Index = Snapshot->Indices[Position];
        const FRepValue& Value = Snapshot->Values[Position];
        // A value that cannot be compared is never held.
        if (!Candidates.IsSelected(Index) || Value.IsMissing()) continue;
        Copies.emplace_back(Index, &Value);
    }
    std::sort(Copies.begin(), Copies.end(), [](const auto& L, const auto& R) { return L.first < R.first; });
    // Values whose slot the shadow kept are written in place; the others
    // (the slots let go when the snapshot was taken) are merged in with the
    // kept slots in one pass, instead of an insert per value that would move
    // every slot after it.
    size_t Missing = 0;
    {
        auto Slot = Slots.begin();
        for (const auto& [Index, Value] : Copies)
        {
            while (Slot != Slots.end() && Slot->Index < Index) ++Slot;
            if (Slot != Slots.end() && Slot->Index == Index)
                Slot->Value.AssignFrom(*Value);
            else
                ++Missing;
        }
    }
    if (Missing > 0)
    {
        std::vector<FSlot> Merged;
        Merged.reserve(Slots.size() + Missing);
        auto Copy = Copies.begin();
        auto AddCopy = [&] {
            Merged.push_back({Copy->first, {}});
            Merged.back().Value.AssignFrom(*Copy->second);
        };
        for (FSlot& Slot : Slots)
        {
            for (; Copy != Copies.end() && Copy->first < Slot.Index; ++Copy) AddCopy();
            // Written in place above.
            if (Copy != Copies.end() && Copy->first == Slot.Index) ++Copy;
            Merged.push_back(std::move(Slot));
        }
        for (; Copy != Copies.end(); ++Copy) AddCopy();
        Slots.swap(Merged);
    }
    FObjectSnapshot::Release(Snapshot);
}

void FRepShadow::MaterializeFor(int32_t Index)
{
    if (Ref != nullptr && (Index < 0 || Layout == nullptr || !Layout->IsPerConnection(Index))) Materialize();
}

bool FRepShadow::IsBoundTo(const FRepLayout& InLayout) const
{
    return Layout != nullptr && LayoutId == InLayout.Id();
}

void FRepShadow::Bind(const FRepLayout& InLayout)
{
    // Whoever binds reads or writes the slots next.
    Materialize();
    if (IsBoundTo(InLayout)) return;
    // Every value by name, then placed again under the new layout.
    std::vector<std::pair<std::string, FRepValue>> Named = std::move(Unbound);
    Unbound.clear();
    Named.reserve(Named.size() + Slots.size());
    for (FSlot& Slot : Slots) Named.emplace_back((*BoundNames)[size_t(Slot.Index)], std::move(Slot.Value));
    Slots.clear();

    Layout = &InLayout;
    LayoutId = InLayout.Id();
    BoundNames = &InLayout.PropertyNames();
    for (auto& [Name, Value] : Named)
    {
        const int32_t Index = InLayout.IndexOf(Name);
        if (Index >= 0)
            Slots.push_back({Index, std::move(Value)});
        else
            Unbound.emplace_back(std::move(Name), std::move(Value));
    }
    std::sort(Slots.begin(), Slots.end(), [](const FSlot& L, const FSlot& R) { return L.Index < R.Index; });
}

FRepShadow::FSlot* FRepShadow::SlotAt(int32_t Index)
{
    const auto It = std::lower_bound(Slots.begin(), Slots.end(), Index,
                                     [](const FSlot& Slot, int32_t Wanted) { return Slot.Index < Wanted; });
    return It != Slots.end() && It->Index == Index ? &*It : nullptr;
}

const FRepShadow::FSlot* FRepShadow::SlotAt(int32_t Index) const
{
    return const_cast<FRepShadow*>(this)->SlotAt(Index);
}

std::pair<std::string, FRepValue>* FRepShadow::UnboundNamed(std::string_view Name)
{
    for (auto& Entry : Unbound)
        if (Entry.first == Name) return &Entry;
    return nullptr;
}

void FRepShadow::Changed()
{
    SyncedFrame = -1;
    InStepFrame = -1;
    ++Revision;
}

void FRepShadow::Store(std::string_view Name, const FRepValue& Value, int32_t Index)
{
    Changed();
    if (!Layout)
        Index = -1;
    else if (Index < 0)
        Index = Layout->IndexOf(Name);
    MaterializeFor(Index);
    Place(Name, Value, Index);
}

void FRepShadow::Place(std::string_view Name, const FRepValue& Value, int32_t Index)
{
    if (Index < 0)
    {
        if (auto* Entry = UnboundNamed(Name))
            Entry->second = Value;
        else
            Unbound.emplace_back(std::string(Name), Value);
        return;
    }
    // Values mostly arrive in command order: a new one usually goes last.
    if (Slots.empty() || Slots.back().Index < Index)
    {
        Slots.push_back({Index, {}});
        Slots.back().Value.AssignFrom(Value);
        return;
    }
    const auto It = std::lower_bound(Slots.begin(), Slots.end(), Index,
                                     [](const FSlot& Slot, int32_t Wanted) { return Slot.Index < Wanted; });
    if (It->Index == Index)
        It->Value.AssignFrom(Value);
    else
        Slots.insert(It, FSlot{Index, Value});
}

void FRepShadow::StoreHinted(const FRepValue& Value, int32_t Index, int32_t SlotHint)
{
    MaterializeFor(Index);
    if (Layout && SlotHint >= 0 && size_t(SlotHint) < Slots.size() && Slots[size_t(SlotHint)].Index == Index)
    {
        Changed();
        Slots[size_t(SlotHint)].Value.AssignFrom(Value);
        return;
    }
    Store((*BoundNames)[size_t(Index)], Value, Index);
}

void FRepShadow::TakeHinted(FRepValue& Value, int32_t Index, int32_t SlotHint)
{
    MaterializeFor(Index);
    if (Layout && SlotHint >= 0 && size_t(SlotHint) < Slots.size() && Slots[size_t(SlotHint)].Index == Index)
    {
        Changed();
        Slots[size_t(SlotHint)].Value.TakeFrom(Value);
        return;
    }
    if (Layout)
    {
        if (FSlot* Slot = SlotAt(Index))
        {
            Changed();
            Slot->Value.TakeFrom(Value);
            return;
        }
    }
    // A value new to the shadow gets a slot of its own (rare: most commits
    // refill slots that were seeded or sent before).
    Store((*BoundNames)[size_t(Index)], Value, Index);
    Value.SetMissing();
}

bool FRepShadow::Remove(std::string_view Name)
{
    Materialize();
    Changed();
    const int32_t Index = Layout ? Layout->IndexOf(Name) : -1;
    if (Index >= 0)
    {
        FSlot* Slot = SlotAt(Index);
        if (!Slot) return false;
        Slots.erase(Slots.begin() + (Slot - Slots.data()));
        return true;
    }
    auto* Entry = UnboundNamed(Name);
    if (!Entry) return false;
    Unbound.erase(Unbound.begin() + (Entry - Unbound.data()));
    return true;
}

void FRepShadow::Clear()
{
    FObjectSnapshot::Release(Ref);
    Ref = nullptr;
    RefCandidates = nullptr;
    Changed();
    Slots.clear();
    Unbound.clear();
}

const FRepValue* FRepShadow::Find(std::string_view Name) const
{
    const int32_t Index = Layout ? Layout->IndexOf(Name) : -1;
    if (Index >= 0 && Ref != nullptr && RefCandidates->IsSelected(Index))
    {
        const auto It = std::find(Ref->Indices.begin(), Ref->Indices.end(), Index);
        if (It != Ref->Indices.end())
        {
            const FRepValue& Value = Ref->Values[size_t(It - Ref->Indices.begin())];
            return Value.IsMissing() ? nullptr : &Value;
        }
    }
    if (Index >= 0)
    {
        const FSlot* Slot = SlotAt(Index);
        return Slot ? &Slot->Value : nullptr;
    }
    for (const auto& Entry : Unbound)
        if (Entry.first == Name) return &Entry.second;
    return nullptr;
}

} // namespace vorel
