#include "Data/MapWalls.h"

#include <atomic>
#include <unordered_set>

namespace vorel
{

// Not an anonymous namespace: the set's table names these types, and the
// folder's unity batches would see any name here twice.
namespace MapWallText
{

constexpr char Fold(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - ('a' - 'A')) : C; }

// FNV-1a over the upper-cased bytes, so that a key and its two halves hash alike.
struct FHashState
{
    size_t Hash = 14695981039346656037ull;
    void Add(std::string_view Text)
    {
        for (const char C : Text)
        {
            Hash ^= static_cast<unsigned char>(Fold(C));
            Hash *= 1099511628211ull;
        }
    }
};

bool SameIgnoringCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size()) return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (Fold(A[I]) != Fold(B[I])) return false;
    return true;
}

// A key looked up by its two halves.
struct FSplitKey
{
    std::string_view Level;
    std::string_view Actor;
};

struct FKeyHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Key) const noexcept
    {
        FHashState State;
        State.Add(Key);
        return State.Hash;
    }
    size_t operator()(const FSplitKey& Key) const noexcept
    {
        FHashState State;
        State.Add(Key.Level);
        State.Add(".");
        State.Add(Key.Actor);
        return State.Hash;
    }
};

struct FKeyEqual
{
    using is_transparent = void;
    bool operator()(std::string_view A, std::string_view B) const noexcept { return SameIgnoringCase(A, B); }
    bool operator()(const FSplitKey& A, std::string_view B) const noexcept
    {
        return B.size() == A.Level.size() + 1 + A.Actor.size() && B[A.Level.size()] == '.' &&
               SameIgnoringCase(A.Level, B.substr(0, A.Level.size())) &&
               SameIgnoringCase(A.Actor, B.substr(A.Level.size() + 1));
    }
    bool operator()(std::string_view A, const FSplitKey& B) const noexcept { return (*this)(B, A); }
};

constexpr std::string_view PersistentLevel = "PersistentLevel";
// ".PersistentLevel.": the separator between a level's path and its actors.
constexpr size_t SeparatorLength = PersistentLevel.size() + 2;

// ":" counts as ".", as if every ":" of the path had been replaced.
constexpr bool IsDot(char C) { return C == '.' || C == ':'; }

// The first separator, ignoring case; npos when there is none.
size_t FindSeparator(std::string_view Path)
{
    for (size_t At = 0; At + SeparatorLength <= Path.size(); ++At)
    {
        if (!IsDot(Path[At]) || !IsDot(Path[At + SeparatorLength - 1])) continue;
        if (SameIgnoringCase(Path.substr(At + 1, PersistentLevel.size()), PersistentLevel)) return At;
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

using namespace MapWallText;

struct FMapWallKeys::FTable
{
    std::unordered_set<std::string_view, FKeyHash, FKeyEqual> Keys;
};

FMapWallKeys::FMapWallKeys(std::span<const std::string_view> Keys) : Table(new FTable)
{
    for (const std::string_view Key : Keys) Table->Keys.insert(Key);
}

FMapWallKeys::~FMapWallKeys() { delete Table; }

bool FMapWallKeys::Contains(std::string_view Level, std::string_view Actor) const
{
    return Table->Keys.contains(FSplitKey{Level, Actor});
}

size_t FMapWallKeys::Num() const { return Table->Keys.size(); }

bool ZorvMapWalls::IsBuildingWall(std::string_view Path)
{
    const size_t Separator = FindSeparator(Path);
    if (Separator == std::string_view::npos || Separator == 0) return false;
    size_t LevelStart = Separator;
    while (LevelStart > 0 && !IsDot(Path[LevelStart - 1])) --LevelStart;
    const std::string_view Level = Path.substr(LevelStart, Separator - LevelStart);
    const std::string_view Actor = Path.substr(Separator + SeparatorLength);
    const FMapWallKeys& Set = Keys();
    // A key holds one "." only: an actor name with a further "." (or ":",
    // which stands for one) names a sub-object, and an empty part no actor.
    if (Level.empty() || Actor.find_first_of(".:") != std::string_view::npos) return false;
    return Set.Contains(Level, Actor);
}

bool ZorvMapWalls::IsBuilt() { return GMapWallsBuilt.load(std::memory_order_acquire); }

} // namespace vorel
