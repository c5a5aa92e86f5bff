#pragma once

#include "Core/TransparentStringHash.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel
{

// Eight bytes of text with each 'A'..'Z' turned into its lower case; other
// bytes, those outside ASCII included, stay as they are.
inline uint64_t CaseFoldWord(uint64_t Word) noexcept
{
    constexpr uint64_t Ones = 0x0101010101010101ull;
    constexpr uint64_t High = 0x8080808080808080ull;
    const uint64_t Low7 = Word & ~High;
    const uint64_t AtLeastA = Low7 + (0x80 - 'A') * Ones;
    const uint64_t AboveZ = Low7 + (0x7F - 'Z') * Ones;
    const uint64_t Upper = (AtLeastA ^ AboveZ) & ~Word & High;
    return Word | (Upper >> 2);
}

// The folded word of Text from At on: eight bytes, or the rest zero-filled.
inline uint64_t CaseFoldWordAt(std::string_view Text, size_t At) noexcept
{
    uint64_t Word = 0;
    std::memcpy(&Word, Text.data() + At, Text.size() - At < 8 ? Text.size() - At : 8);
    return CaseFoldWord(Word);
}

// A hash of a text that ignores (ASCII) letter case, folding eight bytes at
// a time: the hash of the content tables that lookups probe on every hit.
inline uint64_t CaseFoldHash64(std::string_view Text) noexcept
{
    uint64_t Hash = 0x9E3779B97F4A7C15ull ^ Text.size();
    for (size_t At = 0; At < Text.size(); At += 8)
        Hash = std::rotl((Hash ^ CaseFoldWordAt(Text, At)) * 0xBF58476D1CE4E5B9ull, 29);
    Hash ^= Hash >> 32;
    Hash *= 0x94D049BB133111EBull;
    return Hash ^ (Hash >> 29);
}

// Equal ignoring (ASCII) letter case, as FCaseFoldEqual, eight bytes at a time.
inline bool CaseFoldEquals(std::string_view A, std::string_view B) noexcept
{
    if (A.size() != B.size()) return false;
    for (size_t At = 0; At < A.size(); At += 8)
        if (CaseFoldWordAt(A, At) != CaseFoldWordAt(B, At)) return false;
    return true;
}

// A table from text to T that compares its keys ignoring (ASCII) letter
// case, built once and then only read. The entries sit in one array in the
// order they came; an open-addressing index of eight-byte slots (an entry's
// place and its key's hash) finds them, small enough to stay in cache, so a
// lookup is one hash, a probe or two and one key compare, and a build
// allocates a handful of times however many rows it takes. Keys are views:
// the texts must outlive the table (the compiled-in rows of the content
// tables do).
template <typename T>
class TCaseFoldFlatMap
{
public:
    // Room for Count keys without growing.
    void Reserve(size_t Count)
    {
        Entries.reserve(Count);
        if (Count * 2 > Slots.size()) Rehash(CapacityFor(Count));
    }

    // A key equal to a stored one (ignoring case) replaces its value and
    // keeps the stored spelling.
    void InsertOrAssign(std::string_view Key, T Value)
    {
        if ((Entries.size() + 1) * 2 > Slots.size()) Rehash(CapacityFor(Entries.size() + 1));
        const uint32_t Hash = SlotHash(Key);
        FSlot& Slot = Probe(Key, Hash);
        if (Slot.Entry != 0)
        {
            Entries[Slot.Entry - 1].Value = std::move(Value);
            return;
        }
        Entries.push_back(FEntry{Key, std::move(Value)});
        Slot = FSlot{uint32_t(Entries.size()), Hash};
    }

    const T* Find(std::string_view Key) const noexcept
    {
        if (Slots.empty()) return nullptr;
        const FSlot& Slot = const_cast<TCaseFoldFlatMap*>(this)->Probe(Key, SlotHash(Key));
        return Slot.Entry != 0 ? &Entries[Slot.Entry - 1].Value : nullptr;
    }

    size_t Num() const { return Entries.size(); }

private:
    struct FEntry
    {
        std::string_view Key;
        T Value;
    };
    struct FSlot
    {
        // The entry's place plus one; 0 is a free slot.
        uint32_t Entry = 0;
        uint32_t Hash = 0;
    };

    static uint32_t SlotHash(std::string_view Key) noexcept
    {
        const uint64_t Hash = CaseFoldHash64(Key);
        return uint32_t(Hash ^ (Hash >> 32));
    }
    // A power of two at least twice Count: the index is never more than half full.
    static size_t CapacityFor(size_t Count)
    {
        size_t Capacity = 16;
        while (Capacity < Count * 2) Capacity *= 2;
        return Capacity;
    }

    // The slot of Key, or the free slot where it belongs.
    FSlot& Probe(std::string_view Key, uint32_t Hash) noexcept
    {
        const size_t Mask = Slots.size() - 1;
        for (size_t At = Hash & Mask;; At = (At + 1) & Mask)
        {
            FSlot& Slot = Slots[At];
            if (Slot.Entry == 0 || (Slot.Hash == Hash && CaseFoldEquals(Entries[Slot.Entry - 1].Key, Key)))
                return Slot;
        }
    }

    void Rehash(size_t Capacity)
    {
        Slots.assign(Capacity, FSlot{});
        const size_t Mask = Capacity - 1;
        for (size_t Index = 0; Index < Entries.size(); ++Index)
        {
            const uint32_t Hash = SlotHash(Entries[Index].Key);
            size_t At = Hash & Mask;
            while (Slots[At].Entry != 0) At = (At + 1) & Mask;
            Slots[At] = FSlot{uint32_t(Index + 1), Hash};
        }
    }

    std::vector<FEntry> Entries;
    std::vector<FSlot> Slots;
};

} // namespace vorel
