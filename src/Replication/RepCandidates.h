#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorel
{

class FRepLayout;

// The commands of one layout that a name set selects. Equal selections of a
// layout share one record (the layout hands them out), so records may be
// compared by identity. Records stay allocated for the life of the process,
// so a name set may hold one past its layout; LayoutId, never reused, tells
// whose it is.
struct FCandidates
{
    const FRepLayout* Layout = nullptr;
    uint64_t LayoutId = 0;
    // The size of the name set the record was built for.
    int32_t Count = 0;
    // Selected command indices, ascending.
    std::vector<int32_t> Indices;
    // Those of Indices whose definitions are per-connection.
    std::vector<int32_t> PerConnection;
    // No two selected commands share a name, so a committed change lands in
    // the very slot it was compared at.
    bool bNamesUnique = true;
    // Derived from Indices, for the comparison's lookups. Per command of the
    // layout: -1 when not selected, else the slot its value has in a shadow
    // that holds a value for every selected command that can have one (as a
    // seeded shadow does), which a comparison tries before it searches.
    std::vector<int32_t> SlotGuess;
    // The record's number among the layout's records (0, 1, ...), which
    // object states keep a bit for.
    int32_t Ordinal = 0;
    // At most four per-connection properties, all bytes with a getter: a
    // shadow can keep their values beside it (FRepShadow::OwnValues).
    bool bOwnBytes = false;

    bool IsSelected(int32_t Index) const { return SlotGuess[size_t(Index)] >= 0; }

    // By the selection; the derived lookups follow from it.
    bool operator==(const FCandidates& Other) const
    {
        return Layout == Other.Layout && LayoutId == Other.LayoutId && Count == Other.Count &&
               Indices == Other.Indices && PerConnection == Other.PerConnection && bNamesUnique == Other.bNamesUnique;
    }
    std::string ToString() const;
};

} // namespace vorel
