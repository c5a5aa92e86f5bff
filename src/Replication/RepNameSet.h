#pragma once

#include "Core/TransparentStringHash.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vorel
{

class FRepLayout;
struct FCandidates;

// A set of property names (exact, case-sensitive) that remembers the
// candidate record last built for it. Every change bumps Version, and the
// cached record is used only while the version it was built at is current:
// a size alone would miss a change that removes one name and adds another.
//
// The set is changed by its owner only; while it is not being changed any
// number of threads may compare with it (the cache slot is atomic, and every
// thread stores a record for the same version).
class FRepNameSet
{
public:
    FRepNameSet() = default;
    FRepNameSet(std::initializer_list<std::string_view> InNames);
    FRepNameSet(const FRepNameSet& Other);
    FRepNameSet& operator=(const FRepNameSet& Other);

    // True when the name was not in the set.
    bool Add(std::string_view Name);
    // True when the name was in the set.
    bool Remove(std::string_view Name);
    void Clear();

    bool Contains(std::string_view Name) const { return Names.find(Name) != Names.end(); }
    int32_t Size() const { return int32_t(Names.size()); }
    uint64_t Version() const { return VersionCounter; }

    template <typename FVisit>
    void ForEach(FVisit&& Visit) const
    {
        for (const std::string& Name : Names) Visit(Name);
    }

    // The record cached for the layout of this id at the current version, or null.
    const FCandidates* CachedCandidatesFor(uint64_t LayoutId) const;
    void StoreCachedCandidates(const FCandidates* Candidates) const;

private:
    void Changed();

    std::unordered_set<std::string, FTransparentStringHash, std::equal_to<>> Names;
    uint64_t VersionCounter = 1;
    mutable std::atomic<const FCandidates*> CachedCandidates{nullptr};
    mutable std::atomic<uint64_t> CachedVersion{0};
};

} // namespace vorel
