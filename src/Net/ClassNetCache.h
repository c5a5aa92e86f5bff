#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vorel
{

// One property or RPC of a replicated class and its field index on the wire.
struct FFieldNetCache
{
    std::string Name;
    int32_t FieldNetIndex = 0;

    bool operator==(const FFieldNetCache& Other) const = default;
    std::string ToString() const;
};

// One level of a replicated class chain: the fields this class declares,
// numbered after those of its base class, linked to the base's level. The
// indices of a chain run without gaps from 0 at the root. Immutable once
// built and shared by every channel and thread; the base level must outlive
// the levels built on it (the replication side keeps whole chains for the
// life of the process).
class FClassNetCache
{
public:
    FClassNetCache(const FClassNetCache* Super, std::vector<std::string> Names);
    FClassNetCache(const FClassNetCache* Super, std::initializer_list<std::string_view> Names);

    // The field with this index, searched from this level towards the root;
    // null for a negative index or one past the whole chain.
    const FFieldNetCache* GetFromIndex(int32_t Index) const;

    // The first field with exactly this name (case-sensitive), this level
    // first, in declaration order; null when none.
    const FFieldNetCache* GetFromName(std::string_view Name) const;

    const FClassNetCache* GetSuper() const { return Super; }
    int32_t GetFieldsBase() const { return FieldsBase; }
    const std::vector<FFieldNetCache>& GetFields() const { return Fields; }

    // One past the highest index of the chain up to this level.
    int32_t GetMaxIndex() const { return FieldsBase + static_cast<int32_t>(Fields.size()); }

private:
    const FClassNetCache* Super = nullptr;
    int32_t FieldsBase = 0;
    std::vector<FFieldNetCache> Fields;
};

} // namespace vorel
