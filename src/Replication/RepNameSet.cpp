#include "Replication/RepNameSet.h"

#include "Replication/RepCandidates.h"

#include <mutex>
#include <unordered_map>

namespace vorel
{
namespace
{

// The shared tables by their names in iteration order. Sets are built from
// the server's own declarations, so the tables are few; one that no set
// holds any more is dropped when the registry has doubled since the last
// sweep.
struct FRepNameTableRegistry
{
    std::mutex Lock;
    std::unordered_map<std::string, std::shared_ptr<void>> Tables;
    size_t SweepAt = 64;
};

FRepNameTableRegistry& RepNameTables()
{
    static FRepNameTableRegistry Registry;
    return Registry;
}

} // namespace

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

void FRepNameSet::Share()
{
    if (Names->Set.empty()) return;
    std::string Key;
    for (const std::string& Name : Names->Set)
    {
        Key.append(Name);
        Key.push_back('\0');
    }
    FRepNameTableRegistry& Registry = RepNameTables();
    std::lock_guard Guard(Registry.Lock);
    const auto [It, bAdded] = Registry.Tables.try_emplace(std::move(Key), Names);
    if (!bAdded)
    {
        Names = std::static_pointer_cast<FTable>(It->second);
        return;
    }
    if (Registry.Tables.size() < Registry.SweepAt) return;
    std::erase_if(Registry.Tables, [](const auto& Entry) { return Entry.second.use_count() == 1; });
    Registry.SweepAt = 2 * Registry.Tables.size() + 64;
}

const FCandidates* FRepNameSet::CachedCandidatesFor(uint64_t LayoutId) const
{
    for (const auto& Slot : Names->CachedCandidates)
    {
        const FCandidates* Cached = Slot.load(std::memory_order_acquire);
        if (Cached && Cached->LayoutId == LayoutId) return Cached;
    }
    return nullptr;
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
