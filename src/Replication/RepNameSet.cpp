#include "Replication/RepNameSet.h"

#include "Replication/RepCandidates.h"

namespace vorel
{

FRepNameSet::FRepNameSet(std::initializer_list<std::string_view> InNames)
{
    for (const std::string_view Name : InNames) Names.emplace(Name);
}

FRepNameSet::FRepNameSet(const FRepNameSet& Other) : Names(Other.Names) {}

FRepNameSet& FRepNameSet::operator=(const FRepNameSet& Other)
{
    if (this != &Other)
    {
        Names = Other.Names;
        Changed();
    }
    return *this;
}

void FRepNameSet::Changed()
{
    ++VersionCounter;
}

bool FRepNameSet::Add(std::string_view Name)
{
    if (Contains(Name)) return false;
    Names.emplace(Name);
    Changed();
    return true;
}

bool FRepNameSet::Remove(std::string_view Name)
{
    const auto It = Names.find(Name);
    if (It == Names.end()) return false;
    Names.erase(It);
    Changed();
    return true;
}

void FRepNameSet::Clear()
{
    if (Names.empty()) return;
    Names.clear();
    Changed();
}

const FCandidates* FRepNameSet::CachedCandidatesFor(uint64_t LayoutId) const
{
    const FCandidates* Cached = CachedCandidates.load(std::memory_order_acquire);
    if (!Cached || Cached->LayoutId != LayoutId) return nullptr;
    if (CachedVersion.load(std::memory_order_acquire) != VersionCounter) return nullptr;
    return Cached;
}

void FRepNameSet::StoreCachedCandidates(const FCandidates* Candidates) const
{
    CachedVersion.store(VersionCounter, std::memory_order_release);
    CachedCandidates.store(Candidates, std::memory_order_release);
}

} // namespace vorel
