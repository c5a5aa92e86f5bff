#include "Data/MapWalls.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vorel
{

// Not an anonymous namespace: the set's table names these types, and the
// folder's unity batches would see any name here twice.
namespace MapWallText
{

constexpr char Fold(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - ('a' - 'A')) : C; }

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Highs = 0x8080808080808080ull;

// Up to eight bytes of Text from At, zero-padded, little-endian.
inline uint64_t Load(std::string_view Text, size_t At)
{
    uint64_t Word = 0;
    if (At + 8 <= Text.size())
        std::memcpy(&Word, Text.data() + At, 8);
    else
        for (size_t I = At; I < Text.size(); ++I) Word |= uint64_t(static_cast<unsigned char>(Text[I])) << (8 * (I - At));
    return Word;
}

// The high bit of every byte of Word that is zero, exactly.
inline uint64_t ZeroBytes(uint64_t Word)
{
    const uint64_t Low = (Word & ~Highs) + ~Highs;
    return ~(Low | Word | ~Highs);
}

// The high bit of every byte that is "." or ":".
inline uint64_t DotBytes(uint64_t Word) { return ZeroBytes(Word ^ ('.' * Ones)) | ZeroBytes(Word ^ (':' * Ones)); }

bool HasDot(std::string_view Text)
{
    for (size_t At = 0; At < Text.size(); At += 8)
        if (DotBytes(Load(Text, At)) != 0) return true;
    return false;
}

// The eight bytes with ASCII lower-case letters made upper case (the simple
// mapping; other bytes stay as they are).
uint64_t FoldWord(uint64_t Word)
{
    const uint64_t Low7 = Word & ~Highs;
    const uint64_t AtLeastA = Low7 + (0x80 - 'a') * Ones;
    const uint64_t AboveZ = Low7 + (0x80 - 'z' - 1) * Ones;
    const uint64_t Lower = (AtLeastA ^ AboveZ) & ~Word & Highs;
    return Word ^ (Lower >> 2);
}

// A hash of one part of a key, ignoring case, eight bytes at a time.
size_t PartHash(std::string_view Text)
{
    uint64_t Hash = 0x9E3779B97F4A7C15ull ^ Text.size();
    for (size_t At = 0; At < Text.size(); At += 8)
    {
        Hash = (Hash ^ FoldWord(Load(Text, At))) * 0xBF58476D1CE4E5B9ull;
        Hash ^= Hash >> 31;
    }
    return Hash;
}

// A key hashes as its two parts, so that its halves hash alike without
// being joined.
size_t KeyHash(std::string_view Level, std::string_view Actor)
{
    return PartHash(Level) * 0x94D049BB133111EBull ^ PartHash(Actor);
}

bool SameIgnoringCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t At = 0; At < A.size(); At += 8)
        if (FoldWord(Load(A, At)) != FoldWord(Load(B, At))) return false;
    return true;
}

// A key looked up by its two halves.
struct FSplitKey
{
    std::string_view Level;
    std::string_view Actor;
};

// At the first ".", eight bytes at a time.
FSplitKey Split(std::string_view Key)
{
    for (size_t Base = 0; Base < Key.size(); Base += 8)
        if (const uint64_t Dots = ZeroBytes(Load(Key, Base) ^ ('.' * Ones)); Dots != 0)
        {
            const size_t Dot = Base + size_t(std::countr_zero(Dots)) / 8;
            if (Dot >= Key.size()) break;
            return {Key.substr(0, Dot), Key.substr(Dot + 1)};
        }
    return {Key, {}};
}

struct FKeyHash
{
    size_t operator()(std::string_view Key) const noexcept
    {
        const FSplitKey Parts = Split(Key);
        return KeyHash(Parts.Level, Parts.Actor);
    }
    size_t operator()(const FSplitKey& Key) const noexcept { return KeyHash(Key.Level, Key.Actor); }
};

struct FKeyEqual
{
    bool operator()(std::string_view A, std::string_view B) const noexcept { return SameIgnoringCase(A, B); }
    bool operator()(const FSplitKey& A, std::string_view B) const noexcept
    {
        return B.size() == A.Level.size() + 1 + A.Actor.size() && B[A.Level.size()] == '.' &&
               SameIgnoringCase(A.Level, B.substr(0, A.Level.size())) &&
               SameIgnoringCase(A.Actor, B.substr(A.Level.size() + 1));
    }
};

constexpr std::string_view PersistentLevel = "PersistentLevel";
// ".PersistentLevel.": the separator between a level's path and its actors.
constexpr size_t SeparatorLength = PersistentLevel.size() + 2;

// ":" counts as ".", as if every ":" of the path had been replaced.
constexpr bool IsDot(char C) { return C == '.' || C == ':'; }

