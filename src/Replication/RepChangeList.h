#pragma once

#include "Replication/RepValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class FObjectSnapshot;
class FObjectState;
class FRepLayout;
class FRepShadow;
struct FCandidates;

// One changed property: its command, its name (owned by the layout) and
// the value to commit once it was sent.
struct FRepChange
{
    int32_t Index = -1;
    const std::string* Name = nullptr;
    FRepValue Value;
    // When set, the value to commit is this one (the object's shared value
    // of the frame, alive for the pass) and Value is left missing: a
    // comparison against a snapshot reports its changes without copying
    // values that a commit by reference never stores.
    const FRepValue* Source = nullptr;
    // Where the compared shadow held the property's value (its slot
    // position), or -1: the commit checks it before it stores there, and
    // looks the slot up when it does not match.
    int32_t SlotHint = -1;
};

// The changes a comparison found, in ascending command order. The caller
// keeps one list and hands it to every comparison; its slots (and their
// value buffers) are reused, so a comparison allocates nothing once the list
// has grown.
class FRepChangeList
{
public:
    const FRepLayout* Layout = nullptr;
    // Set by a skip-unchanged comparison: committing exactly this list into
    // Shadow, unchanged since at Revision, brings it in step with the
    // object's values of Frame for Candidates (FRepShadow::InStepFrame).
    struct FInStep
    {
        const FRepShadow* Shadow = nullptr;
        uint32_t Revision = 0;
        int32_t Frame = -1;
        const FCandidates* Candidates = nullptr;
        const FObjectState* State = nullptr;
        // The object's snapshot of Frame, when it holds every value of
        // Candidates: the commit then has the shadow hold it by reference
        // instead of copying the changed values (but per-connection ones).
        const FObjectSnapshot* Snapshot = nullptr;
    } InStep;

    void Reset(const FRepLayout* InLayout)
    {
        Layout = InLayout;
        Count = 0;
        InStep = {};
    }

    // A slot for the next change; its value still holds an older one.
    FRepChange& Append()
    {
        if (Count == Slots.size()) Slots.emplace_back();
        FRepChange& Change = Slots[Count++];
        Change.Source = nullptr;
        return Change;
    }

    size_t Num() const { return Count; }
    bool IsEmpty() const { return Count == 0; }
    const FRepChange& operator[](size_t Index) const { return Slots[Index]; }
    // The value of change Index, for a commit that takes it.
    FRepValue& ValueAt(size_t Index) { return Slots[Index].Value; }
    // The value change Index commits (its Source, else its Value).
    const FRepValue& CommittedValueAt(size_t Index) const
    {
        return Slots[Index].Source != nullptr ? *Slots[Index].Source : Slots[Index].Value;
    }
    // Marks change Index committed by a commit that takes values.
    void ForgetValueAt(size_t Index)
    {
        Slots[Index].Value.SetMissing();
        Slots[Index].Source = nullptr;
    }
    const FRepChange* begin() const { return Slots.data(); }
    const FRepChange* end() const { return Slots.data() + Count; }

    // The changed names, in order (tests and logs).
    std::vector<std::string> Names() const;

private:
    std::vector<FRepChange> Slots;
    size_t Count = 0;
};

} // namespace vorel
