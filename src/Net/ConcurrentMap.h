#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

namespace vorel
{

// A hash map that many threads read while a few write: the keys are spread
// over shards, each behind its own reader-writer lock, so that replication
// workers looking up different keys rarely touch the same lock.
template <typename K, typename V, typename Hash = std::hash<K>, size_t ShardCount = 64>
class TConcurrentMap
{
    static_assert((ShardCount & (ShardCount - 1)) == 0 && ShardCount <= 64, "ShardCount must be a power of two up to 64");

public:
    std::optional<V> Find(const K& Key) const
    {
        const FShard& Shard = ShardOf(Key);
        std::shared_lock Lock(Shard.Mutex);
        const auto It = Shard.Map.find(Key);
        if (It == Shard.Map.end()) return std::nullopt;
        return It->second;
    }

    // Calls Visitor(const V&) under the shard's read lock; false when absent.
    template <typename FVisitor>
    bool Visit(const K& Key, FVisitor&& Visitor) const
    {
        const FShard& Shard = ShardOf(Key);
        std::shared_lock Lock(Shard.Mutex);
        const auto It = Shard.Map.find(Key);
        if (It == Shard.Map.end()) return false;
        Visitor(It->second);
        return true;
    }

    // Calls Mutator(V&) under the shard's write lock; false when absent.
    template <typename FMutator>
    bool Modify(const K& Key, FMutator&& Mutator)
    {
        FShard& Shard = ShardOf(Key);
        std::unique_lock Lock(Shard.Mutex);
        const auto It = Shard.Map.find(Key);
        if (It == Shard.Map.end()) return false;
        Mutator(It->second);
        return true;
    }

    void Set(const K& Key, V Value)
    {
        FShard& Shard = ShardOf(Key);
        std::unique_lock Lock(Shard.Mutex);
        Shard.Map.insert_or_assign(Key, std::move(Value));
    }

    static constexpr size_t NumShards = ShardCount;

    // Removes, under one shard's write lock, every pair of that shard for which
    // Predicate(const K&, const V&) holds; returns how many went. Walking the
    // shards one by one spreads a sweep of a large map over many calls.
    template <typename FPredicate>
    size_t EraseIfInShard(size_t ShardIndex, FPredicate&& Predicate)
    {
        FShard& Shard = Shards[ShardIndex & (ShardCount - 1)];
        std::unique_lock Lock(Shard.Mutex);
        return std::erase_if(Shard.Map, [&](const auto& Pair) { return Predicate(Pair.first, Pair.second); });
    }

    bool Contains(const K& Key) const
    {
        const FShard& Shard = ShardOf(Key);
        std::shared_lock Lock(Shard.Mutex);
        return Shard.Map.contains(Key);
    }

    size_t Size() const
    {
        size_t Total = 0;
        for (const FShard& Shard : Shards)
        {
            std::shared_lock Lock(Shard.Mutex);
            Total += Shard.Map.size();
        }
        return Total;
    }

private:
    struct alignas(64) FShard
    {
        mutable std::shared_mutex Mutex;
        std::unordered_map<K, V, Hash> Map;
    };

    // The key's own hash may be the identity (pointers, GUID values), so mix
    // it before taking the shard from its top bits.
    static size_t ShardIndex(const K& Key)
    {
        const uint64_t Mixed = static_cast<uint64_t>(Hash{}(Key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(Mixed >> 58) & (ShardCount - 1);
    }
    FShard& ShardOf(const K& Key) { return Shards[ShardIndex(Key)]; }
    const FShard& ShardOf(const K& Key) const { return Shards[ShardIndex(Key)]; }

    std::array<FShard, ShardCount> Shards;
};

} // namespace vorel
