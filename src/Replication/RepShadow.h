#pragma once

#include "Core/TransparentStringHash.h"
#include "Replication/RepValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel
{

class FRepLayout;
struct FCandidates;

// What one connection was last sent of one replicated object: a comparable
// value per property name. The name map is the authority; the index arrays
// mirror it for the layout last compared, so a comparison reads slots
// instead of looking names up. Owned by the actor channel and touched by one
// thread at a time, so it takes no lock.
class FRepShadow
{
public:
    std::unordered_map<std::string, FRepValue, FTransparentStringHash, std::equal_to<>> ValuesByName;
    const FRepLayout* Layout = nullptr;
    // The id of Layout (a later layout may reuse its address, never its id).
    uint64_t LayoutId = 0;
    std::vector<FRepValue> ValuesByIndex;
    std::vector<uint8_t> HasValue;
    // The record and frame of the last skip-unchanged comparison that found
    // nothing to send; every change to the shadow drops SyncedFrame to -1
    // (committing an empty change list changes nothing).
    const FCandidates* LastCandidates = nullptr;
    int32_t SyncedFrame = -1;

    // Rebuilds the index arrays for Layout from the name map.
    void Bind(const FRepLayout& InLayout);
    bool IsBoundTo(const FRepLayout& InLayout) const;
    // Forgets one property so that the next comparison sends it again; false
    // when nothing was held for the name.
    bool Remove(std::string_view Name);
    // Forgets every property; the layout stays bound.
    void Clear();

    // Stores a sent (or seeded) value. Index is the layout's first command of
    // the name when the caller knows it, else -1 to look it up.
    void Store(std::string_view Name, const FRepValue& Value, int32_t Index = -1);

    // The value held for a name, or null.
    const FRepValue* Find(std::string_view Name) const;
};

} // namespace vorel
