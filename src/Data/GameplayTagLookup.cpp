#include "Data/GameplayTagLookup.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace vorel
{

namespace
{

constexpr uint64_t TagLookupOnes = 0x0101010101010101ull;

// The eight bytes of Text from Offset, zero-padded past its end, the first
// byte lowest. Whole words are one unaligned load; the tail of a text of
// eight bytes or more reloads its last word and shifts out what was read.
uint64_t TagWordAt(std::string_view Text, size_t Offset)
{
    const size_t Left = Text.size() - Offset;
    uint64_t Word = 0;
    if (Left >= 8)
    {
        std::memcpy(&Word, Text.data() + Offset, 8);
        return Word;
    }
    if (Text.size() >= 8)
    {
        std::memcpy(&Word, Text.data() + Text.size() - 8, 8);
        return Word >> (8 * (8 - Left));
    }
    for (size_t Index = 0; Index < Left; ++Index)
        Word |= static_cast<uint64_t>(static_cast<unsigned char>(Text[Offset + Index])) << (8 * Index);
    return Word;
}

// Adds 0x20 to every byte of Word that is an ASCII upper-case letter, eight
// bytes at once. Per byte: the low seven bits plus (0x80 - 'A') reach the top
// bit when the byte is at least 'A', plus (0x80 - 'Z' - 1) when it is above
// 'Z'; neither sum carries into the next byte. Bytes of 0x80 and above
// (UTF-8) are never letters here.
uint64_t FoldTagWord(uint64_t Word)
{
    const uint64_t Low = Word & (0x7F * TagLookupOnes);
    const uint64_t AtLeastA = Low + (0x80 - 'A') * TagLookupOnes;
    const uint64_t AboveZ = Low + (0x80 - 'Z' - 1) * TagLookupOnes;
    const uint64_t Upper = AtLeastA & ~AboveZ & ~Word & (0x80 * TagLookupOnes);
    return Word | (Upper >> 2);
}

uint64_t MixTagHash(uint64_t Hash)
{
    Hash ^= Hash >> 33;
    Hash *= 0xFF51AFD7ED558CCDull;
    Hash ^= Hash >> 33;
    Hash *= 0xC4CEB9FE1A85EC53ull;
    return Hash ^ (Hash >> 33);
}

} // namespace

FGameplayTagLookup::FGameplayTagLookup(size_t Capacity)
{
    // At most half full, so a probe run stays short.
    Slots.resize(std::bit_ceil(Capacity * 2 < 16 ? size_t{16} : Capacity * 2));
}

uint64_t FGameplayTagLookup::HashIgnoringCase(std::string_view Text)
{
    uint64_t Hash = 0x9E3779B97F4A7C15ull ^ Text.size();
    for (size_t Offset = 0; Offset < Text.size(); Offset += 8)
    {
        Hash = (Hash ^ FoldTagWord(TagWordAt(Text, Offset))) * 0x9FB21C651E98DF25ull;
        Hash = std::rotl(Hash, 29);
    }
    return MixTagHash(Hash);
}

bool FGameplayTagLookup::EqualIgnoringCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t Offset = 0; Offset < A.size(); Offset += 8)
    {
        if (FoldTagWord(TagWordAt(A, Offset)) != FoldTagWord(TagWordAt(B, Offset))) return false;
    }
    return true;
}

size_t FGameplayTagLookup::SlotOf(std::string_view Name, uint64_t Hash) const
{
    const size_t Mask = Slots.size() - 1;
    const uint32_t Short = static_cast<uint32_t>(Hash >> 32);
    for (size_t Slot = static_cast<size_t>(Hash) & Mask;; Slot = (Slot + 1) & Mask)
    {
        const FSlot& At = Slots[Slot];
        if (At.Name == nullptr) return Slot;
        if (At.Hash == Short && At.Length == Name.size() && EqualIgnoringCase({At.Name, At.Length}, Name)) return Slot;
    }
}

void FGameplayTagLookup::Set(std::string_view Name, uint16_t NetIndex)
{
    if (Name.size() > UINT16_MAX) throw std::length_error("FGameplayTagLookup: a tag name is longer than 65535 bytes");
    // A key needs a place to point at, even the empty name.
    if (Name.data() == nullptr) Name = std::string_view("", 0);
    if ((Count + 1) * 2 > Slots.size()) Grow();
    const uint64_t Hash = HashIgnoringCase(Name);
    FSlot& At = Slots[SlotOf(Name, Hash)];
    if (At.Name == nullptr)
    {
        At = FSlot{Name.data(), static_cast<uint32_t>(Hash >> 32), static_cast<uint16_t>(Name.size()), NetIndex};
        ++Count;
        return;
    }
    At.NetIndex = NetIndex;
}

std::optional<uint16_t> FGameplayTagLookup::Find(std::string_view Name) const
{
    if (Name.size() > UINT16_MAX) return std::nullopt;
    const FSlot& At = Slots[SlotOf(Name, HashIgnoringCase(Name))];
    if (At.Name == nullptr) return std::nullopt;
    return At.NetIndex;
}

void FGameplayTagLookup::Grow()
{
    std::vector<FSlot> Old = std::move(Slots);
    Slots.assign(Old.size() * 2, FSlot{});
    for (const FSlot& Entry : Old)
    {
        if (Entry.Name == nullptr) continue;
        const std::string_view Name(Entry.Name, Entry.Length);
        Slots[SlotOf(Name, HashIgnoringCase(Name))] = Entry;
    }
}

} // namespace vorel
