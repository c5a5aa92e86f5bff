#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel
{

// The name-to-net-index dictionary of the gameplay tag table: keys compared
// by ordinal comparison ignoring (ASCII) letter case, the hash folding case
// alike. It is an open-addressing table of 16-byte slots that keep the key's
// hash and length beside a pointer to the row's own name (names are never
// copied), so a hit costs one hash of the asked name, usually one slot and
// one compare, and allocates nothing. Tag lookups sit in the replication
// writers' per-property path, where a node-based map cost several cache
// misses per tag.
//
// Not safe to write while others read; the tag table fills one completely
// before it publishes it, and only reads it afterwards.
class FGameplayTagLookup
{
public:
    // Room for Capacity keys without growing.
    explicit FGameplayTagLookup(size_t Capacity = 0);

    // Sets the entry of Name, which must outlive the dictionary, to NetIndex.
    // A key equal to Name ignoring case keeps its spelling and takes the new
    // index. Names are at most 65,535 bytes (std::length_error otherwise).
    void Set(std::string_view Name, uint16_t NetIndex);

    // The net index of the key equal to Name ignoring case, or none.
    std::optional<uint16_t> Find(std::string_view Name) const;

    size_t Num() const { return Count; }

    // Hash and equality of the table; exposed for its tests.
    static uint64_t HashIgnoringCase(std::string_view Text);
    static bool EqualIgnoringCase(std::string_view A, std::string_view B);

private:
    struct FSlot
    {
        const char* Name = nullptr; // null: an empty slot
        uint32_t Hash = 0;
        uint16_t Length = 0;
        uint16_t NetIndex = 0;
    };

    void Grow();
    size_t SlotOf(std::string_view Name, uint64_t Hash) const;

    std::vector<FSlot> Slots;
    size_t Count = 0;
};

} // namespace vorel
