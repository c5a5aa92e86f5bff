#pragma once

#include "Replication/RepValue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

class FObjectSnapshot;
class FObjectState;
class FRepLayout;
struct FCandidates;

// What one connection was last sent of one replicated object: a comparable
// value per property name. Values are kept once, by the bound layout's first
// command of their name, in ascending command order, so a shadow holds only
// what was sent or seeded (not a slot per command of the layout) and a
// comparison walking its candidates in command order finds each value with a
// step of a cursor. Values of names the bound layout does not have wait by
// name until a layout that has them is bound. Owned by the actor channel and
// touched by one thread at a time, so it takes no lock.
//
// By reference: a shadow in step with an object's values of one frame may
// hold the object's snapshot of that frame (FObjectSnapshot) instead of its
// own copies. Its value of every property of RefCandidates that the
// snapshot holds is then the snapshot's; its per-connection values stay in
// its slots, and the slots of the snapshot's properties are let go when the
// snapshot is taken (a shadow kept one per viewer and object is most of a
// match's memory) until Materialize copies the snapshot's values back in.
// Everything but the in-step comparison and its commit materializes first,
// so only those two see the difference.
class FRepShadow
{
public:
    FRepShadow() = default;
    FRepShadow(const FRepShadow&) = delete;
    FRepShadow& operator=(const FRepShadow&) = delete;
    ~FRepShadow();

    const FRepLayout* Layout = nullptr;
    // The id of Layout (a later layout may reuse its address, never its id).
    uint64_t LayoutId = 0;
    // The record and frame of the last skip-unchanged comparison that found
    // nothing to send; every change to the shadow drops SyncedFrame to -1
    // (committing an empty change list changes nothing).
    const FCandidates* LastCandidates = nullptr;
    int32_t SyncedFrame = -1;

    // The shadow equals the object's values of frame InStepFrame in every
    // property of InStepCandidates but the per-connection ones: a comparison
    // in that frame found no difference, or exactly the differences it found
    // were committed, and nothing else has changed the shadow since (-1: not
    // known). A later comparison then only needs the properties whose values
    // changed after that frame.
    int32_t InStepFrame = -1;
    const FCandidates* InStepCandidates = nullptr;
    const FObjectState* InStepState = nullptr;
    // Counts every change of the held values.
    uint32_t Revision = 0;

    // The values the shadow held at Revision OwnRevision for the
    // per-connection properties of OwnCandidates (all bytes; in the order of
    // FCandidates::PerConnection). A channel checks those every pass; reading
    // them here instead of in the slots means a quiet channel never touches
    // its slot array. Stale once Revision moves on.
    const FCandidates* OwnCandidates = nullptr;
    uint32_t OwnRevision = 0;
    std::array<uint8_t, 4> OwnValues{};

    // The snapshot held by reference, and the record it stands in for.
    const FObjectSnapshot* Ref = nullptr;
    const FCandidates* RefCandidates = nullptr;

    // Holds Snapshot by reference for Candidates from now on (the shadow's
    // values change to the snapshot's: a commit).
    void Refer(const FObjectSnapshot& Snapshot, const FCandidates& Candidates);
    // The same for a snapshot whose values the shadow already equals for
    // Candidates (a comparison that found nothing to send): no value changes.
    void Repoint(const FObjectSnapshot& Snapshot, const FCandidates& Candidates);
    // Copies the referenced values into the slots and lets the snapshot go;
    // the values the shadow holds stay what they were.
    void Materialize();

    // Follows InLayout from now on: every value is kept under InLayout's
    // command of its name, or by name when InLayout has none.
    void Bind(const FRepLayout& InLayout);
    bool IsBoundTo(const FRepLayout& InLayout) const;
    // The same by the layout's id (inline, for the comparison's quick checks).
    bool IsBoundToId(uint64_t InLayoutId) const { return Layout != nullptr && LayoutId == InLayoutId; }
    // Forgets one property so that the next comparison sends it again; false
    // when nothing was held for the name.
    bool Remove(std::string_view Name);
    // Forgets every property; the layout stays bound.
    void Clear();