// The first separator, ignoring case; npos when there is none. Looks only
// at the dots, found eight bytes at a time.
size_t FindSeparator(std::string_view Path)
{
    for (size_t Base = 0; Base + SeparatorLength <= Path.size(); Base += 8)
        for (uint64_t Dots = DotBytes(Load(Path, Base)); Dots != 0; Dots &= Dots - 1)
        {
            const size_t At = Base + size_t(std::countr_zero(Dots)) / 8;
            if (At + SeparatorLength > Path.size()) return std::string_view::npos;
            if (IsDot(Path[At + SeparatorLength - 1]) &&
                SameIgnoringCase(Path.substr(At + 1, PersistentLevel.size()), PersistentLevel))
                return At;
        }
    return std::string_view::npos;
}

std::atomic<bool> GMapWallsBuilt{false};

const FMapWallKeys& Keys()
{
    static const FMapWallKeys Set(ZorvMapWalls::KeyList());
    GMapWallsBuilt.store(true, std::memory_order_release);
    return Set;
}

} // namespace MapWallText

// Open addressing over the keys' positions and hashes, eight bytes a slot: a
// lookup reads one or two neighbouring slots rather than a chain of nodes,
// which matters on a table that a tick visits rarely (it is cold in the
// cache), and the first build touches half a megabyte.
struct FMapWallKeys::FTable
{
    std::span<const std::string_view> Keys;
    // The hash's high half (which also picks the first slot to try) and the
    // key's position + 1; 0 is an empty slot.
    std::vector<uint64_t> Slots = std::vector<uint64_t>(16);
    size_t Count = 0;

    size_t Mask() const { return Slots.size() - 1; }
    static uint64_t Tag(size_t Hash) { return uint64_t(Hash) >> 32 << 32; }

    // The slot of an equal key, or the empty one where it would go.
    template <typename TKey>
    size_t Find(const TKey& Key, size_t Hash) const
    {
        for (size_t At = size_t(Tag(Hash) >> 32) & Mask();; At = (At + 1) & Mask())
        {
            const uint64_t Slot = Slots[At];
            if (Slot == 0) return At;
            if ((Slot & ~0xFFFFFFFFull) == Tag(Hash) && MapWallText::FKeyEqual{}(Key, Keys[(Slot & 0xFFFFFFFFull) - 1]))
                return At;
        }
    }

    void Add(size_t Index)
    {
        const size_t Hash = MapWallText::FKeyHash{}(Keys[Index]);
        const size_t At = Find(Keys[Index], Hash);
        if (Slots[At] != 0) return;
        Slots[At] = Tag(Hash) | (Index + 1);
        // Grows while the keys are added, at half full.
        if (++Count * 2 <= Slots.size()) return;
        std::vector<uint64_t> Old(Slots.size() * 2);
        Old.swap(Slots);
        for (const uint64_t Slot : Old)
        {
            if (Slot == 0) continue;
            size_t To = size_t(Slot >> 32) & Mask();
            while (Slots[To] != 0) To = (To + 1) & Mask();
            Slots[To] = Slot;
        }
    }
};

FMapWallKeys::FMapWallKeys(std::span<const std::string_view> Keys) : Table(new FTable)
{
    Table->Keys = Keys;
    for (size_t Index = 0; Index < Keys.size(); ++Index) Table->Add(Index);
}

FMapWallKeys::~FMapWallKeys() { delete Table; }

bool FMapWallKeys::Contains(std::string_view Level, std::string_view Actor) const
{
    const MapWallText::FSplitKey Key{Level, Actor};
    return Table->Slots[Table->Find(Key, MapWallText::FKeyHash{}(Key))] != 0;
}

size_t FMapWallKeys::Num() const { return Table->Count; }

bool ZorvMapWalls::IsBuildingWall(std::string_view Path)
{
    using namespace MapWallText;
    const size_t Separator = FindSeparator(Path);
    if (Separator == std::string_view::npos || Separator == 0) return false;
    size_t LevelStart = Separator;
    while (LevelStart > 0 && !IsDot(Path[LevelStart - 1])) --LevelStart;
    const std::string_view Level = Path.substr(LevelStart, Separator - LevelStart);
    const std::string_view Actor = Path.substr(Separator + SeparatorLength);
    const FMapWallKeys& Set = Keys();
    // A key holds one "." only: an actor name with a further "." (or ":",
    // which stands for one) names a sub-object, and an empty part no actor.
    if (Level.empty() || HasDot(Actor)) return false;
    return Set.Contains(Level, Actor);
}

bool ZorvMapWalls::IsBuilt() { return MapWallText::GMapWallsBuilt.load(std::memory_order_acquire); }

} // namespace vorel
