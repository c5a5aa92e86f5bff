#include "Replication/RepNameSet.h"

#include "Replication/RepCandidates.h"

namespace vorel
{

const std::shared_ptr<FRepNameSet::FTable>& FRepNameSet::EmptyTable()
{
    static const std::shared_ptr<FTable> Empty = std::make_shared<FTable>();
    return Empty;
}

FRepNameSet::FRepNameSet() : Names(EmptyTable()) {}

FRepNameSet::FRepNameSet(std::initializer_list<std::string_view> InNames) : FRepNameSet()
{
    if (InNames.size() == 0) return;
    FTable& Table = MutableTable();
    for (const std::string_view Name : InNames) Table.Set.emplace(Name);
}

FRepNameSet::FRepNameSet(const FRepNameSet& Other) : Names(Other.Names) {}

FRepNameSet& FRepNameSet::operator=(const FRepNameSet& Other)
{
    if (this != &Other)
    {
        Names = Other.Names;
        ++VersionCounter;
    }
    return *this;
}

FRepNameSet::FRepNameSet(FRepNameSet&& Other) noexcept : Names(std::move(Other.Names))
{
    Other.Names = EmptyTable();
    ++Other.VersionCounter;
}

FRepNameSet& FRepNameSet::operator=(FRepNameSet&& Other) noexcept
{
    if (this != &Other)
    {
        Names = std::move(Other.Names);
        Other.Names = EmptyTable();
        ++VersionCounter;
        ++Other.VersionCounter;
    }
    return *this;
}

FRepNameSet::~FRepNameSet() = default;

FRepNameSet::FTable& FRepNameSet::MutableTable()
{
    // A table held by this set alone is reachable through nobody else: the
    // registry holds every table it hands out, so a shared table never
    // counts one owner.
    if (Names.use_count() != 1)
    {
        auto Own = std::make_shared<FTable>();
        Own->Set = Names->Set;
        Names = std::move(Own);
    }
    else
    {
        for (auto& Slot : Names->CachedCandidates) Slot.store(nullptr, std::memory_order_relaxed);
    }
    ++VersionCounter;
    return *Names;
}

bool FRepNameSet::Add(std::string_view Name)
{
    if (Contains(Name)) return false;
    MutableTable().Set.emplace(Name);
    return true;
}

bool FRepNameSet::Remove(std::string_view Name)
{
    if (!Contains(Name)) return false;
    FTable& Table = MutableTable();
    Table.Set.erase(Table.Set.find(Name));
    return true;
}

void FRepNameSet::Clear()
{
    if (Names->Set.empty()) return;
    Names = EmptyTable();
    ++VersionCounter;
}

void FRepNameSet::StoreCachedCandidates(const FCandidates* Candidates) const
{
    // A free slot, else the layout's own; a record the slot loses is found
    // again in the layout's dictionary.
    auto& Slots = Names->CachedCandidates;
    for (auto& Slot : Slots)
    {
        const FCandidates* Expected = nullptr;
        if (Slot.compare_exchange_strong(Expected, Candidates, std::memory_order_acq_rel)) return;
        if (Expected == Candidates) return;
    }
    Slots[Candidates->LayoutId % Slots.size()].store(Candidates, std::memory_order_release);
}

} // namespace vorel
