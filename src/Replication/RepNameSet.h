#pragma once

#include "Core/TransparentStringHash.h"
#include "Replication/RepCandidates.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vorel
{

class FRepLayout;

// A set of property names (exact, case-sensitive) that remembers the
// candidate record last built for it.
//
// The names live in an immutable table that copies of the set share; a set
// that is changed while its table is shared first takes a copy of its own,
// so no change is ever seen through another set. The record cache sits in
// the table, so it always describes the names it is read with, and the many
// channels that share a table (copies of one set) build its record once.
//
// The set is changed by its owner only; while it is not being changed any
// number of threads may compare with it (the cache slot is atomic, and every
// thread stores a record for the same names).
class FRepNameSet
{
public:
    FRepNameSet();
    FRepNameSet(std::initializer_list<std::string_view> InNames);
    // Copies share the names until one of them changes.
    FRepNameSet(const FRepNameSet& Other);
    FRepNameSet& operator=(const FRepNameSet& Other);
    // Moving hands the names over; the emptied source stays usable.
    FRepNameSet(FRepNameSet&& Other) noexcept;
    FRepNameSet& operator=(FRepNameSet&& Other) noexcept;
    ~FRepNameSet();

    // True when the name was not in the set.
    bool Add(std::string_view Name);
    // True when the name was in the set.
    bool Remove(std::string_view Name);
    void Clear();

    bool Contains(std::string_view Name) const { return Names->Set.find(Name) != Names->Set.end(); }
    int32_t Size() const { return int32_t(Names->Set.size()); }
    // Bumped by every change.
    uint64_t Version() const { return VersionCounter; }

    template <typename FVisit>
    void ForEach(FVisit&& Visit) const
    {
        for (const std::string& Name : Names->Set) Visit(Name);
    }

    // The record cached for the layout of this id, or null.
    const FCandidates* CachedCandidatesFor(uint64_t LayoutId) const
    {
        for (const auto& Slot : Names->CachedCandidates)
        {
            const FCandidates* Cached = Slot.load(std::memory_order_acquire);
            if (Cached && Cached->LayoutId == LayoutId) return Cached;
        }
        return nullptr;
    }
    void StoreCachedCandidates(const FCandidates* Candidates) const;

private:
    struct FTable
    {
        std::unordered_set<std::string, FTransparentStringHash, std::equal_to<>> Set;
        // One record per layout the names are compared with: channels of
        // different classes may share a table, and one slot would make them
        // take turns rebuilding their records.
        mutable std::array<std::atomic<const FCandidates*>, 4> CachedCandidates{};
    };

    static const std::shared_ptr<FTable>& EmptyTable();
    // The table to change: this set's own (copied first when shared).
    FTable& MutableTable();

    std::shared_ptr<FTable> Names;
    uint64_t VersionCounter = 1;
};

} // namespace vorel
