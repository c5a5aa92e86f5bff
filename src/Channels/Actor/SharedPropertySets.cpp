#include "Channels/Actor/SharedPropertySets.h"

#include "Channels/Actor/ActorChannel.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorel
{

namespace
{

template <typename TNames>
size_t SharedSetsHash(uint64_t Salt, const TNames& Names)
{
    size_t Hash = std::hash<uint64_t>{}(Salt);
    for (const auto& Name : Names)
        Hash ^= std::hash<std::string_view>{}(Name) + 0x9e3779b97f4a7c15ull + (Hash << 6) + (Hash >> 2);
    return Hash;
}

struct FSharedNameSetEntry
{
    uint64_t LayoutId = 0;
    std::vector<std::string> Names;
    FRepNameSet Set;
};

struct FSharedSetsStore
{
    std::mutex Lock;
    // By the hash of their names; a bucket holds the rare sets that collide.
    std::unordered_multimap<size_t, std::unique_ptr<const FSharedDeclaredProperties>> Declared;
    std::unordered_multimap<size_t, std::unique_ptr<const FSharedNameSetEntry>> NameSets;
};

FSharedSetsStore& SharedSets()
{
    // Never destroyed: a channel disposed during process exit may still hold a set.
    static FSharedSetsStore* const Store = new FSharedSetsStore;
    return *Store;
}

} // namespace

const FSharedDeclaredProperties& SharedPropertySets::Declared(const FReplicatedPropertySet& Names)
{
    const size_t Hash = SharedSetsHash(0, Names);
    FSharedSetsStore& Store = SharedSets();
    std::lock_guard Guard(Store.Lock);
    const auto [First, Last] = Store.Declared.equal_range(Hash);
    for (auto It = First; It != Last; ++It)
        if (It->second->Names == Names) return *It->second;
    auto Entry = std::make_unique<FSharedDeclaredProperties>();
    Entry->Names = Names;
    for (const std::string& Name : Names) Entry->Conditions.push_back(UActorChannel::ConditionFor(Name));
    return *Store.Declared.emplace(Hash, std::move(Entry))->second;
}

const FRepNameSet& SharedPropertySets::NameSet(uint64_t LayoutId, std::span<const std::string_view> Names)
{
    const size_t Hash = SharedSetsHash(LayoutId, Names);
    FSharedSetsStore& Store = SharedSets();
    std::lock_guard Guard(Store.Lock);
    const auto [First, Last] = Store.NameSets.equal_range(Hash);
    for (auto It = First; It != Last; ++It)
    {
        const FSharedNameSetEntry& Entry = *It->second;
        if (Entry.LayoutId == LayoutId && std::equal(Entry.Names.begin(), Entry.Names.end(), Names.begin(), Names.end()))
            return Entry.Set;
    }
    auto Entry = std::make_unique<FSharedNameSetEntry>();
    Entry->LayoutId = LayoutId;
    Entry->Names.assign(Names.begin(), Names.end());
    for (const std::string_view Name : Names) Entry->Set.Add(Name);
    const FRepNameSet& Set = Entry->Set;
    Store.NameSets.emplace(Hash, std::move(Entry));
    return Set;
}

} // namespace vorel