    // Stores a sent (or seeded) value. Index is the bound layout's first
    // command of the name when the caller knows it, else -1 to look it up.
    void Store(std::string_view Name, const FRepValue& Value, int32_t Index = -1);
    // The same, for a known command Index of the bound layout whose value a
    // comparison found at slot position SlotHint (-1: not found); a hint that
    // no longer points at the command's slot is ignored.
    void StoreHinted(const FRepValue& Value, int32_t Index, int32_t SlotHint);
    // The same, taking Value (FRepValue::TakeFrom): a byte value's buffer
    // changes hands instead of being copied. Value is left missing.
    void TakeHinted(FRepValue& Value, int32_t Index, int32_t SlotHint);
    // Makes room for this many more values (seeding a fresh shadow).
    void Reserve(size_t More) { Slots.reserve(Slots.size() + More); }

    // The value held for a name, or null.
    const FRepValue* Find(std::string_view Name) const;
    // The number of values held.
    size_t Num() const { return Slots.size() + Unbound.size(); }
private:
    struct FSlot
    {
        int32_t Index;
        FRepValue Value;
    };

public:
    // Reads the values held for the bound layout's commands; the indices
    // asked for must ascend (a candidate list, or a part of one).
    class FCursor
    {
    public:
        // Guesses, when given: per command, the slot to try first (-1: none).
        explicit FCursor(const FRepShadow& Shadow, const int32_t* InGuesses = nullptr)
            : First(Shadow.Slots.data()), It(First), End(It + Shadow.Slots.size()), Guesses(InGuesses)
        {
        }

        // The value held at a command, or null. A step when the next value
        // is the one asked for (a full comparison), a search when the
        // comparison skips ahead.
        const FRepValue* Seek(int32_t Index)
        {
            // A right guess reads the one slot wanted instead of the several a
            // search of a long shadow passes on its way.
            if (Guesses)
            {
                const int32_t Guess = Guesses[Index];
                if (Guess >= It - First && Guess < End - First && First[Guess].Index == Index)
                {
                    It = First + Guess;
                    return &It->Value;
                }
            }
            if (It != End && It->Index < Index && (++It != End && It->Index < Index))
                It = std::lower_bound(It, End, Index, [](const FSlot& Slot, int32_t Wanted) { return Slot.Index < Wanted; });
            return It != End && It->Index == Index ? &It->Value : nullptr;
        }
        // The slot position of the value the last Seek found.
        int32_t Position() const { return int32_t(It - First); }

    private:
        const FSlot* First;
        const FSlot* It;
        const FSlot* End;
        const int32_t* Guesses;
    };

private:
    // Every change of the held values: no comparison's findings hold any more.
    void Changed();
    // A value stored at a command of the bound layout (Index >= 0) or by
    // name, without Changed.
    void Place(std::string_view Name, const FRepValue& Value, int32_t Index);
    // Before a value of a command that a referenced snapshot may hold is
    // stored: materialize, or the snapshot's value would win.
    void MaterializeFor(int32_t Index);
    // On taking a snapshot by reference: frees the slots whose values the
    // snapshot now stands for.
    void DropReferredSlots();
    FSlot* SlotAt(int32_t Index);
    const FSlot* SlotAt(int32_t Index) const;
    std::pair<std::string, FRepValue>* UnboundNamed(std::string_view Name);

    // Ascending by command index of Layout, one per name.
    std::vector<FSlot> Slots;
    // Values of names that Layout has no command for (all of them while no
    // layout is bound).
    std::vector<std::pair<std::string, FRepValue>> Unbound;
    // The names of Layout's commands; they outlive the layout.
    const std::vector<std::string>* BoundNames = nullptr;
};

} // namespace vorel
